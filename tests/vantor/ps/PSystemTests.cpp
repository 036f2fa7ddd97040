// The four P systems the manager makes: which composition each pair of switches gives, the forces that go with
// them and the vertices their mesh form bakes.
#include "tests/vantor/ps/ParticleFixture.h"

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/ps/PSystems.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

namespace {

using namespace tests::ps;
using vantor::Ptr;
namespace video = vantor::video;

// Counts its deletions.
class CountedPForce : public PForce<SParticle> {
public:
    explicit CountedPForce(int& deleted) : PForce(&deleted, 0), m_deleted(deleted) {}
    // The count is written through a reference at deletion, so the int handed to the constructor
    // must still be alive when the system that owns the force is destroyed.
    ~CountedPForce() override { ++m_deleted; }
    void apply(SParticle*, SParticle*, IParticleContext<SParticle>&) override {}

private:
    int& m_deleted;
};

class PSystemTest : public ParticleTest {
protected:
    // The shared render data is cleared first, while the engine is still running, because the base
    // TearDown ends by shutting the engine down.
    void TearDown() override {
        vantor::collada::IParticleSystemSceneNode::clearSharedRenderData();
        ParticleTest::TearDown();
    }
};

TEST_F(PSystemTest, TheSwitchesPickTheCompositionAndForcesGoWithTheSystem) {
    const struct {
        bool billboard, normals;
        // A lambda without captures converts to a plain function pointer, so each row can carry
        // its own dynamic_cast test for the class it expects.
        bool (*is)(IParticleSystem<SParticle>*);
    } cases[] = {
        {true, true,
         [](IParticleSystem<SParticle>* s) { return dynamic_cast<PBillboardSystemWithNormals*>(s) != nullptr; }},
        {true, false, [](IParticleSystem<SParticle>* s) { return dynamic_cast<PBillboardSystem*>(s) != nullptr; }},
        {false, true,
         [](IParticleSystem<SParticle>* s) { return dynamic_cast<PMeshSystemWithNormals*>(s) != nullptr; }},
        {false, false, [](IParticleSystem<SParticle>* s) { return dynamic_cast<PMeshSystem*>(s) != nullptr; }},
    };
    for (const auto& c : cases) {
        // The trace number packs the two switches: 3 is billboard with normals, 2 billboard alone,
        // 1 mesh with normals and 0 plain mesh.
        SCOPED_TRACE(c.billboard * 2 + c.normals);
        IParticleSystem<SParticle>* system = manager().createPSystem(c.billboard, c.normals);
        EXPECT_TRUE(c.is(system));
        EXPECT_EQ(manager().pSystems().front(), system);
        EXPECT_NE(system->getParameter("BBox"), nullptr);
        // Declared inside the loop, so each composition starts from 0, and before the
        // destroySystem call that makes the forces write to it.
        int deleted = 0;
        system->addForce(new CountedPForce(deleted));
        system->addForce(new CountedPForce(deleted));
        // The fixture does not track systems made through createPSystem, so each is destroyed by
        // hand. The system owns its forces: destroying it must delete both, which brings the count
        // to 2.
        manager().destroySystem(system);
        EXPECT_EQ(deleted, 2);
    }
}

TEST_F(PSystemTest, TheMeshSystemWithoutNormalsBakesPositionsAndTextureCoordinatesOnly) {
    const Ptr<video::CNullDriver> driver(new video::CNullDriver(nullptr, {64, 64}));
    constexpr uint32_t kPositionAndUV = 1u << video::EVA_POSITION | 1u << video::EVA_TEXCOORD0;
    // The source quad is asked for a normal and a colour as well, so the baked mask below shows
    // that this composition leaves them out instead of merely copying what the mesh has.
    const Ptr<vantor::scene::CMeshBuffer> quad = vantor::collada::IParticleSystemSceneNode::getDefaultQuad(
        driver.get(), kPositionAndUV | 1u << video::EVA_NORMAL | 1u << video::EVA_COLOR0);
    auto* system = static_cast<PMeshSystem*>(manager().createPSystem(false, false));
    system->RenderMesh = quad.get();
    system->RenderMaterial =
        video::CMaterial::allocate(Ptr<video::CMaterialRenderer>(new video::CMaterialRenderer("mesh", {})), "m");
    system->generation.MaxParticles = 2;
    system->OutIndexBuffer = vantor::collada::IParticleSystemSceneNode::getBillboardIndexBuffer(driver.get(), 2);
    system->reset();
    SParticle particle;
    particle.position.set(1, 2, 3);
    particle.velocity.set(0, 0, 1); // +Z stays +Z
    particle.size = 2.0f;
    particle.texMatrix[2] = 0.5f; // u moved by a half
    particle.life = 1.0f;
    // The particle is put in by hand and no update runs, so no birth, ageing or motion can alter
    // the values the expected vertices are worked out from.
    system->particles.push_back(particle);
    system->bakeRenderData();

    const Ptr<vantor::scene::CMeshBuffer> baked = system->getRenderMeshBuffer();
    EXPECT_EQ(baked->getVertexStreams()->getAttributeMask(), kPositionAndUV);
    ASSERT_EQ(baked->getVertexStreams()->getVertexCount(), 4u);
    // Mirrors the baked layout of three position floats followed by two texture floats, 20 bytes a
    // vertex. It fits only while the mask is exactly position and texture coordinate.
    struct Vertex {
        float position[3];
        float uv[2];
    };
    const auto* vertices = reinterpret_cast<const Vertex*>(baked->getVertexStreams()->begin()->buffer->getClientData());
    // This corner has u = 1 and v = 1 in the quad. The texture matrix adds 0.5 to u alone, giving
    // 1.5 and 1.
    EXPECT_EQ(vertices[2].uv[0], 1.5f);
    EXPECT_EQ(vertices[2].uv[1], 1.0f);
    // With the velocity along +Z the quad stays flat in its own plane, so the corner keeps the
    // particle's z of 3 whatever the size.
    EXPECT_EQ(vertices[0].position[2], 3.0f);
    manager().destroySystem(system);
}

} // namespace
