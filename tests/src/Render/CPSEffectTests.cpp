// Particle-effect instances: empty effects, loading from the library, the clip plane, removal to the owner
// pool and dying out in place after release.
#include "Render/CPSEffect.h"

#include "Data/CDataStream.h"
#include "Render/CEffectsManager.h"

#include "tests/src/lumet/EmitterTestScene.h"
#include "tools/effects/CEffectsLibraryWriter.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;

// A pool that owns its effects and logs what comes back.
class RecordingOwner : public IPSEffectOwner {
public:
    // Puts the effect out of use without destroying it: the test that made it still owns it. The
    // in-use mark goes last, after the effect is hidden and out of the scene.
    void Release(CPSEffect* effect) override {
        released.push_back(effect);
        effect->SetVisible(false);
        effect->Detach();
        effect->SetInUse(false);
    }
    // Plain pointers in the order of return, which do not keep the effects alive.
    std::vector<CPSEffect*> released;
};

// Effects made inside a test body are destroyed before the fixture, so the scene and its effects
// manager outlive them.
class PSEffectTest : public ::testing::Test {
protected:
    // The effects manager of the scene reads a library of the given effects.
    void Library(const std::vector<lumet::SEffectRecord>& effects) {
        tools::CEffectsLibraryWriter writer(CEffectsManager::kNewestVersion, false);
        for (const lumet::SEffectRecord& effect : effects) {
            writer.AddEffect(effect);
        }
        const std::string bytes = writer.Write();
        // The bytes die with this function while the tests look effects up later, so the library
        // has to outlive the buffer it was read from. A failed ASSERT here leaves this helper, not
        // the calling test.
        ASSERT_TRUE(world.effects.LoadLibrary(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // Starts from an endless emitter and gives it a limited duration. Equal minimum and maximum
    // leave no room for chance, so the number of frames an effect lasts does not vary for that
    // reason.
    static lumet::SEmitterDefinition OneShot(const char* name) {
        lumet::SEmitterDefinition d = tools::EndlessEmitterDefinition(name);
        d.durationMin = d.durationMax = 100;
        d.lifeMin = d.lifeMax = 300;
        return d;
    }

    vesk::test::EmitterScene world;
};

// With no emitters, whatever must hold for all of them holds and whatever needs one of them fails:
// finished and done, but without particles. Restarting it or giving it a clip plane must work on
// the empty list too.
TEST_F(PSEffectTest, AnEmptyEffectIsOneShotFinishedAndWithoutParticles) {
    CPSEffect effect;
    EXPECT_TRUE(effect.IsOneShot());
    EXPECT_TRUE(effect.IsFinished());
    EXPECT_TRUE(effect.IsEmissionDone());
    EXPECT_FALSE(effect.HasParticles());
    effect.Restart(true);
    effect.SetClipPlane({0, 1, 0}, {0, 1, 0});
    EXPECT_TRUE(effect.IsFinished());
}

TEST_F(PSEffectTest, LoadReplacesTheNodesAndRefusesDamagedRecords) {
    Library({{"sparks", {OneShot("a"), tools::EndlessEmitterDefinition("b")}}, {"none", {}}});
    CPSEffect effect;
    // The parent is set before loading, and the emitters created by the load are placed under it.
    effect.AttachTo(world.manager->GetGlobalRoot());
    std::unique_ptr<CDataStream> record = world.effects.FindEffect("sparks");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(effect.Load(*record));
    ASSERT_EQ(effect.GetEmitters().size(), 2u);
    // This reference keeps the first emitter alive after the effect drops it, so its parent can
    // still be checked after the next load.
    const Ptr<lumet::CEmitterInstance> old = effect.GetEmitters()[0];
    EXPECT_EQ(old->getParent(), world.manager->GetGlobalRoot());
    EXPECT_EQ(std::string(old->getName()), "a");
    EXPECT_FALSE(effect.IsOneShot()); // the second emitter emits forever
    EXPECT_EQ(old->GetDurationMin(), 100);

    record = world.effects.FindEffect("none");
    // A record without emitters is valid and returns true, unlike the cut record below, although
    // both leave the effect empty.
    EXPECT_TRUE(effect.Load(*record));
    EXPECT_TRUE(effect.GetEmitters().empty());
    EXPECT_EQ(old->getParent(), nullptr); // the old nodes went first

    // A record cut short leaves the effect empty.
    CDataStream cut(64);
    cut.WriteString("cut");
    cut.WriteInt(3);
    // Writing left the position at the end; without going back Load would find nothing at all
    // instead of a record that breaks off.
    cut.SetPosition(0);
    EXPECT_FALSE(effect.Load(cut));
    EXPECT_TRUE(effect.GetEmitters().empty());
}

TEST_F(PSEffectTest, TheClipPlaneIsSetOnceAndCopiedIntoEveryEmitter) {
    CPSEffect effect("clipped", 2);
    effect.ClearClipPlane(); // nothing to clear
    EXPECT_FALSE(effect.HasClipPlane());
    effect.SetClipPlane({0, 2, 0}, {0, 1, 0});
    // The second plane replaces the first. Its fourth value is minus the dot product of the two
    // vectors: -(3 x 1) = -3, where the first call gave -2.
    effect.SetClipPlane({0, 3, 0}, {0, 1, 0});
    EXPECT_TRUE(effect.HasClipPlane());
    EXPECT_EQ(effect.GetClipPlane()[3], -3.0f);
    for (const Ptr<lumet::CEmitterInstance>& emitter : effect.GetEmitters()) {
        ASSERT_TRUE(emitter->HasClipPlane());
        EXPECT_EQ(emitter->GetClipPlane()[3], -3.0f);
        EXPECT_NE(emitter->GetClipPlane(), effect.GetClipPlane()); // a copy, not a pointer into the effect
    }
    // Clearing has to reach the emitters as well, since they hold copies; the second one stands
    // for them here.
    effect.ClearClipPlane();
    EXPECT_FALSE(effect.GetEmitters()[1]->HasClipPlane());
}

TEST_F(PSEffectTest, RemoveGoesBackToTheOwnerAndASecondRemoveChangesNothing) {
    // Declared before the effect, and so destroyed after it: the effect keeps a plain pointer to
    // its owner.
    RecordingOwner pool;
    CPSEffect effect("owned", 1);
    effect.SetOwner(&pool);
    effect.SetInUse(true);
    effect.AttachTo(world.manager->GetGlobalRoot());
    // Lets the emitter run first, so that the check for particles after Remove does not merely see
    // an emitter that was never updated.
    effect.GetEmitters()[0]->Update(0.1f);
    // Remove hands the effect to the pool, and it is the pool's Release that detaches the emitter
    // and clears the in-use mark.
    effect.Remove();
    EXPECT_FALSE(effect.IsInUse());
    EXPECT_EQ(effect.GetEmitters()[0]->getParent(), nullptr);
    EXPECT_FALSE(effect.HasParticles());
    effect.Remove();
    EXPECT_FALSE(effect.IsInUse());
    EXPECT_EQ(effect.GetParent(), world.manager->GetGlobalRoot()); // the parent is kept for the next use
}

TEST_F(PSEffectTest, AReleasedEffectGoesBackTheFrameAfterItsLastParticleDies) {
    Library({{"burst", {OneShot("burst")}}});
    RecordingOwner pool;
    std::unique_ptr<CPSEffect> effect = world.effects.CreateEffect("burst");
    ASSERT_EQ(effect->GetEmitters().size(), 1u);
    effect->SetOwner(&pool);
    effect->SetInUse(true);
    const Ptr<vantor::scene::ISceneNode> holder(new vantor::scene::CEmptySceneNode(0));
    world.manager->GetGlobalRoot()->addChild(holder);
    holder->setPosition({4.0f, 0.0f, 0.0f});
    effect->AttachTo(holder.get());
    // The holder's absolute position must be computed before the release, which moves the emitter
    // to the root but has to leave it at the same place in the world.
    holder->updateAbsolutePositionTree(true);
    lumet::CEmitterInstance& emitter = *effect->GetEmitters()[0];
    emitter.Update(0.05f);
    world.effects.ReleaseEffect(effect.get());
    EXPECT_EQ(emitter.getParent(), world.manager->GetGlobalRoot());
    EXPECT_EQ(emitter.getAbsolutePosition(), vector3df(4.0f, 0.0f, 0.0f));
    EXPECT_TRUE(emitter.IsEmitting()); // a one-shot effect finishes its emission by itself
    EXPECT_TRUE(emitter.IsReleased());
    int frames = 0;
    // The manager is updated before the emitter, as in a frame. When the last particle dies in
    // emitter.Update the loop ends, and no manager update has seen it yet, so the pool must still
    // be empty. The limit of 100 ends the loop if the particles never die.
    while (effect->HasParticles() && frames < 100) {
        world.effects.Update();
        EXPECT_TRUE(pool.released.empty());
        emitter.Update(0.05f);
        ++frames;
    }
    // Shows that the effect really went on for some frames after its release, rather than ending
    // at once.
    EXPECT_GT(frames, 3);
    world.effects.Update();
    EXPECT_EQ(pool.released, std::vector<CPSEffect*>{effect.get()});
    EXPECT_TRUE(world.effects.GetReleasedEffects().empty());
}

TEST_F(PSEffectTest, AnEffectWhosePoolWentFirstIsForgotten) {
    auto effect = std::make_unique<CPSEffect>("orphan", 1);
    effect->GetEmitters()[0]->Update(0.1f);
    world.effects.ReleaseEffect(effect.get());
    ASSERT_EQ(world.effects.GetReleasedEffects().size(), 1u);
    // Destroying the effect must also take it off the manager's released list, which holds it by
    // plain pointer; the Update below would otherwise walk into freed memory.
    effect.reset(); // its pool destroyed it (ASan reports a later touch)
    EXPECT_TRUE(world.effects.GetReleasedEffects().empty());
    world.effects.Update();
}

} // namespace
