// The four GNPS systems the manager makes: which composition each pair of switches gives, the settings they
// answer by name, the forces that go with them and the vertices they bake.
#include "tests/vantor/ps/ParticleFixture.h"

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/ps/GNPSSystems.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

namespace {

using namespace tests::ps;
using vantor::Ptr;
namespace video = vantor::video;

// Counts its deletions.
class CountedForce : public PForce<GNPSParticle> {
public:
    // The counter is held by reference and raised in the destructor, so it has to outlive the
    // force. The test's local int does, because the system is destroyed before the test returns.
    explicit CountedForce(int& deleted) : PForce(&deleted, 0), m_deleted(deleted) {}
    ~CountedForce() override { ++m_deleted; }
    void apply(GNPSParticle*, GNPSParticle*, IParticleContext<GNPSParticle>&) override {}

private:
    int& m_deleted;
};

class GNPSSystemTest : public ParticleTest {
protected:
    // The quad and index buffers come from static functions of the scene node, called with a
    // driver that belongs to one test. The shared data is cleared before the base fixture is torn
    // down, so that none of it carries over into the next test.
    void TearDown() override {
        vantor::collada::IParticleSystemSceneNode::clearSharedRenderData();
        ParticleTest::TearDown();
    }
};

TEST_F(GNPSSystemTest, TheSwitchesPickTheCompositionAndTheSystemJoinsTheFrontOfItsList) {
    // Each row holds a check for the concrete class. The lambdas capture nothing, so they convert
    // to the plain function pointer.
    const struct {
        bool billboard, normals;
        bool (*is)(IParticleSystem<GNPSParticle>*);
    } cases[] = {
        {true, true,
         [](IParticleSystem<GNPSParticle>* s) { return dynamic_cast<GNPSBillboardSystemWithNormals*>(s) != nullptr; }},
        {true, false,
         [](IParticleSystem<GNPSParticle>* s) { return dynamic_cast<GNPSBillboardSystem*>(s) != nullptr; }},
        {false, true,
         [](IParticleSystem<GNPSParticle>* s) { return dynamic_cast<GNPSMeshSystemWithNormals*>(s) != nullptr; }},
        {false, false, [](IParticleSystem<GNPSParticle>* s) { return dynamic_cast<GNPSMeshSystem*>(s) != nullptr; }},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message by its switches: 3 for both on, 2 for billboard
        // alone, 1 for normals alone and 0 for neither.
        SCOPED_TRACE(c.billboard * 2 + c.normals);
        IParticleSystem<GNPSParticle>* system = manager().createGNPSSystem(c.billboard, c.normals);
        EXPECT_TRUE(c.is(system));
        EXPECT_EQ(manager().gnpsSystems().front(), system);
        EXPECT_TRUE(system->inUse);
        EXPECT_EQ(manager().idleCount(), 0);
        // Destroyed inside the loop, so the next row starts without this system in the manager's
        // list.
        manager().destroySystem(system);
    }
}

TEST_F(GNPSSystemTest, SettingsAreFoundInEveryModelAndForcesGoWithTheSystem) {
    // The cast relies on the switches true and false giving a GNPSBillboardSystem, which the test
    // above checks.
    auto* system = static_cast<GNPSBillboardSystem*>(manager().createGNPSSystem(true, false));
    EXPECT_EQ(system->getParameter("Life"), &system->life.Life);
    EXPECT_EQ(system->getParameter("forces"), &system->forces);
    EXPECT_EQ(system->getParameter("AnimationDatabase"), &system->animationDatabase);
    EXPECT_EQ(system->getParameter("FadeOutEnd"), &system->fades.FadeOutEnd);
    // The render data answers what the GNPS node offers mesh particles.
    EXPECT_EQ(system->getParameter("UpVector"), &system->UpVector);
    // A name that no model of this composition answers gives null and not an error, so callers
    // have to check the result before they use it.
    EXPECT_EQ(system->getParameter("SpinAxisType"), nullptr);

    int deleted = 0;
    // Adding a force hands it over: the test deletes neither of them, and destroying the system
    // must delete each exactly once to reach 2.
    system->addForce(new CountedForce(deleted));
    system->addForce(new CountedForce(deleted));
    manager().destroySystem(system);
    EXPECT_EQ(deleted, 2);
}

TEST_F(GNPSSystemTest, MeshSystemWithoutNormalsBakesPositionTextureAndColourOnly) {
    const Ptr<video::CNullDriver> driver(new video::CNullDriver(nullptr, {64, 64}));
    // No normal is in the mask. The mask picks the attributes of the quad, and the baked buffer
    // must come out with the same set.
    constexpr uint32_t kMask = 1u << video::EVA_POSITION | 1u << video::EVA_TEXCOORD0 | 1u << video::EVA_COLOR0;
    const Ptr<vantor::scene::CMeshBuffer> quad =
        vantor::collada::IParticleSystemSceneNode::getDefaultQuad(driver.get(), kMask);
    auto* system = static_cast<GNPSMeshSystem*>(manager().createGNPSSystem(false, false));
    system->RenderMesh = quad.get();
    system->RenderMaterial =
        video::CMaterial::allocate(Ptr<video::CMaterialRenderer>(new video::CMaterialRenderer("mesh", {})), "m");
    system->generation.MaxParticles = 2;
    // The index buffer is asked for 2 particles, the same number as MaxParticles, so it covers the
    // largest count the system can bake.
    system->OutIndexBuffer = vantor::collada::IParticleSystemSceneNode::getBillboardIndexBuffer(driver.get(), 2);
    system->reset();
    GNPSParticle particle;
    particle.position.set(1, 2, 3);
    particle.size.set(1, 1, 1);
    particle.color = 0xFF00FF00u;
    particle.life = 1.0f;
    // Placed by hand after the reset, so that position, colour and size are known and no random
    // draw takes part.
    system->particles.push_back(particle);
    system->bakeRenderData();

    const Ptr<vantor::scene::CMeshBuffer> baked = system->getRenderMeshBuffer();
    EXPECT_EQ(baked->getVertexStreams()->getAttributeMask(), kMask);
    // The count follows the living particles and not the budget: one particle times the four
    // corners of the quad, though two would fit.
    EXPECT_EQ(baked->getVertexStreams()->getVertexCount(), 4u);
    // Must match the baked layout byte for byte, as the buffer is read through it: 12 bytes of
    // position, 8 of texture coordinates and 4 of colour, 24 in all. Another attribute in the mask
    // would shift these fields.
    struct Vertex {
        float position[3];
        float uv[2];
        uint32_t color;
    };
    const auto* vertices = reinterpret_cast<const Vertex*>(baked->getVertexStreams()->begin()->buffer->getClientData());
    EXPECT_EQ(vertices[0].position[0], 1.0f);
    EXPECT_EQ(vertices[0].position[2], 3.0f);
    EXPECT_EQ(vertices[2].uv[0], 1.0f);
    EXPECT_EQ(vertices[3].color, 0xFF00FF00u);
    // Done while the test still holds the driver and the quad, whose pointers were given to the
    // system.
    manager().destroySystem(system);
}

} // namespace
