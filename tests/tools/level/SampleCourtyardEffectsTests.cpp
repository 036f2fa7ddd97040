// The courtyard's particle effects as the sample bundle writes them ("sample_courtyard.bdae"), built through the
// engine's factory and animated as the scene graph does: births per second whatever the frame length, and every
// particle inside the box the tools export for the effect.

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/collada/particle_system/CGNPSParticleSystemSceneNode.h"
#include "vantor/collada/particle_system/CPParticleSystemSceneNode.h"
#include "vantor/ps/PSManager.h"
#include "vantor/video/CNullDriver.h"

#include "bkf/Globals.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/level/SampleCourtyardEffects.h"
#include "tools/level/SampleLevelFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace vantor::collada;
using particle_system::CGNPSParticleSystemSceneNode;
using particle_system::CPParticleSystemSceneNode;
using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;

// Loads the courtyard scene from its written bytes, steps it one frame at a time and checks how
// many particles its two effects hold and how far they reach. SetUp clears the particle state
// shared across the process and writes the database under the name Build opens. Build makes a new
// scene and looks up the two nodes, and Animate moves that scene on by one frame. The tests read
// counts and positions straight from the nodes, so the node pointers are good only until the next
// Build.
const std::string& CourtyardDatabase() {
    for (const auto& [name, bytes] : tools::SampleLevelFiles()) {
        if (name == std::string(tools::kSampleCourtyardZone) + ".bdae") {
            return bytes;
        }
    }
    static const std::string none;
    ADD_FAILURE() << "the sample level has no courtyard database";
    return none;
}

// An unknown uid marks the test failed but still returns a default box, because ADD_FAILURE does
// not end the function.
aabbox3df EffectBox(const std::string& uid) {
    for (const tools::SSampleEffectBox& effect : tools::SampleCourtyardEffectBoxes()) {
        if (effect.uid == uid) {
            return effect.box;
        }
    }
    ADD_FAILURE() << "no effect " << uid;
    return {};
}

// Two opposite corners are enough: an axis-aligned box that holds both also holds the whole extent
// between them.
bool Inside(const aabbox3df& box, const vector3df& low, const vector3df& high) {
    return box.isPointInside(low) && box.isPointInside(high);
}

class SampleCourtyardEffectsTest : public tests::DatabaseTest {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override {
        DatabaseTest::SetUp();
        // The manager is one object for the whole process, so what an earlier test left in it
        // would carry over into this one.
        vantor::ps::PSManager::getInstance().resetForTests();
        IParticleSystemSceneNode::clearSharedRenderData();
        driver = new vantor::video::CNullDriver(nullptr, {64, 64});
        WriteData("sample_courtyard.bdae", CourtyardDatabase());
    }
    void TearDown() override {
        // The scene is released before the database that constructed it, and the driver only after
        // the scene and the shared render data.
        scene = nullptr;
        database.reset();
        IParticleSystemSceneNode::clearSharedRenderData();
        driver = nullptr;
        vantor::ps::PSManager::getInstance().resetForTests();
        DatabaseTest::TearDown();
    }

    // The courtyard's scene, built afresh.
    void Build() {
        // Tests call Build repeatedly, so the previous scene must go before its database is
        // replaced on the next line.
        scene = nullptr;
        database = std::make_unique<CColladaDatabase>("sample_courtyard.bdae", &factory);
        scene = database->constructScene(driver.get(), 0);
        ASSERT_NE(scene, nullptr);
        // The cast gives null for a missing node and for one of another type alike, so the asserts
        // below catch both.
        column =
            dynamic_cast<CGNPSParticleSystemSceneNode*>(scene->findParticleSystem(tools::kSampleColumnParticles).get());
        sparks =
            dynamic_cast<CPParticleSystemSceneNode*>(scene->findParticleSystem(tools::kSampleSparksParticles).get());
        ASSERT_NE(column, nullptr);
        ASSERT_NE(sparks, nullptr);
        scene->updateAbsolutePosition();
    }
    // One frame of the scene graph: every node of the scene animates.
    void Animate(float ms) {
        // The value handed to each node is the frame's length, not a running clock: the tests pass
        // the same number every frame.
        scene->walkSubtree([ms](vantor::scene::ISceneNode& node) {
            node.onAnimate(ms);
            return vantor::scene::EWalk::Continue;
        });
    }
    // The parameter comes back as an untyped pointer and is read as a float, so the name must be
    // that of a float parameter.
    static float Setting(IParticleSystemSceneNode& node, const char* name) {
        const void* value = node.getParameter(name);
        EXPECT_NE(value, nullptr) << name;
        return value != nullptr ? *static_cast<const float*>(value) : 0.0f;
    }
    // Writes into the built node's own parameter, so it has to be called again after each Build.
    static void SetLife(IParticleSystemSceneNode& node, float seconds) {
        auto* value = static_cast<float*>(node.getParameter("Life"));
        ASSERT_NE(value, nullptr);
        *value = seconds;
    }

    // Declared before the database, which is given its address: members are destroyed in reverse
    // order, so the factory outlives it.
    CColladaFactory factory;
    Ptr<vantor::video::CNullDriver> driver;
    std::unique_ptr<CColladaDatabase> database;
    Ptr<CRootSceneNode> scene;
    // Not owned: the scene keeps both nodes alive.
    CGNPSParticleSystemSceneNode* column = nullptr;
    CPParticleSystemSceneNode* sparks = nullptr;
};

// A copy of each effect living 10 s, so that none dies: three seconds of frames of any length give three seconds'
// births.
TEST_F(SampleCourtyardEffectsTest, ThreeSecondsGiveThreeSecondsOfBirthsAtAnyFrameLength) {
    for (const int frameMs : {1, 16, 17, 33, 100, 150}) {
        Build();
        SetLife(*column, 10.0f);
        SetLife(*sparks, 10.0f);
        // Rounds to whole frames, so the time run is only close to 3000 ms: 16 ms gives 188 frames
        // or 3008 ms, 17 ms gives 176 frames or 2992 ms.
        const int frames = static_cast<int>(std::lround(3000.0 / frameMs));
        for (int frame = 0; frame < frames; ++frame) {
            Animate(static_cast<float>(frameMs));
        }
        EXPECT_NEAR(column->getParticleCount(), Setting(*column, "BirthRate") * 3.0f, 1.0f) << frameMs << " ms";
        EXPECT_NEAR(sparks->getParticleCount(), Setting(*sparks, "BirthRate") * 3.0f, 1.0f) << frameMs << " ms";
    }
}

// At the game's frame length and at twice it, every particle's extent stays inside its effect's box, through
// births, the forces' pull and deaths.
TEST_F(SampleCourtyardEffectsTest, EveryParticleStaysInsideItsEffectsBox) {
    const aabbox3df columnBox = EffectBox(tools::kSampleColumnParticles);
    const aabbox3df sparksBox = EffectBox(tools::kSampleSparksParticles);
    for (const float frameMs : {1000.0f / 60.0f, 1000.0f / 30.0f}) {
        Build();
        // The peaks prove that there was something to check: an effect that gave birth to nothing
        // would pass the box test unseen.
        int columnSeen = 0;
        int sparksSeen = 0;
        for (float elapsed = 0.0f; elapsed < 3000.0f; elapsed += frameMs) {
            Animate(frameMs);
            for (const auto& particle : column->getSystem()->particles) {
                // A column particle is taken to reach its full size to each side of its position,
                // a spark below only half of its size.
                ASSERT_TRUE(Inside(columnBox, particle.position - particle.size, particle.position + particle.size))
                    << "column at " << particle.position.X << ", " << particle.position.Y << ", " << particle.position.Z
                    << " after " << elapsed << " ms";
            }
            for (const auto& particle : sparks->getSystem()->particles) {
                const vector3df half(particle.size * 0.5f);
                ASSERT_TRUE(Inside(sparksBox, particle.position - half, particle.position + half))
                    << "spark at " << particle.position.X << ", " << particle.position.Y << ", " << particle.position.Z
                    << " after " << elapsed << " ms";
            }
            columnSeen = std::max(columnSeen, column->getParticleCount());
            sparksSeen = std::max(sparksSeen, sparks->getParticleCount());
        }
        // Both ran full: as many alive as a life's births.
        EXPECT_NEAR(columnSeen, Setting(*column, "BirthRate") * Setting(*column, "Life"), 2.0f);
        EXPECT_NEAR(sparksSeen, Setting(*sparks, "BirthRate") * Setting(*sparks, "Life"), 2.0f);
    }
}

} // namespace
