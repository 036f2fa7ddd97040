/*
 * Turns a run of particles into one interleaved vertex buffer and a matching indexed draw. A
 * completed resetRenderData comes first: it derives the output layout from the template mesh,
 * sizes the buffer and builds the mesh buffer that getRenderMeshBuffer hands out. updateRenderData
 * then stores in each particle the squared camera distance that the bake's fades read, so an
 * update has to precede the bake that uses it. bakeRenderData fills one slot per particle and
 * publishes the resulting counts through setDrawnParticles. The output streams, m_layout and
 * m_templateBlock describe the same vertex layout and are set up together in prepareStreams.
 */
#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PParameter.h"
#include "vantor/ps/PRenderFades.h"
#include "vantor/ps/PSBakers.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullBuffer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vantor::ps {

// The last model of every composed system: what it takes to draw the particles. Each update it measures every
// particle's distance to the camera, bounds the particles ("BBox") and sorts them far to near; before a draw,
// bakeRenderData copies the template mesh ("RenderMesh") once per particle into the output vertex buffer and
// lets the bakers write position, normal, texture coordinates and the distance-faded colour. The fades change
// only the baked colour: the particle keeps its alpha. The output buffer is sized once, at reset, for
// MaxParticles particles ("RBufferSizeNeeded"); a bake never writes past it nor draws more particles than the
// index buffer ("OutIndexBuffer") holds.
template <class Particle, class ShaderBaker, class ColorBaker, class NormalBaker, class PositionBaker,
          class TexCoordBaker>
class PRenderDataBillboardModel : public virtual IParticleContext<Particle> {
public:
    // True when the position baker is the billboard one or derives from it. prepareState picks its
    // branch by this, so the part of SBakeState it fills is the part the position baker reads.
    static constexpr bool kBillboards = std::is_base_of_v<PSBillboardPositionBaker, PositionBaker>;

    scene::CMeshBuffer* RenderMesh = nullptr; // not counted: the scene node owns it
    Ptr<video::CMaterial> RenderMaterial;
    uint16_t colorParameterId = 0; // the material's parameter of semantic 6 (0xFFFF: none)
    Ptr<video::CVertexStreams> renderStreams;
    video::CPrimitiveStream renderPrimitives{nullptr, 0, 0, 0, 0, 0xFF, video::EPT_TRIANGLES};
    // Output stride times the template's vertex count: the size of one particle's slot and of
    // m_templateBlock.
    int32_t bytesPerParticle = 0;
    // Read by updateRenderData for the distances and by prepareState for the billboard frame, so
    // it must be current before both.
    core::matrix4 ViewMatrix;
    core::aabbox3df BBox = core::aabbox3df::empty();
    SRenderFades fades;
    // Also decides who frees RenderBuffer: releaseOwnedBuffer deletes it only while this is true,
    // and setRenderBuffer clears it.
    bool AllocateBuffer = true; // the model owns RenderBuffer
    void* RenderBuffer = nullptr;
    // Bytes available at RenderBuffer. It may exceed RBufferSizeNeeded, because a reset
    // reallocates only when the buffer is too small.
    uint32_t renderBufferSize = 0;
    int32_t RBufferSizeNeeded = 0;
    // Supplied from outside through findModelParameter. Its size caps the particles of a bake, and
    // setDrawnParticles takes it up anew each time.
    Ptr<video::IBuffer> OutIndexBuffer;
    // What the GNPS node offers mesh particles: the mesh's up vector (zero: none) and the alignment switches.
    core::vector3df UpVector;
    bool AlignUpToVelocity = true;
    bool KeepAlignUpToVelocity = true;

    PRenderDataBillboardModel() = default;
    ~PRenderDataBillboardModel() override { releaseOwnedBuffer(); }

    // Answers the address of the live member, so a write through it takes effect without any
    // further call. Fade distances written this way are clamped only at the next reset. A null or
    // unknown name gives an empty reference.
    SParameterRef findModelParameter(const char* name) {
        if (name == nullptr) {
            return {};
        }
        // Built on each call because the entries hold addresses inside this particular object.
        const struct {
            const char* name;
            void* address;
            EParameterType type;
        } named[] = {
            {"AnimationDatabase", &this->animationDatabase, EParameterType::POINTER},
            {"RenderMesh", &RenderMesh, EParameterType::POINTER},
            {"RenderMaterial", &RenderMaterial, EParameterType::COUNTED},
            {"ViewMatrix", &ViewMatrix, EParameterType::MATRIX4},
            {"BBox", &BBox, EParameterType::BOX},
            {"FadeInStart", &fades.FadeInStart, EParameterType::F32},
            {"FadeInEnd", &fades.FadeInEnd, EParameterType::F32},
            {"FadeOutStart", &fades.FadeOutStart, EParameterType::F32},
            {"FadeOutEnd", &fades.FadeOutEnd, EParameterType::F32},
            {"AllocateBuffer", &AllocateBuffer, EParameterType::BOOL},
            {"RenderBuffer", &RenderBuffer, EParameterType::POINTER},
            {"RBufferSizeNeeded", &RBufferSizeNeeded, EParameterType::I32},
            {"OutIndexBuffer", &OutIndexBuffer, EParameterType::COUNTED},
            {"UpVector", &UpVector, EParameterType::VECTOR3},
            {"AlignUpToVelocity", &AlignUpToVelocity, EParameterType::BOOL},
            {"KeepAlignUpToVelocity", &KeepAlignUpToVelocity, EParameterType::BOOL},
        };
        for (const auto& entry : named) {
            if (std::strcmp(entry.name, name) == 0) {
                return {entry.address, entry.type};
            }
        }
        return {};
    }

    bool alignUpToVelocity() override { return AlignUpToVelocity; }
    bool keepAlignUpToVelocity() override { return KeepAlignUpToVelocity; }
    // Null stands for "no up vector", which is how prepareState passes it on to the mesh
    // alignment.
    const core::vector3df* getUpVector() override { return UpVector == core::vector3df() ? nullptr : &UpVector; }

    // Null until a reset has found a mesh with streams and a material. Each completed reset makes
    // a new mesh buffer, so a pointer fetched earlier no longer follows the model.
    Ptr<scene::CMeshBuffer> getRenderMeshBuffer() override { return m_output; }
    int getRenderBufferSizeNeeded() override { return RBufferSizeNeeded; }
    const video::CPrimitiveStream& getRenderPrimitives() const { return renderPrimitives; }

    // Hands client memory to the output buffer (the model no longer owns a buffer); null is ignored.
    void setRenderBuffer(void* memory, uint32_t byteSize) override {
        if (memory == nullptr) {
            return;
        }
        // Must run before AllocateBuffer is cleared: releaseOwnedBuffer frees nothing once the
        // flag is false, and the old allocation would leak.
        releaseOwnedBuffer();
        AllocateBuffer = false;
        RenderBuffer = memory;
        renderBufferSize = byteSize;
        if (video::IBuffer* output = outputBuffer()) {
            output->reset(byteSize, memory, false, false);
        }
    }

    void resetRenderData() override {
        fades.clampToLimit();
        const auto* maxParticles = static_cast<const int32_t*>(this->getParameter("MaxParticles"));
        // A missing, zero or negative MaxParticles gives capacity 0, hence a needed size of 0.
        const int32_t capacity = maxParticles != nullptr && *maxParticles > 0 ? *maxParticles : 0;
        // Without a template or material the reset stops here, and the streams, sizes and mesh
        // buffer of an earlier reset stay in place.
        if (RenderMesh == nullptr || !RenderMaterial || !RenderMesh->getVertexStreams()) {
            return;
        }
        // Has to come before the sizing: it sets bytesPerParticle and makes sure renderStreams has
        // the buffer that outputBuffer() answers below.
        prepareStreams(*RenderMesh->getVertexStreams());
        // Multiplied in 64 bits so the product cannot wrap before the range check. For example,
        // 1000 particles of 4 vertices at a stride of 24 need 1000 * 96 = 96000 bytes; a product
        // above INT32_MAX is recorded as 0.
        const int64_t needed = int64_t{capacity} * bytesPerParticle;
        RBufferSizeNeeded = needed > INT32_MAX ? 0 : static_cast<int32_t>(needed);
        // Grows only: a buffer that is already large enough is kept with its contents. Client
        // memory is never replaced here, since AllocateBuffer is false for it.
        if (AllocateBuffer && renderBufferSize < static_cast<uint32_t>(RBufferSizeNeeded)) {
            releaseOwnedBuffer();
            RenderBuffer = new uint8_t[static_cast<uint32_t>(RBufferSizeNeeded)]();
            renderBufferSize = static_cast<uint32_t>(RBufferSizeNeeded);
            outputBuffer()->reset(renderBufferSize, RenderBuffer, false, false);
        }
        // The 16-bit index type matches the two bytes per index that bakeRenderData counts with.
        // The ranges stay zero until a bake sets them.
        renderPrimitives = {OutIndexBuffer, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES};
        const video::CMaterialRenderer* renderer = RenderMaterial->getMaterialRenderer().get();
        colorParameterId = renderer != nullptr ? renderer->getParameterIDBySemantic(6) : 0xFFFF;
        m_output = Ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(renderStreams, renderPrimitives));
    }

    // New particles need no preparation: the next update writes their distance, and a bake writes
    // their slots from the template.
    void initRenderData(Particle* /*first*/, Particle* /*last*/) override {}

    void updateRenderData(Particle* first, Particle* last) override {
        // Particles not in local space already have world positions, so an identity matrix leaves
        // the camera where it is.
        const core::matrix4 world = this->localSpace ? usableMatrix(this->getWorldMatrix()) : core::matrix4();
        core::matrix4 toParticles;
        // A world matrix without an inverse, such as one scaled to zero, falls back to identity,
        // so the camera is then used untransformed.
        if (!world.getInverse(toParticles)) {
            toParticles.makeIdentity();
        }
        // Moving the camera once into the particles' space saves transforming every particle. With
        // a world translation of (10, 0, 0) and the camera at (10, 0, 5), it becomes (0, 0, 5),
        // and a particle at the origin gets a squared distance of 25.
        const core::vector3df camera = toParticles.transformVect(cameraPositionOf(ViewMatrix));
        // An empty run gives an inverted box, its minimum edge at the largest float and its
        // maximum at the lowest.
        BBox = measureAndSort(first, last, camera);
        if (this->localSpace) {
            BBox.MinEdge += world.getTranslation();
            BBox.MaxEdge += world.getTranslation();
        }
    }

    void bakeRenderData() override {
        // Zeroes the draw first, so that each early return below leaves nothing to draw instead of
        // the previous bake's counts.
        setDrawnParticles(0);
        video::IBuffer* output = outputBuffer();
        const uint32_t templateCount = templateVertexCount();
        if (output == nullptr || templateCount == 0 || m_layout.stride == 0 || !fillTemplateBlock(templateCount)) {
            return;
        }
        SBakeState state;
        prepareState(state);
        uint32_t count = static_cast<uint32_t>(this->particles.size());
        // Index bytes one particle uses, at two bytes per index. A quad of 6 indices takes 12, so
        // a 1200-byte index buffer serves 100 particles and the rest are left out. Without an
        // index buffer, or with no indices in the template, this limit does not apply.
        const uint32_t indexBytes = RenderMesh->getPrimitiveStream().count * 2u;
        if (OutIndexBuffer && indexBytes != 0) {
            const uint32_t indexed = OutIndexBuffer->getSize() / indexBytes;
            count = count < indexed ? count : indexed;
        }
        auto* out = static_cast<uint8_t*>(output->map(3));
        if (out == nullptr) {
            return;
        }
        // The buffer's own size is passed as the second limit, which matters for client memory
        // smaller than RBufferSizeNeeded. The answer, not count, is what may be drawn.
        const uint32_t baked =
            bakeParticles<Particle, ShaderBaker, ColorBaker, NormalBaker, PositionBaker, TexCoordBaker>(
                this->particles.data(), count, state, fades, m_layout, templateCount, m_templateBlock.data(), out,
                output->getSize());
        output->unmap();
        setDrawnParticles(baked);
    }

private:
    // All output streams share one interleaved buffer, so the first stream's buffer stands for the
    // whole set. Null before the first completed prepareStreams.
    video::IBuffer* outputBuffer() const {
        return renderStreams && renderStreams->getStreamCount() != 0 ? (*renderStreams)[0].buffer.get() : nullptr;
    }
    uint32_t templateVertexCount() const {
        return RenderMesh != nullptr && RenderMesh->getVertexStreams()
                   ? RenderMesh->getVertexStreams()->getVertexCount()
                   : 0;
    }

    void releaseOwnedBuffer() {
        if (RenderBuffer != nullptr && AllocateBuffer) {
            // The output buffer is detached before the memory is freed: it is counted and can
            // outlive the model through a mesh buffer handed out earlier, and would otherwise keep
            // pointing at deleted memory.
            if (video::IBuffer* output = outputBuffer()) {
                output->reset(0, nullptr, false, false);
            }
            delete[] static_cast<uint8_t*>(RenderBuffer);
            RenderBuffer = nullptr;
            renderBufferSize = 0;
        }
    }

    // Output streams for the template's attributes, interleaved in the buffer the previous set used (a new
    // client-memory buffer the first time).
    void prepareStreams(const video::CVertexStreams& source) {
        uint32_t mask = source.getAttributeMask();
        if constexpr (std::is_same_v<ColorBaker, PSNullColorBaker>) {
            // Mesh particles without baked colour carry positions, texture coordinates and baked normals only.
            mask &= 1u << video::EVA_POSITION | 1u << video::EVA_TEXCOORD0 |
                    (std::is_same_v<NormalBaker, PSNullNormalBaker> ? 0u : 1u << video::EVA_NORMAL);
        }
        // Takes its own reference before renderStreams may be replaced below. Without it, the
        // buffer could be released together with the old streams.
        Ptr<video::IBuffer> buffer = outputBuffer();
        if (!buffer) {
            buffer = Ptr<video::IBuffer>(
                new video::CNullBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, false));
        }
        // A set that already covers the wanted attributes is reused, even if it has more of them.
        if (!renderStreams || (renderStreams->getAttributeMask() & mask) != mask) {
            renderStreams = video::CVertexStreams::allocate(mask);
        }
        const uint16_t stride = renderStreams->setBufferForStreams(buffer, mask, false, false);
        bytesPerParticle = static_cast<int32_t>(stride * source.getVertexCount());
        m_layout = SBakeLayout{stride, offsetOf(video::EVA_POSITION), offsetOf(video::EVA_NORMAL),
                               offsetOf(video::EVA_TEXCOORD0), offsetOf(video::EVA_COLOR0)};
        // Tells the bakers there is no normal to write. The stream itself may still be in the
        // layout, in which case the template's normals are copied unturned.
        if (std::is_same_v<NormalBaker, PSNullNormalBaker>) {
            m_layout.normal = -1;
        }
        // Zeroed because fillTemplateBlock may skip an attribute, whose bytes then stay at zero.
        m_templateBlock.assign(static_cast<std::size_t>(bytesPerParticle), 0);
    }
    // The -1 is the "absent" mark of SBakeLayout. Normal, texture coordinate and colour bakers
    // test for it; position bakers do not, so the template has to carry positions.
    int32_t offsetOf(uint32_t attribute) const {
        const video::SVertexStream* stream = renderStreams->findStream(attribute);
        return stream != renderStreams->end() ? static_cast<int32_t>(stream->offset) : -1;
    }

    // The template's vertices in the output layout, attribute by attribute; false when the template's data
    // cannot be read whole.
    bool fillTemplateBlock(uint32_t templateCount) {
        // The block was sized at the last reset. If the template's vertex count has changed since,
        // the sizes differ and nothing is baked until the next reset.
        if (m_templateBlock.size() != std::size_t{templateCount} * m_layout.stride) {
            return false;
        }
        const video::CVertexStreams& source = *RenderMesh->getVertexStreams();
        for (const video::SVertexStream* to = renderStreams->begin(); to != renderStreams->end(); ++to) {
            const video::SVertexStream* from = source.findStream(to->attribute);
            const uint32_t bytes = video::getElementSize(*to);
            // An attribute that is missing, of another size or too short for templateCount
            // vertices is skipped, not treated as a failure: its bytes keep what the block already
            // holds.
            if (from == source.end() || !from->buffer || video::getElementSize(*from) != bytes ||
                !video::holdsVertices(*from, 0, templateCount, bytes)) {
                continue;
            }
            const auto* data = static_cast<const uint8_t*>(from->buffer->map(1));
            if (data == nullptr) {
                return false;
            }
            for (uint32_t v = 0; v < templateCount; ++v) {
                // Source and target strides differ, so elements are copied one by one. With an
                // output stride of 24 and an offset of 12, vertex 2 lands at byte 2 * 24 + 12 =
                // 60.
                std::memcpy(&m_templateBlock[v * m_layout.stride + to->offset], data + from->offset + v * from->stride,
                            bytes);
            }
            from->buffer->unmap();
        }
        return true;
    }

    void prepareState(SBakeState& state) {
        const core::matrix4 world = usableMatrix(this->getWorldMatrix());
        if constexpr (kBillboards) {
            // World-space particles get an identity position matrix, while axes marked local are
            // still turned by the world matrix below.
            const core::matrix4 positionMatrix = this->localSpace ? world : core::matrix4();
            core::vector3df a = this->billboardAxisA;
            core::vector3df b = this->billboardAxisB;
            if (this->billboardAxesLocal) {
                a = world.rotateVect(a);
                b = world.rotateVect(b);
            }
            // b2 equals axis B unless the axis is to come from the "Direction" parameter. If that
            // parameter is absent, axis B stays in use.
            core::vector3df b2 = b;
            if (this->axisBFromDirection) {
                if (const auto* direction = static_cast<const core::vector3df*>(this->getParameter("Direction"))) {
                    b2 = positionMatrix.rotateVect(*direction);
                }
            }
            state.frame =
                makeBillboardFrame(ViewMatrix, positionMatrix, a, b, b2, this->alignToAxisA, this->alignToAxisB);
            state.useVelocityAxis = this->useVelocityAxis;
        } else {
            // Mesh particles receive the world matrix whether or not localSpace is set, unlike the
            // billboards' position matrix above.
            state.orientation.world = world;
            state.alignment = {this->alignUpToVelocity(), this->keepAlignUpToVelocity(), this->getUpVector()};
        }
    }

    // Keeps the vertex and index counts in step. For 3 particles of a quad with 4 vertices and 6
    // indices, it sets 12 vertices and 18 indices.
    void setDrawnParticles(uint32_t particles) {
        const uint32_t vertices = particles * templateVertexCount();
        if (renderStreams) {
            renderStreams->setVertexCount(vertices);
        }
        renderPrimitives.indexBuffer = OutIndexBuffer;
        renderPrimitives.count = RenderMesh != nullptr ? particles * RenderMesh->getPrimitiveStream().count : 0;
        renderPrimitives.firstVertex = 0;
        renderPrimitives.endVertex = vertices;
        // The mesh buffer is handed the changed primitives explicitly; before the first completed
        // reset there is none.
        if (m_output) {
            m_output->setPrimitiveStream(renderPrimitives);
        }
    }

    // Byte offsets the bakers write at, valid for the current renderStreams only.
    SBakeLayout m_layout;
    std::vector<uint8_t> m_templateBlock; // one particle's vertices in the output layout, refilled per bake
    Ptr<scene::CMeshBuffer> m_output;     // renderStreams drawn with renderPrimitives
};

// The render data of the four GNPS compositions: billboards or mesh particles, with or without normals.
template <class Particle>
using GNPSBillboardRenderDataWithNormals =
    PRenderDataBillboardModel<Particle, PSNullShaderParametersBaker, PSBillboardColorBaker, PSBillboardNormalBaker,
                              PSBillboardPositionBaker, PSBillboardTexCoordsBaker>;
// Normals are not baked, but a template that has them still passes them through unchanged.
template <class Particle>
using GNPSBillboardRenderData =
    PRenderDataBillboardModel<Particle, PSNullShaderParametersBaker, PSBillboardColorBaker, PSNullNormalBaker,
                              PSBillboardPositionBaker, PSBillboardTexCoordsBaker>;
template <class Particle>
using GNPSMeshRenderDataWithNormals =
    PRenderDataBillboardModel<Particle, PSNullShaderParametersBaker, PSGenericColorBaker, PSGenericNormalBaker,
                              PSGenericPositionBaker, PSGenericTexCoordsBaker>;
// As with the billboards, normals in the template are copied but not turned with the particle.
template <class Particle>
using GNPSMeshRenderData =
    PRenderDataBillboardModel<Particle, PSNullShaderParametersBaker, PSGenericColorBaker, PSNullNormalBaker,
                              PSGenericPositionBaker, PSGenericTexCoordsBaker>;

// The render data of the P mesh systems, which bake no vertex colour.
template <class Particle>
using PMeshRenderDataWithNormals =
    PRenderDataBillboardModel<Particle, PSNullShaderParametersBaker, PSNullColorBaker, PSGenericNormalBaker,
                              PSGenericPositionBaker, PSGenericTexCoordsBaker>;
// With neither baker present, prepareStreams drops both colour and normals from the wanted
// attributes.
template <class Particle>
using PMeshRenderData = PRenderDataBillboardModel<Particle, PSNullShaderParametersBaker, PSNullColorBaker,
                                                  PSNullNormalBaker, PSGenericPositionBaker, PSGenericTexCoordsBaker>;

} // namespace vantor::ps
