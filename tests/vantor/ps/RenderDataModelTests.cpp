// The render-data model of composed systems: measured, sorted and faded each update, baked into the output
// buffer through its bakers, read back from the buffer's client memory and drawn through a recording driver.
#include "tests/support/DrawRecordingDriver.h"
#include "tests/vantor/ps/ParticleFixture.h"

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/ps/PRenderDataBillboardModel.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cstring>
#include <vector>

namespace {

using namespace tests::ps;
using vantor::Ptr;
using vantor::collada::IParticleSystemSceneNode;
using vantor::core::matrix4;
namespace video = vantor::video;
namespace scene = vantor::scene;

// Render data is the one model left open, so the same eight test models run under either
// render-data model. They keep the order of TestSystem, since a parameter name known to two models
// is answered by the one asked first.
template <class RenderData>
using GNPSSystemWith = PSManager::Mixin<GNPSParticle, TestGenerationModel<GNPSParticle>, TestSizeModel<GNPSParticle>,
                                        TestColorModel<GNPSParticle>, TestEmitterModel<GNPSParticle>,
                                        TestMotionModel<GNPSParticle>, TestForcesModel<GNPSParticle>,
                                        TestSpinModel<GNPSParticle>, TestLifeModel<GNPSParticle>, RenderData>;
using BillboardSystem = GNPSSystemWith<GNPSBillboardRenderDataWithNormals<GNPSParticle>>;
using MeshSystem = GNPSSystemWith<GNPSMeshRenderData<GNPSParticle>>;

// The quad is created with these four attributes, and Vertex mirrors the layout that results, so a
// change here needs the same change there.
constexpr uint32_t kLitMask =
    1u << video::EVA_POSITION | 1u << video::EVA_TEXCOORD0 | 1u << video::EVA_NORMAL | 1u << video::EVA_COLOR0;

// Position, texture coordinates, normal and colour: the output layout of the lit quad (attribute order).
struct Vertex {
    float position[3];
    float uv[2];
    float normal[3];
    // The top byte is alpha: the tests read it with a shift by 24, and 0x80405060 is half
    // transparent.
    uint32_t color;
};
// 12 + 8 + 12 + 4 bytes. Baked casts raw buffer memory to Vertex, so padding would make every
// vertex after the first read from the wrong place.
static_assert(sizeof(Vertex) == 36);

class RenderDataModelTest : public ParticleTest {
protected:
    // The shared quad and index buffers are dropped before the base fixture goes down, so that the
    // next test builds its own with its own driver and counts.
    void TearDown() override {
        IParticleSystemSceneNode::clearSharedRenderData();
        ParticleTest::TearDown();
    }

    // A system of the model drawing the shared lit quad, with room for maxParticles and an index buffer for
    // indexed particles, reset.
    template <class System> System* Make(int32_t maxParticles, int32_t indexed) {
        return makeSystem<System>([&](System& system) {
            system.generation.maxParticles = maxParticles;
            system.RenderMesh = quad.get();
            system.RenderMaterial = material;
            system.OutIndexBuffer = IParticleSystemSceneNode::getBillboardIndexBuffer(driver.get(), indexed);
        });
    }
    // Appends straight to the particle array, past the generation model and its limit, so a test
    // can hold more live particles than maxParticles. The reference holds until the array grows,
    // and after a sort it names the slot rather than the particle.
    static GNPSParticle& Add(IParticleContext<GNPSParticle>& system, vector3df position, uint32_t color = ~0u) {
        GNPSParticle particle;
        particle.position = position;
        particle.size.set(1.0f, 1.0f, 1.0f);
        particle.color = color;
        particle.life = 10.0f;
        system.particles.push_back(particle);
        return system.particles.back();
    }
    // Runs the render-data step alone: particles neither age nor move between updates, so a test's
    // positions stay as it set them.
    template <class System> static void Update(System& system) {
        system.updateRenderData(system.particles.data(), system.particles.data() + system.particles.size());
    }
    // Asks for the memory anew on each call, because setRenderBuffer can put other memory behind
    // the same buffer. All attributes lie interleaved in the first stream's buffer.
    template <class System> static const Vertex* Baked(System& system) {
        return reinterpret_cast<const Vertex*>(
            system.getRenderMeshBuffer()->getVertexStreams()->begin()->buffer->getClientData());
    }

    // Declared before the quad, whose initialiser uses the driver; members are initialised in
    // declaration order.
    Ptr<vantor::testing::DrawRecordingDriver> driver{new vantor::testing::DrawRecordingDriver};
    Ptr<scene::CMeshBuffer> quad = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kLitMask);
    Ptr<video::CMaterial> material =
        video::CMaterial::allocate(Ptr<video::CMaterialRenderer>(new video::CMaterialRenderer("particles", {})), "m");
};

TEST_F(RenderDataModelTest, BakesTheSortedParticlesIntoTheOutputBufferAndDrawsThemAll) {
    BillboardSystem& system = *Make<BillboardSystem>(4, 4);
    // Four particles of four vertices of 36 bytes make 576 bytes: the size follows the maximum,
    // not the live count, which is still zero here.
    EXPECT_EQ(system.getRenderBufferSizeNeeded(), 4 * 4 * 36);
    EXPECT_EQ(*static_cast<int32_t*>(system.getParameter("RBufferSizeNeeded")), 4 * 4 * 36);
    // Distances 1, 3 and 2 along -Z from the camera at the origin; the nearest is transparent.
    Add(system, vector3df(0, 0, -1), 0x00FFFFFFu);
    Add(system, vector3df(0, 0, -3), 0xFF102030u);
    Add(system, vector3df(0, 0, -2), 0x80405060u);
    Update(system);
    const auto& box = *static_cast<vantor::core::aabbox3df*>(system.getParameter("BBox"));
    // This model's box reaches a full size to each side: -3 - 1 = -4 and -1 + 1 = 0. The upper
    // edge comes from the transparent particle, so invisible ones count too.
    EXPECT_EQ(box.MinEdge, vector3df(-1, -1, -4));
    EXPECT_EQ(box.MaxEdge, vector3df(1, 1, 0));
    system.bakeRenderData();

    const Vertex* baked = Baked(system);
    // Slots are four vertices long and run from far to near, so vertex 0 belongs to the particle
    // at -3 and vertex 4 to the one at -2.
    EXPECT_FLOAT_EQ(baked[0].position[2], -3.0f);
    EXPECT_EQ(baked[0].color, 0xFF102030u);
    EXPECT_FLOAT_EQ(baked[4].position[2], -2.0f);
    EXPECT_EQ(baked[4].color, 0x80405060u);
    // Corner 0 is -A + B of the camera frame, its texture corner the tile's (left, top); the normal faces
    // along the camera's forward axis.
    EXPECT_FLOAT_EQ(baked[0].position[0], -0.5f);
    EXPECT_FLOAT_EQ(baked[0].position[1], 0.5f);
    EXPECT_EQ(baked[2].uv[0], 1.0f);
    EXPECT_EQ(baked[2].uv[1], 1.0f);
    EXPECT_EQ(baked[1].normal[2], 1.0f);
    // The transparent particle keeps its slot with the template's vertices.
    for (int v = 8; v < 12; ++v) {
        EXPECT_EQ(baked[v].position[2], 0.0f);
        EXPECT_EQ(baked[v].color, 0u);
    }

    const Ptr<scene::CMeshBuffer> drawn = system.getRenderMeshBuffer();
    EXPECT_EQ(drawn->getVertexStreams()->getVertexCount(), 12u);
    // Three live particles give 3 × 4 vertices and 3 × 6 indices, although the buffers have room
    // for four. The invisible one is included in the count.
    EXPECT_EQ(drawn->getPrimitiveStream().count, 18u);
    driver->drawMeshBuffer(*drawn);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].indexCount, 18u);
    EXPECT_EQ(driver->draws[0].vertexCount, 12u);
    // The last index is the third particle's corner 3: 2 × 4 + 3 = 11.
    EXPECT_EQ(driver->draws[0].drawnIndices.back(), 11);
}

TEST_F(RenderDataModelTest, FadesChangeOnlyTheBakedColourUpdateAfterUpdate) {
    BillboardSystem& system = *Make<BillboardSystem>(2, 2);
    system.fades.FadeInStart = 1.0f;
    system.fades.FadeInEnd = 3.0f;
    const GNPSParticle& particle = Add(system, vector3df(0, 0, -2));
    for (int update = 0; update < 10; ++update) {
        Update(system);
        system.bakeRenderData();
        // At distance 2 the band gives (4 - 1) × 255 / (9 - 1) = 95, truncated. Were the result
        // written back to the particle, the second update would start from 95 and give 35.
        ASSERT_EQ(Baked(system)[0].color >> 24, 95u) << update;
        ASSERT_EQ(particle.color, 0xFFFFFFFFu);
    }
    // A negative fade-out end becomes the limit at the next reset.
    system.fades.FadeOutEnd = -1.0f;
    // The limit is applied by the reset, so the negative value has to be set before it.
    system.reset();
    EXPECT_EQ(*static_cast<float*>(system.getParameter("FadeOutEnd")), SRenderFades::kViewDistanceLimit);
}

TEST_F(RenderDataModelTest, NeverBakesMoreThanTheBufferOrDrawsMoreThanTheIndices) {
    const struct {
        int32_t maxParticles, indexed, live;
        uint32_t drawn;
    } cases[] = {{4, 8, 6, 4}, {8, 2, 6, 2}, {4, 4, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxParticles);
        // Without this, the second case could be handed the first case's index buffer for eight
        // particles and would no longer be limited to two. The quad is shared data too, so it is
        // fetched again.
        IParticleSystemSceneNode::clearSharedRenderData();
        quad = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kLitMask);
        BillboardSystem& system = *Make<BillboardSystem>(c.maxParticles, c.indexed);
        for (int i = 0; i < c.live; ++i) {
            Add(system, vector3df(0, 0, -1.0f - static_cast<float>(i)));
        }
        Update(system);
        system.bakeRenderData();
        EXPECT_EQ(system.getRenderMeshBuffer()->getPrimitiveStream().count, c.drawn * 6);
        EXPECT_EQ(system.getRenderMeshBuffer()->getVertexStreams()->getVertexCount(), c.drawn * 4);
    }
}

TEST_F(RenderDataModelTest, RenderBufferHandedInIsUsedAndANullOneIgnored) {
    BillboardSystem& system = *Make<BillboardSystem>(2, 2);
    video::IBuffer& output = *system.getRenderMeshBuffer()->getVertexStreams()->begin()->buffer;
    const uint8_t* owned = output.getClientData();
    ASSERT_NE(owned, nullptr);
    // A null pointer changes nothing, even with a size beside it: the system keeps its own memory
    // and AllocateBuffer stays true.
    system.setRenderBuffer(nullptr, 100);
    EXPECT_EQ(output.getClientData(), owned);
    EXPECT_TRUE(*static_cast<bool*>(system.getParameter("AllocateBuffer")));

    // Eight vertices are exactly the two particles of maxParticles. The vector must not reallocate
    // while the system bakes into it.
    std::vector<Vertex> memory(8);
    system.setRenderBuffer(memory.data(), static_cast<uint32_t>(memory.size() * sizeof(Vertex)));
    EXPECT_FALSE(system.AllocateBuffer);
    EXPECT_EQ(output.getClientData(), reinterpret_cast<uint8_t*>(memory.data()));
    Add(system, vector3df(0, 0, -5));
    Update(system);
    system.bakeRenderData();
    // Read from the test's own vector: the bake writes directly into the memory handed in.
    EXPECT_FLOAT_EQ(memory[0].position[2], -5.0f);
}

TEST_F(RenderDataModelTest, MeshParticlesAreAlignedUpToTheirVelocityWithTheGivenUpVector) {
    // The template: the quad's corners at (±1, ±1, 0).
    auto* positions = quad->getVertexStreams()->begin()->buffer->getClientData();
    const float corners[4][3] = {{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    for (int v = 0; v < 4; ++v) {
        // Position is the first attribute, so it starts at byte 0 of each 36-byte vertex. Mesh
        // particles take their shape from these template positions, whereas billboards compute
        // their corners from the camera frame.
        std::memcpy(positions + v * 36, corners[v], sizeof corners[v]);
    }
    MeshSystem& system = *Make<MeshSystem>(1, 1);
    EXPECT_EQ(system.getUpVector(), nullptr);
    *static_cast<vector3df*>(system.getParameter("UpVector")) = vector3df(0, 0, 1);
    *static_cast<bool*>(system.getParameter("KeepAlignUpToVelocity")) = true;
    // The value written under KeepAlignUpToVelocity is read back under AlignUpToVelocity, so both
    // names must lead to the same setting.
    EXPECT_TRUE(*static_cast<bool*>(system.getParameter("AlignUpToVelocity")));
    GNPSParticle& particle = Add(system, vector3df(10, 0, 0));
    particle.size.set(2, 2, 2);

    // Moving along the up vector: no turn; moving along +X: the template's +Z turns onto +X.
    particle.velocity.set(0, 0, 3);
    Update(system);
    system.bakeRenderData();
    // Corner 0 is (-1, 1, 0); times size 2 and moved by (10, 0, 0) it lands at (8, 2, 0).
    EXPECT_FLOAT_EQ(Baked(system)[0].position[0], 8.0f);
    EXPECT_FLOAT_EQ(Baked(system)[0].position[1], 2.0f);
    EXPECT_FLOAT_EQ(Baked(system)[0].position[2], 0.0f);
    system.particles[0].velocity.set(1, 0, 0);
    // No update comes between: the bake itself derives the turn from the current velocity.
    system.bakeRenderData();
    const Vertex& turned = Baked(system)[0];
    // Turning +Z onto +X carries the corner's x offset of -2 onto the Z axis and leaves x at the
    // centre, 10. The absolute value leaves the sign of the turn open.
    EXPECT_NEAR(std::fabs(turned.position[2]), 2.0f, 1e-5f);
    EXPECT_NEAR(turned.position[0], 10.0f, 1e-5f);
}

} // namespace
