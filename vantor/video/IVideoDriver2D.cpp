// The driver's 2D drawing: the forwarders to the device's 2D driver and the textured 2D quad the OpenGL ES
// drivers draw rectangles with.
#include "vantor/video/IVideoDriver.h"

#include "vantor/CDevice.h"
#include "vantor/video/C2DDriver.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"

#include <algorithm>

namespace vantor::video {

namespace {

// A vertex of the textured scratch set: texture coordinates, colour, position.
struct S2DQuadVertex {
    // The fields are ordered to match the vertex bytes handed to the scratch buffer, so reordering
    // them changes what the draw reads.
    float u, v;
    SColor color;
    float x, y, z;
};
// Two floats, a four-byte colour and three floats give 8 + 4 + 12 = 24 bytes. The array is passed
// on as raw memory, so padding or a wider colour must stop the build.
static_assert(sizeof(S2DQuadVertex) == 24);

// Stands in when a caller passes no colours. It needs four entries because the users read one per
// corner.
const SColor kWhite[4] = {SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF)};

// Yields null without a device, which lets the forwarders below turn into no-ops instead of
// failing.
C2DDriver* get2DDriverOf(const IVideoDriver& driver) {
    return driver.getDevice() != nullptr ? driver.getDevice()->get2DDriver() : nullptr;
}

// The first texture of the current technique's first pass, from the material or the global parameters.
Ptr<ITexture> currentMaterialTexture(const IVideoDriver& driver) {
    Ptr<ITexture> texture;
    const CMaterial* material = driver.getCurrentMaterial();
    if (material == nullptr) {
        return texture;
    }
    const CMaterialRenderer& renderer = *material->getMaterialRenderer();
    const uint16_t binding =
        renderer.findParameterBindingBySemantic(driver.getCurrentTechnique(), 0, 0, 2, ESPS_TEXTURE, false);
    // This test has to come before the flag test: 0xFFFF has every bit set and would otherwise be
    // taken for a global binding.
    if (binding == 0xFFFF) {
        return texture;
    }
    // The flag bit selects the owner of the parameter. It is masked off before the global lookup,
    // since the remaining bits are the index there, while a material's own binding is used as it
    // is.
    if ((binding & CMaterialRenderer::kGlobalBinding) != 0) {
        if (const CGlobalMaterialParameterManager* globals = driver.getGlobalMaterialParameterManager()) {
            globals->getParameterTexture(static_cast<uint16_t>(binding & ~CMaterialRenderer::kGlobalBinding), 0,
                                         texture);
        }
    } else {
        material->getParameterTexture(binding, 0, texture);
    }
    return texture;
}

// Texture coordinates (u0, v0, u1, v1) of the source rectangle; inset by half a texel for the float forms
// when the texture is minified linearly, so that the quad's edges do not sample beyond the source.
void sourceCoordinates(const ITexture* texture, const core::rect<int>& source, bool halfTexel, float (&uv)[4]) {
    // Zero coordinates keep the quad well defined and avoid reading the size of a texture that is
    // not there.
    if (texture == nullptr) {
        std::fill(uv, uv + 4, 0.0f);
        return;
    }
    const auto width = static_cast<float>(texture->getWidth());
    const auto height = static_cast<float>(texture->getHeight());
    float du = 0.0f;
    float dv = 0.0f;
    // The sign follows the direction of the source, so a mirrored one is also inset inwards. With
    // a width of 64, X from 0 to 32 gives 0.5/64 and 31.5/64; X from 32 to 0 gives 31.5/64 and
    // 0.5/64.
    if (halfTexel && texture->getMinFilter() == ETFT_LINEAR) {
        du = source.UpperLeftCorner.X > source.LowerRightCorner.X ? -0.5f : 0.5f;
        dv = source.UpperLeftCorner.Y > source.LowerRightCorner.Y ? -0.5f : 0.5f;
    }
    uv[0] = (static_cast<float>(source.UpperLeftCorner.X) + du) / width;
    uv[1] = (static_cast<float>(source.UpperLeftCorner.Y) + dv) / height;
    uv[2] = (static_cast<float>(source.LowerRightCorner.X) - du) / width;
    uv[3] = (static_cast<float>(source.LowerRightCorner.Y) - dv) / height;
}

// Without a texture the destination is cut to the clip directly; the result may be empty.
template <class T> void clipUntextured(core::rect<T>& d, const core::rect<int>& clip) {
    d.UpperLeftCorner.X = std::max(d.UpperLeftCorner.X, static_cast<T>(clip.UpperLeftCorner.X));
    d.UpperLeftCorner.Y = std::max(d.UpperLeftCorner.Y, static_cast<T>(clip.UpperLeftCorner.Y));
    d.LowerRightCorner.X = std::min(d.LowerRightCorner.X, static_cast<T>(clip.LowerRightCorner.X));
    d.LowerRightCorner.Y = std::min(d.LowerRightCorner.Y, static_cast<T>(clip.LowerRightCorner.Y));
    // When the rectangles do not overlap, the cuts above leave the sides crossed; pulling the
    // upper left back makes the size zero instead of negative. X 10 to 20 against a clip of 30 to
    // 40 becomes 30 to 20, then 20 to 20.
    d.UpperLeftCorner.Y = std::min(d.UpperLeftCorner.Y, d.LowerRightCorner.Y);
    d.UpperLeftCorner.X = std::min(d.UpperLeftCorner.X, d.LowerRightCorner.X);
}

// Draws the four vertices as a triangle strip of the textured scratch set in the current material.
void drawQuadVertices(IVideoDriver& driver, const S2DQuadVertex (&vertices)[4]) {
    IBuffer* buffer = driver.getScratchBuffer(0);
    CVertexStreams* streams = driver.getScratchStreams(IVideoDriver::ESS_TEXTURED);
    // Without the scratch objects the quad is silently dropped; callers get no result to check.
    if (buffer == nullptr || streams == nullptr) {
        return;
    }
    // The array belongs to the calling function, so the buffer is given it for this one draw. The
    // cast only satisfies the parameter type.
    buffer->reset(sizeof vertices, const_cast<S2DQuadVertex*>(vertices), false, false);
    streams->setVertexCount(4);
    CPrimitiveStream primitives;
    // Four vertices in a strip make two triangles, the second reusing the last two vertices of the
    // first, so no indices are needed.
    primitives.count = 4;
    primitives.endVertex = 4;
    primitives.indexType = EIT_NONE;
    primitives.primitiveType = EPT_TRIANGLE_STRIP;
    driver.draw(streams, primitives, nullptr);
    // Detaches the buffer from the caller's array before that array goes out of scope.
    buffer->reset(0, nullptr, false, false);
}

// The rectangle's quad: bottom-right, top-right, bottom-left, top-left make the strip. The colours are those
// of the corners top-left, bottom-left, bottom-right, top-right.
template <class T>
void drawQuad(IVideoDriver& driver, const core::rect<T>& d, const float (&uv)[4], const SColor (&colors)[4]) {
    const auto x0 = static_cast<float>(d.UpperLeftCorner.X);
    const auto y0 = static_cast<float>(d.UpperLeftCorner.Y);
    const auto x1 = static_cast<float>(d.LowerRightCorner.X);
    const auto y1 = static_cast<float>(d.LowerRightCorner.Y);
    // A rectangle from (10, 20) to (110, 70) gives (110, 70), (110, 20), (10, 70), (10, 20). The
    // two triangles share the diagonal from top right to bottom left.
    const S2DQuadVertex vertices[4] = {{uv[2], uv[3], colors[2], x1, y1, 0.0f},
                                       {uv[2], uv[1], colors[3], x1, y0, 0.0f},
                                       {uv[0], uv[3], colors[1], x0, y1, 0.0f},
                                       {uv[0], uv[1], colors[0], x0, y0, 0.0f}};
    drawQuadVertices(driver, vertices);
}

// The destination in the current material's texture, clipped: with a texture the texture coordinates and the
// colours move with the cut sides and nothing is drawn when nothing remains; without one the sides are cut
// directly.
template <class T>
void drawClipped2DRectangle(IVideoDriver& driver, const core::rect<T>& destination, const core::rect<int>& source,
                            const SColor* colors, const core::rect<int>* clip, bool halfTexel) {
    const Ptr<ITexture> texture = currentMaterialTexture(driver);
    float uv[4];
    sourceCoordinates(texture.get(), source, halfTexel, uv);
    // Clipping may change the colours, so it works on a copy; the caller's array and the shared
    // white stay untouched.
    SColor corners[4];
    std::copy_n(colors != nullptr ? colors : kWhite, 4, corners);
    core::rect<T> clipped = destination;
    if (clip != nullptr) {
        // Here the colours are not adjusted: a gradient is squeezed into the cut rectangle, and an
        // empty result is still submitted as a quad of no area.
        if (texture == nullptr) {
            clipUntextured(clipped, *clip);
        } else if (!IVideoDriver::clipRectangle(clipped, uv, *clip, corners)) {
            return;
        }
    }
    drawQuad(driver, clipped, uv, corners);
}

} // namespace

// Draws the whole texture unscaled, in white and with alpha off. The null check is needed here
// because the size is read before forwarding.
void IVideoDriver::draw2DImage(ITexture* texture, const core::vector2d<int>& position) {
    if (texture == nullptr) {
        return;
    }
    const core::rect<int> source(0, 0, static_cast<int>(texture->getWidth()), static_cast<int>(texture->getHeight()));
    draw2DImagePart(texture, position, source, nullptr, SColor(0xFFFFFFFF), false);
}

// The texture is forwarded unchecked, null included; without a 2D driver nothing is drawn.
void IVideoDriver::draw2DImagePart(ITexture* texture, const core::vector2d<int>& position,
                                   const core::rect<int>& source, const core::rect<int>* clip, SColor color,
                                   bool alpha) {
    if (C2DDriver* driver2D = get2DDriverOf(*this)) {
        driver2D->draw2DImage(texture, position, source, clip, color, alpha);
    }
}

void IVideoDriver::draw2DImageRect(ITexture* texture, const core::rect<int>& destination, const core::rect<int>& source,
                                   const core::rect<int>* clip, const SColor* colors, bool alpha) {
    if (C2DDriver* driver2D = get2DDriverOf(*this)) {
        driver2D->draw2DImageRect(texture, destination, source, clip, colors, alpha);
    }
}

void IVideoDriver::draw2DRectangle(const core::rect<int>& destination, SColor a, SColor b, SColor c, SColor d,
                                   const core::rect<int>* clip) {
    if (C2DDriver* driver2D = get2DDriverOf(*this)) {
        driver2D->draw2DRectangle(destination, a, b, c, d, clip);
    }
}

void IVideoDriver::draw2DRectangle(SColor color, const core::rect<int>& destination, const core::rect<int>* clip) {
    if (C2DDriver* driver2D = get2DDriverOf(*this)) {
        driver2D->draw2DRectangle(color, destination, clip);
    }
}

// The result is null when there is no 2D driver, so callers must test it before use.
Ptr<CMaterial> IVideoDriver::set2DTextureMaterial(ITexture* texture, bool alpha, bool premultiplied) {
    C2DDriver* driver2D = get2DDriverOf(*this);
    return driver2D != nullptr ? driver2D->set2DTextureMaterial(texture, alpha, premultiplied) : nullptr;
}

// The integer form takes no half-texel inset: a source edge at 32 in a texture 64 wide maps to
// exactly 0.5.
void IVideoDriver::draw2DRectangleInCurrentMaterial(const core::rect<int>& destination, const core::rect<int>& source,
                                                    const SColor* colors, const core::rect<int>* clip) {
    drawClipped2DRectangle(*this, destination, source, colors, clip, false);
}

void IVideoDriver::draw2DRectangleInCurrentMaterial(const core::rect<float>& destination, const core::rect<int>& source,
                                                    const SColor* colors, const core::rect<int>* clip) {
    drawClipped2DRectangle(*this, destination, source, colors, clip, true);
}

// Points run top left, top right, bottom right, bottom left relative to the source, and colours go
// with the points by index. That differs from the rectangle forms, where colour 1 is bottom left
// and colour 3 top right.
void IVideoDriver::draw2DRectangleByPointsInCurrentMaterial(const core::vector2d<float> (&corners)[4],
                                                            const core::rect<int>& source, const SColor* colors) {
    const Ptr<ITexture> texture = currentMaterialTexture(*this);
    float uv[4];
    sourceCoordinates(texture.get(), source, true, uv);
    // Spreads the two source corners over four points in that order, so a rotated or skewed quad
    // keeps its image attached to its points.
    const core::vector2d<float> uvs[4] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}};
    draw2DQuadByPointsInCurrentMaterial(corners, uvs, colors);
}

// Takes coordinates as given, with no inset and no clipping. The strip yields triangles 1, 2, 0
// and 2, 0, 3, which share the diagonal between points 0 and 2, so the points must go round the
// outline in order.
void IVideoDriver::draw2DQuadByPointsInCurrentMaterial(const core::vector2d<float> (&corners)[4],
                                                       const core::vector2d<float> (&uvs)[4], const SColor* colors) {
    const SColor* c = colors != nullptr ? colors : kWhite;
    // Points 1, 2, 0, 3 make the strip.
    const S2DQuadVertex vertices[4] = {{uvs[1].X, uvs[1].Y, c[1], corners[1].X, corners[1].Y, 0.0f},
                                       {uvs[2].X, uvs[2].Y, c[2], corners[2].X, corners[2].Y, 0.0f},
                                       {uvs[0].X, uvs[0].Y, c[0], corners[0].X, corners[0].Y, 0.0f},
                                       {uvs[3].X, uvs[3].Y, c[3], corners[3].X, corners[3].Y, 0.0f}};
    drawQuadVertices(*this, vertices);
}

} // namespace vantor::video
