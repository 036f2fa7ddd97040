/*
 * Draws a module of a sprite as a quad whose four corners can be moved, turned and reshaped
 * freely. All the work happens on m_vertices, kept in the order top left, top right, bottom right,
 * bottom left. Methods that change them finish with Upload so that the vertex buffer follows,
 * while Draw passes the corners from the array itself. Rotation turns about a stored pivot, which
 * SetPositions leaves where it was; code that sets corners directly has to call CentrePivot to
 * turn about the new centre.
 */
#include "Menu/CRotatedQuad.h"

#include "HUD/CSprite.h"
#include "HUD/SpriteClipRect.h"

#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IBuffer.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SPixelFormatDesc.h"

#include <cmath>

using namespace vantor::video;

CRotatedQuad::CRotatedQuad(CSprite* sprite, IVideoDriver* driver) : m_sprite(sprite), m_driver(driver) {
    if (m_driver == nullptr) {
        return;
    }
    m_vertexBuffer = m_driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, false);
    m_indexBuffer = m_driver->createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, 0, nullptr, false);
    m_streams =
        CVertexStreams::allocateWithTexCoords(1, 1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_COLOR0);
    if (m_vertexBuffer && m_indexBuffer && m_streams) {
        m_indexBuffer->reset(sizeof m_indices, m_indices, false, true);
        m_vertexBuffer->reset(sizeof m_vertices, m_vertices, false, true);
        // The offsets follow the vertex layout: three position floats fill bytes 0 to 11, two
        // texture floats bytes 12 to 19, and the four colour bytes start at 20.
        constexpr uint16_t kStride = sizeof(SVertex);
        (*m_streams)[0] = {m_vertexBuffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, kStride};
        (*m_streams)[1] = {m_vertexBuffer, 12, EVA_TEXCOORD0, EVAVT_FLOAT, 2, kStride};
        if (SVertexStream* colour = m_streams->findStream(EVA_COLOR0); colour != m_streams->end()) {
            *colour = {m_vertexBuffer, 20, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, kStride};
        }
        m_streams->setVertexCount(kCorners);
    }
}

CRotatedQuad::~CRotatedQuad() {
    m_indexBuffer = nullptr;
    m_vertexBuffer = nullptr;
    m_streams = nullptr;
}

// The index counts within the frame: if the frame's first entry is 40, index 2 looks up entry 42.
// A missing sprite or an index out of range gives -1, which callers must test before they touch
// m_sprite.
int32_t CRotatedQuad::ModuleOf(int32_t frame, int32_t index) const {
    if (m_sprite == nullptr || frame < 0 || frame >= m_sprite->GetFrameCount() || index < 0 ||
        index >= m_sprite->GetFrameFModuleCount(frame)) {
        return -1;
    }
    return m_sprite->GetFModuleIndex(m_sprite->GetFrameFirstFModule(frame) + index);
}

void CRotatedQuad::SetUVFromModule(int32_t frame, int32_t index) {
    const int32_t module = ModuleOf(frame, index);
    float uv[4];
    // A negative module also covers a null sprite, so the order of the two tests matters. On
    // failure the previous texture and coordinates stay in use.
    if (module < 0 || !m_sprite->GetModuleUV(module, uv, 0, CSprite::kOwnImage)) {
        return;
    }
    m_texture = m_sprite->GetModuleTexture(module).get();
    // The four values are left, top, right and bottom, spread over the corners in the same order
    // that SetRectFromModule uses, so the picture stays upright.
    const float corners[kCorners][2] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}};
    for (int corner = 0; corner < kCorners; ++corner) {
        m_vertices[corner].u = corners[corner][0];
        m_vertices[corner].v = corners[corner][1];
    }
    Upload();
}

void CRotatedQuad::SetRectFromModule(int32_t frame, int32_t index, float x, float y) {
    const int32_t module = ModuleOf(frame, index);
    if (module < 0) {
        return;
    }
    // Whole pixels of the module's size on the screen.
    const float right = x + static_cast<float>(static_cast<int32_t>(m_sprite->GetModuleWidth(module)));
    const float bottom = y + static_cast<float>(static_cast<int32_t>(m_sprite->GetModuleHeight(module)));
    // A module of 32 x 16 at (10, 20) gives (10, 20), (42, 20), (42, 36) and (10, 36); the pivot
    // then becomes (26, 28).
    SetPositions({x, y, right, y, right, bottom, x, bottom});
    CentrePivot();
}

// The pivot is the mean of the four corners. For a rectangle that is its centre, and turning the
// quad about it leaves the mean in place apart from rounding.
void CRotatedQuad::CentrePivot() {
    m_pivotX = 0.0f;
    m_pivotY = 0.0f;
    for (const SVertex& vertex : m_vertices) {
        m_pivotX += vertex.x / kCorners;
        m_pivotY += vertex.y / kCorners;
    }
}

void CRotatedQuad::SavePositions() {
    GetPositions(m_savedCorners);
}

void CRotatedQuad::SaveUVs() {
    for (int corner = 0; corner < kCorners; ++corner) {
        m_savedUVs[2 * corner] = m_vertices[corner].u;
        m_savedUVs[2 * corner + 1] = m_vertices[corner].v;
    }
}

// The pivot is not saved with the corners; it is computed again from them, which also undoes any
// Translate made since the save.
void CRotatedQuad::RestorePositions() {
    SetPositions(m_savedCorners);
    CentrePivot();
}

void CRotatedQuad::RestoreUVs() {
    for (int corner = 0; corner < kCorners; ++corner) {
        m_vertices[corner].u = m_savedUVs[2 * corner];
        m_vertices[corner].v = m_savedUVs[2 * corner + 1];
    }
    Upload();
}

void CRotatedQuad::GetPositions(float (&out)[8]) const {
    for (int corner = 0; corner < kCorners; ++corner) {
        out[2 * corner] = m_vertices[corner].x;
        out[2 * corner + 1] = m_vertices[corner].y;
    }
}

void CRotatedQuad::SetPositions(const float (&corners)[8]) {
    for (int corner = 0; corner < kCorners; ++corner) {
        m_vertices[corner].x = corners[2 * corner];
        m_vertices[corner].y = corners[2 * corner + 1];
        m_vertices[corner].z = 0.0f;
    }
    Upload();
}

// Until SetUVFromModule has chosen a module's texture, the sprite's first image stands in.
ITexture* CRotatedQuad::Texture() const {
    if (m_texture != nullptr) {
        return m_texture;
    }
    return m_sprite != nullptr ? m_sprite->GetImage(0) : nullptr;
}

// Scales the stored coordinates by the texture's size: u of 0.25 on a texture 256 wide gives 64.
// Without a texture the factor is 1 and the stored values come out unchanged.
void CRotatedQuad::GetUVPixels(float (&out)[8]) const {
    const ITexture* texture = Texture();
    const float width = texture != nullptr ? static_cast<float>(texture->getWidth()) : 1.0f;
    const float height = texture != nullptr ? static_cast<float>(texture->getHeight()) : 1.0f;
    for (int corner = 0; corner < kCorners; ++corner) {
        out[2 * corner] = m_vertices[corner].u * width;
        out[2 * corner + 1] = m_vertices[corner].v * height;
    }
}

void CRotatedQuad::SetUVPixels(const float (&uvs)[8]) {
    const ITexture* texture = Texture();
    // A size of 0 also falls back to 1, because here the size is a divisor.
    const float width =
        texture != nullptr && texture->getWidth() > 0 ? static_cast<float>(texture->getWidth()) : 1.0f;
    const float height =
        texture != nullptr && texture->getHeight() > 0 ? static_cast<float>(texture->getHeight()) : 1.0f;
    for (int corner = 0; corner < kCorners; ++corner) {
        m_vertices[corner].u = uvs[2 * corner] / width;
        m_vertices[corner].v = uvs[2 * corner + 1] / height;
    }
    Upload();
}

// Turns the corners as they stand now, so calls add up: two of 45 degrees make 90. With the pivot
// at (0, 0), 90 degrees takes (10, 0) to (0, 10), which is clockwise on a screen whose y grows
// downwards.
void CRotatedQuad::Rotate(float degrees) {
    // Single precision throughout, as the drawing takes it.
    constexpr float kRadiansPerDegree = 0.017453292f;
    const float radians = degrees * kRadiansPerDegree;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    for (SVertex& vertex : m_vertices) {
        // Both distances are taken before x is overwritten, since the new y needs the old x as
        // well.
        const float dx = vertex.x - m_pivotX;
        const float dy = vertex.y - m_pivotY;
        vertex.x = m_pivotX + dx * cosine - dy * sine;
        vertex.y = m_pivotY + dy * cosine + dx * sine;
    }
    Upload();
}

void CRotatedQuad::Translate(float dx, float dy) {
    for (SVertex& vertex : m_vertices) {
        vertex.x += dx;
        vertex.y += dy;
    }
    // The pivot moves along, so a later Rotate still turns about the same point of the quad.
    m_pivotX += dx;
    m_pivotY += dy;
    Upload();
}

void CRotatedQuad::GetPivot(float& x, float& y) const {
    x = m_pivotX;
    y = m_pivotY;
}

void CRotatedQuad::Upload() {
    if (m_vertexBuffer) {
        m_vertexBuffer->reset(sizeof m_vertices, m_vertices, false, false);
    }
}

void CRotatedQuad::Draw() {
    ITexture* texture = Texture();
    if (m_driver == nullptr || texture == nullptr) {
        return;
    }
    // Each corner carries its own texture coordinate, so a quad cut to a triangle or a trapezium shows its
    // picture cut the same way rather than squeezed into the shape.
    vantor::core::vector2d<float> corners[kCorners];
    vantor::core::vector2d<float> uvs[kCorners];
    for (int corner = 0; corner < kCorners; ++corner) {
        corners[corner] = {m_vertices[corner].x, m_vertices[corner].y};
        uvs[corner] = {m_vertices[corner].u, m_vertices[corner].v};
    }
    // Alpha is requested only when the texture's pixel format carries it.
    const bool alpha = (getPixelFormatDesc(texture->getPixelFormat()).flags & EPFF_ALPHA) != 0;
    m_driver->set2DTextureMaterial(texture, alpha, false);
    // The quad is cut to the clip rectangle in force at the moment of the call, so a caller that
    // wants clipping sets it before Draw.
    const SClipRect& clipRect = SpriteClipRect;
    const vantor::core::rect<int> clip(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    // Every corner gets the same opaque white; the colour bytes in the vertices are not read here.
    const SColor white[kCorners] = {SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu)};
    m_driver->draw2DQuadByPoints(corners, uvs, white, &clip);
}
