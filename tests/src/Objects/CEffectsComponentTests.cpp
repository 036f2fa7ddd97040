/*
 * Runs the effects component against a real level, effects manager and scene tree and follows what
 * becomes of each entry's effect instance. The fixture writes a small effect library, loads it and
 * fills the pools from which entries draw instances. Each test then builds an object with a
 * "muzzle" child node and drives its entries by direct calls, track events or a saved stream. An
 * entry moves between RELEASED, PLAYING and STOPPED, and the tests compare that state with the
 * emitter behind it: its parent, its particles and whether it still emits.
 */
#include "Objects/CEffectsComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentBuiltinEffect.h"
#include "Objects/Records/CComponentEffects.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"
#include "Render/CVeskSceneManager.h"

#include "ComponentWorldFixture.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

namespace {

using TEffect = CEffectsComponent::TEffect;

// Entries: 0 "spark" on the muzzle, starting with the object; 1 "smoke" that fades out; 2 "dust" that
// low-end devices skip; 3 without a pool; 4 "glow", saved and resuming.
CComponentEffects Entries() {
    // The tests address entries by index, so the order here is part of their contract. Entry 3
    // stays at its defaults and names no effect, which is what leaves it without a pool.
    CComponentEffects record;
    record.effects.resize(5);
    record.effects[0].effect = "spark";
    record.effects[0].node = "Muzzle";
    record.effects[0].autoStart = true;
    record.effects[1].effect = "smoke";
    // Matches no node of the test object, so this entry falls back to the object's own node;
    // several tests rely on that.
    record.effects[1].node = "nowhere";
    record.effects[1].fadeOut = true;
    record.effects[2].effect = "dust";
    record.effects[2].lowEndSkip = true;
    record.effects[4].effect = "glow";
    record.effects[4].saved = true;
    record.effects[4].resume = true;
    return record;
}

// A mesh node as the scene database makes them ("daem"): the kind whose game-data flags the tree walks set.
class EffectsTestMeshNode : public vantor::scene::CEmptySceneNode {
public:
    EffectsTestMeshNode() : CEmptySceneNode(0) {}
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'm'); }
};

// A node without game data counts as not in the foreground, so false covers both "never flagged"
// and "flag cleared".
bool IsForeground(const vantor::scene::ISceneNode& node) {
    const TGameData* data = GetNodeGameData(node);
    return data != nullptr && (data->flags & TGameData::FOREGROUND) != 0;
}

class CEffectsComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        SetSceneManager(&sceneManager);
        // The library has to be loaded before the particle pool and the level's effect pools are
        // set up, because the entries later look for their pools by these effect names. If loading
        // fails, the fatal assertion ends SetUp and gtest skips the test body, though TearDown
        // still runs.
        const std::string library =
            tools::WriteEffectLibraryWithEmitters({"spark", "smoke", "dust", "glow", "torch"});
        ASSERT_TRUE(effectsManager.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size()));
        effectsManager.CreateParticlePool();
        level.InitEffectPools();
    }
    void TearDown() override {
        // The scene manager is a member of this fixture, so the global pointer to it is cleared
        // before the fixture goes away.
        SetSceneManager(nullptr);
        ComponentWorldTest::TearDown();
    }
    // Builds a fresh object on every call and overwrites object, muzzle and states, so after a
    // second call these refer to the newer object while an earlier component is reachable only
    // through its returned pointer. The states component is there because track events reach the
    // effects through it. The record argument is usually a temporary that dies with the caller's
    // statement, so the component gets the address of what Keep returns.
    CEffectsComponent* MakeEffects(const CComponentEffects& record) {
        object = &MakeObject(146);
        muzzle = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0));
        muzzle->setName("muzzle");
        object->GetSceneNode()->addChild(muzzle);
        states = AddComponent<CStatesSetComponent>(*object, COMPONENT_STATE_SET, &Keep(States({"Idle"})));
        auto* effects = AddComponent<CEffectsComponent>(*object, COMPONENT_EFFECTS, &Keep(record));
        object->Init(nullptr);
        return effects;
    }
    // Needs an entry that holds an instance with at least one emitter. A released entry has a null
    // instance, so tests that look at an effect after its release keep the CPSEffect pointer
    // beforehand.
    static lumet::CEmitterInstance& Emitter(const TEffect& effect) {
        return *effect.instance.Get()->GetEmitters().front();
    }
    // Gives the emitter live particles: a start and a step of a third of a second (10 to 12 a second).
    static void Emit(lumet::CEmitterInstance& emitter) {
        // Clearing first makes the result independent of earlier particles. At 10 to 12 particles
        // a second, the 0.31 seconds of updates yield about three, enough to tell "kept" from
        // "started again". The restart also switches emission on, so a test that wants a stopped
        // emitter with live particles must switch it off again afterwards.
        emitter.ClearParticles();
        emitter.Restart(false);
        emitter.Update(0.01f);
        emitter.Update(0.3f);
    }

    // Members are destroyed in reverse order, so the effects manager goes before the scene
    // manager.
    CVeskSceneManager sceneManager{nullptr, nullptr, nullptr};
    CEffectsManager effectsManager;
    CGameObject* object = nullptr;
    CStatesSetComponent* states = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> muzzle;
};

TEST_F(CEffectsComponentTest, EntriesFindTheirPoolsAndStartWithTheirNode) {
    CEffectsComponent* effects = MakeEffects(Entries());
    // The list refers to the component's own entries, so later checks through it see each change
    // of state without asking again.
    const std::vector<TEffect>& list = effects->GetEffects();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].poolIndex, level.FindEffectPool("spark"));
    EXPECT_EQ(list[3].poolIndex, -1);
    // Init only resolves the pools. Even entry 0, which starts with the object, waits for the
    // scene node to load.
    for (const TEffect& effect : list) {
        EXPECT_EQ(effect.state, TEffect::RELEASED);
    }

    object->LoadSceneNode(); // starts the entries that start with the object
    ASSERT_EQ(list[0].state, TEffect::PLAYING);
    EXPECT_EQ(Emitter(list[0]).getParent(), muzzle.get()); // names match without regard to case
    EXPECT_EQ(list[1].state, TEffect::RELEASED);
    effects->StartEffect(1, false);
    EXPECT_EQ(Emitter(list[1]).getParent(), object->GetSceneNode().get()); // an unknown node: the object's
    effects->StartEffect(3, false);                                        // no pool: stays released
    EXPECT_EQ(list[3].state, TEffect::RELEASED);
    // With five entries, 9 lies past the end and -1 before the beginning; both calls must return
    // without touching the list.
    effects->StartEffect(9, false); // out of range: nothing
    effects->StopEffect(-1);

    // Entries 0 and 1 are playing at this point. Unloading releases them without waiting for
    // particles, and entry 1's fade-out flag does not hold it back.
    object->UnloadSceneNode();
    for (const TEffect& effect : list) {
        EXPECT_EQ(effect.state, TEffect::RELEASED);
        EXPECT_EQ(effect.instance.Get(), nullptr);
    }
}

TEST_F(CEffectsComponentTest, AnEffectOnAPartBesideAForegroundMeshIsDrawnInTheForegroundToo) {
    // Beside the muzzle stands a marked mesh (a weapon's), drawn in the foreground or not; the effect on
    // the muzzle follows it, down to the meshes below the muzzle. An effect on the object's own node
    // changes nothing.
    const struct {
        // Names the case in failure messages. The flag expected on the mesh below the muzzle is
        // true only when the neighbouring mesh is both marked and in the foreground; either
        // condition alone is not enough.
        const char* what;
        bool marked;
        bool foreground;
        bool expected;
    } cases[] = {
        {"a marked foreground mesh", true, true, true},
        {"a marked mesh in the world", true, false, false},
        {"an unmarked foreground mesh", false, true, false},
    };
    // Every round gets its own object and meshes, so a flag set in one case cannot leak into the
    // next.
    for (const auto& c : cases) {
        CEffectsComponent* effects = MakeEffects(Entries());
        vantor::Ptr<vantor::scene::ISceneNode> weapon(new EffectsTestMeshNode);
        if (c.marked) {
            weapon->setFlags(weapon->getFlags() | vantor::scene::ESNF_MARKER);
        }
        object->GetSceneNode()->addChild(weapon);
        SetNodeGameDataFlags(weapon.get(), TGameData::FOREGROUND, c.foreground);
        // Created without the foreground flag, so if it has the flag later, starting the effect on
        // the muzzle put it there.
        vantor::Ptr<vantor::scene::ISceneNode> flash(new EffectsTestMeshNode);
        muzzle->addChild(flash);
        // A sibling of the muzzle rather than a child. It must stay unflagged in every case, which
        // shows that the flag spreads only below the node that carries the effect.
        vantor::Ptr<vantor::scene::ISceneNode> body(new EffectsTestMeshNode);
        object->GetSceneNode()->addChild(body);

        // Entry 1 plays on the object's node, whose subtree contains all the meshes. If this start
        // passed the flag on, the body would be drawn in the foreground with them.
        effects->StartEffect(1, false); // on the object's own node
        EXPECT_FALSE(IsForeground(*body)) << c.what;
        effects->StartEffect(0, false); // on the muzzle
        ASSERT_EQ(effects->GetEffects()[0].state, TEffect::PLAYING) << c.what;
        EXPECT_EQ(IsForeground(*flash), c.expected) << c.what;
        EXPECT_FALSE(IsForeground(*body)) << c.what;
        object->UnloadSceneNode();
    }
}

TEST_F(CEffectsComponentTest, StoppedEntriesEndWhenTheirParticlesHaveDiedAndPlayingOnesWhenFinished) {
    CEffectsComponent* effects = MakeEffects(Entries());
    const std::vector<TEffect>& list = effects->GetEffects();
    effects->StartEffect(0, false);
    // Kept because the entry drops its instance on release, while the check for its return to the
    // pool comes after that.
    CPSEffect* spark = list[0].instance.Get();
    effects->StartEffect(0, false); // already playing: the same instance
    EXPECT_EQ(list[0].instance.Get(), spark);

    effects->StopEffect(0);
    EXPECT_EQ(list[0].state, TEffect::STOPPED);
    EXPECT_FALSE(Emitter(list[0]).IsEmitting());
    // The entry was stopped before it had emitted anything, so particles are made now. Emission is
    // then switched off again to give the state under test: a stopped emitter whose particles
    // still live.
    Emit(Emitter(list[0]));
    Emitter(list[0]).SetEmitting(false);
    effects->Update(16);
    EXPECT_EQ(list[0].state, TEffect::STOPPED);
    // With the last particle gone, the next update releases the entry and frees its instance for
    // reuse.
    Emitter(list[0]).ClearParticles();
    effects->Update(16);
    EXPECT_EQ(list[0].state, TEffect::RELEASED);
    EXPECT_FALSE(spark->IsInUse());

    // This entry is never stopped, so it covers the direct way from PLAYING to RELEASED.
    effects->StartEffect(4, false);
    Emitter(list[4]).setVisible(false); // a hidden emitter has finished
    effects->Update(16);
    EXPECT_EQ(list[4].state, TEffect::RELEASED);
}

TEST_F(CEffectsComponentTest, AStoppedEntryResumesOrRestartsItsInstance) {
    CEffectsComponent* effects = MakeEffects(Entries());
    const std::vector<TEffect>& list = effects->GetEffects();
    // Entry 0 has no resume flag and entry 4 has it, so the same steps cover both ways of starting
    // a stopped entry.
    for (const int index : {0, 4}) {
        effects->StartEffect(index, false);
        Emit(Emitter(list[static_cast<size_t>(index)]));
        const int32_t particles = Emitter(list[static_cast<size_t>(index)]).GetParticleCount();
        effects->StopEffect(index);
        // A stopped entry holds on to its instance, so starting it again must reuse this one
        // instead of taking another from the pool.
        CPSEffect* instance = list[static_cast<size_t>(index)].instance.Get();
        effects->StartEffect(index, false);
        EXPECT_EQ(list[static_cast<size_t>(index)].instance.Get(), instance);
        EXPECT_TRUE(Emitter(list[static_cast<size_t>(index)]).IsEmitting());
        // The resuming entry keeps its particles; the other starts again from nothing.
        EXPECT_EQ(Emitter(list[static_cast<size_t>(index)]).GetParticleCount(), index == 4 ? particles : 0);
    }
}

TEST_F(CEffectsComponentTest, AFadingEntryWithParticlesDiesOutWithTheEffectsManager) {
    CEffectsComponent* effects = MakeEffects(Entries());
    const std::vector<TEffect>& list = effects->GetEffects();
    effects->StartEffect(1, false);
    CPSEffect* smoke = list[1].instance.Get();
    Emit(Emitter(list[1]));
    // The entry is free at once, but its instance still has particles and passes to the effects
    // manager. It moves under the global root, so it no longer depends on the object's node, and
    // stops emitting.
    effects->DropEffect(1);
    EXPECT_EQ(list[1].state, TEffect::RELEASED);
    EXPECT_TRUE(smoke->IsInUse());
    EXPECT_EQ(effectsManager.GetReleasedEffects(), std::vector<CPSEffect*>{smoke});
    EXPECT_EQ(smoke->GetEmitters().front()->getParent(), sceneManager.GetGlobalRoot());
    EXPECT_FALSE(smoke->GetEmitters().front()->IsEmitting());
    // The manager keeps the instance while particles remain and gives it back on the first update
    // that finds none.
    effectsManager.Update();
    EXPECT_TRUE(smoke->IsInUse());
    smoke->GetEmitters().front()->ClearParticles();
    effectsManager.Update();
    EXPECT_FALSE(smoke->IsInUse());
    EXPECT_TRUE(effectsManager.GetReleasedEffects().empty());

    effects->StartEffect(0, false);
    Emit(Emitter(list[0]));
    effects->DropEffect(0); // without the fade-out flag it goes at once
    EXPECT_TRUE(effectsManager.GetReleasedEffects().empty());
}

TEST_F(CEffectsComponentTest, TrackEventsStartStopAndDetachEntries) {
    CEffectsComponent* effects = MakeEffects(Entries());
    const std::vector<TEffect>& list = effects->GetEffects();
    // The second argument is the index of the entry the event is meant for.
    states->TellTrackEvent(CEffectsComponent::kEventStart, 1, 0);
    EXPECT_EQ(list[1].state, TEffect::PLAYING);
    // The entry hangs on the object's node, so its world position follows the object. The absolute
    // transforms are refreshed first because detaching takes the position from them.
    object->SetPosition({3.0f, 0.0f, 0.0f});
    object->GetSceneNode()->updateAbsolutePositionTree(true);
    // Detaching moves the emitter under the global root and turns its world position into its own,
    // so it stays at x = 3 instead of jumping to the origin. The entry keeps the instance, which
    // is why the stop event below still reaches it.
    states->TellTrackEvent(CEffectsComponent::kEventDetach, 1, 0);
    EXPECT_EQ(Emitter(list[1]).getParent(), sceneManager.GetGlobalRoot());
    EXPECT_EQ(Emitter(list[1]).getPosition(), vantor::core::vector3df(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(list[1].state, TEffect::PLAYING);
    states->TellTrackEvent(CEffectsComponent::kEventStop, 1, 0);
    EXPECT_EQ(list[1].state, TEffect::STOPPED);
    // Aimed at entry 0, which is still released, so an event mistaken for a start would show up
    // there.
    states->TellTrackEvent(49, 0, 0); // not an effect event
    EXPECT_EQ(list[0].state, TEffect::RELEASED);
}

TEST_F(CEffectsComponentTest, LowEndDevicesSkipMarkedEntries) {
    options.removeLevelEffects = true;
    CEffectsComponent* effects = MakeEffects(Entries());
    // The library contains "dust", so the entry has a pool, and it is the skip flag that keeps it
    // released. Entry 1 has no such flag and plays under the same option.
    effects->StartEffect(2, false);
    EXPECT_EQ(effects->GetEffects()[2].state, TEffect::RELEASED);
    effects->StartEffect(1, false);
    EXPECT_EQ(effects->GetEffects()[1].state, TEffect::PLAYING);
}

TEST_F(CEffectsComponentTest, SavedEntriesComeBackPlayingWithoutStartDelays) {
    CEffectsComponent* effects = MakeEffects(Entries());
    effects->StartEffect(4, false);
    CDataStream stream(16);
    effects->SaveState(stream);
    // Entry 4 is the one entry with the saved flag, and its index is the middle byte.
    ASSERT_EQ(stream.GetSize(), 3);
    EXPECT_EQ(std::string(stream.GetData(), 3), std::string("\x01\x04\x01", 3));

    // The instance the restored entry will take from the pool, given a start delay.
    CEffectsComponent* restored = MakeEffects(Entries());
    // Taking the instance and returning it puts a known one, with a delay of 300, next in line in
    // the pool. The first object's instance is still in use and cannot be handed out here.
    CPSEffect* next = level.AcquireEffect("glow");
    next->GetEmitters().front()->SetStartDelay(300);
    next->Remove();
    // Saving left the position behind the written bytes, so loading has to begin from the front
    // again.
    stream.SetPosition(0);
    restored->LoadState(stream);
    ASSERT_EQ(restored->GetEffects()[4].state, TEffect::PLAYING);
    // Being the same instance proves that the delay of 300 was reset, not that another instance
    // without a delay was taken.
    EXPECT_EQ(restored->GetEffects()[4].instance.Get(), next);
    EXPECT_EQ(Emitter(restored->GetEffects()[4]).GetStartDelay(), 0);
}

TEST_F(CEffectsComponentTest, ABuiltinEffectBecomesTheOnlyEntryAndAnObjectWithoutANodeGetsOne) {
    // Created directly instead of through MakeObject, so it starts without a scene node.
    CGameObject& bare = *objects.emplace_back(std::make_unique<CGameObject>(174));
    bare.SetPosition({1.0f, 2.0f, 3.0f});
    auto* effects = static_cast<CEffectsComponent*>(CreateComponent(COMPONENT_EFFECTS, &bare, nullptr));
    auto* builtin = new CComponentBuiltinEffect;
    builtin->effect = "torch";
    builtin->node = "flame";
    builtin->flag1 = true;
    // The component turns the builtin record into effects data with a single entry, where flag1
    // becomes autoStart. This happens before the component joins the object, so the entry is ready
    // when Init runs.
    effects->SetConfiguration(builtin, true, nullptr);
    bare.AddComponent(effects);
    ASSERT_NE(effects->GetEffectsData(), nullptr);
    ASSERT_EQ(effects->GetEffectsData()->effects.size(), 1u);
    EXPECT_EQ(effects->GetEffectsData()->effects[0].node, "flame");
    EXPECT_TRUE(effects->GetEffectsData()->effects[0].autoStart);
    EXPECT_GE(level.FindEffectPool("torch"), 0);

    // Init makes the missing node, hangs it under the global root and places it at the object's
    // position.
    bare.Init(nullptr);
    ASSERT_TRUE(bare.GetSceneNode());
    EXPECT_EQ(bare.GetSceneNode()->getParent(), sceneManager.GetGlobalRoot());
    EXPECT_EQ(bare.GetSceneNode()->getPosition(), vantor::core::vector3df(1.0f, 2.0f, 3.0f));
    bare.LoadSceneNode();
    EXPECT_EQ(effects->GetEffects()[0].state, TEffect::PLAYING);
}

} // namespace
