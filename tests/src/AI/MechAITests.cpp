// The walking mech: it sees its target, turns, fires bursts and missile salvos and cools down; it keeps out of
// fights beyond its range, steps around another mech in its way, dies through its dead state, turns its torso
// within its limits and aims its guns; allies follow the player's lock-on; bad data leaves it inert.
#include "AI/CMechAIComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Player/CProjectileComponent.h"
#include "Player/CWeaponComponent.h"
#include "Sound/CSoundManager.h"

#include "SoldierLevelTest.h"
#include "tools/objects/MechTemplates.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// Step length of one simulated frame. Run counts in whole frames, so a limit of 1000 ms gives 31
// frames (elapsed 0, 33, ... 990), or 1023 ms of mech time.
constexpr int kMechFrameMs = 33;

// Knows "s1" to "s4" as ids 1 to 4 and records what plays, stops, pauses and resumes.
class MechSoundRecorder : public CSoundManager {
public:
    // The name must be exactly two characters long: "s3" gives 3, while "s5", "s" or an empty name
    // gives -1.
    int32_t GetSoundId(const std::string& name) const override {
        return name.size() == 2 && name[0] == 's' && name[1] >= '1' && name[1] <= '4' ? name[1] - '0' : -1;
    }
    // Sound 3 marks itself as playing here and nothing in the recorder clears that again, so a
    // test that wants a second launch sound has to reset the flag itself.
    int64_t PlaySound3D(int32_t soundId, const vector3df& /*position*/, int loop, int /*fadeInMs*/) override {
        played.push_back(soundId);
        playing = soundId == 3 ? true : playing;
        // A looped sound gets the fixed emitter 77, so a test can check that the mech hands the
        // same emitter back when it stops the loop. Unlooped sounds get the running count 1, 2, 3
        // and so on.
        return loop == 1 ? 77 : static_cast<int64_t>(played.size());
    }
    void PlaySound3DByName(const std::string& name, const vector3df& /*position*/, int /*loop*/, int /*fade*/) override {
        named.push_back(name);
    }
    bool IsSoundIdPlaying(int32_t soundId) const override { return soundId == 3 && playing; }
    // The emitter is kept with the id because a stop has to match the start it belongs to, not
    // just the sound.
    void StopSound(int32_t soundId, int64_t emitter, int /*fadeMs*/) override { stopped.push_back({soundId, emitter}); }
    void PauseSound(int32_t soundId, int64_t /*emitter*/, int /*fadeMs*/) override { paused.push_back(soundId); }
    void ResumeSound(int32_t soundId, int64_t /*emitter*/, float /*fade*/) override { resumed.push_back(soundId); }

    std::vector<int32_t> played;
    std::vector<std::string> named;
    std::vector<std::pair<int32_t, int64_t>> stopped;
    std::vector<int32_t> paused;
    std::vector<int32_t> resumed;
    bool playing = false;
};

class MechAITest : public tests::SoldierLevelTest {
protected:
    // Leave gaps when adding ids: SetUp also takes the two ids after kStill and after kPodless, so
    // 5221, 5222, 5231 and 5232 are in use as well.
    static constexpr int32_t kGunShot = 5210;
    static constexpr int32_t kMissileShot = 5211;
    static constexpr int32_t kStill = 5220;
    static constexpr int32_t kPodless = 5230;
    static constexpr int32_t kMissiles = 5240;
    static constexpr int32_t kPooledTarget = 5250;

    void SetUp() override {
        SoldierLevelTest::SetUp();
        Level({});
        // A fixed seed makes the random choices the same on every run.
        SetRandomSeed(214);
        CObjectLibraryWriter writer;
        CComponentProjectile shot;
        // Slow enough to be still in flight when a test counts them.
        shot.Speed = 1.0f;
        shot.NearDamage = 1.0f;
        shot.FarDamage = 1.0f;
        shot.Lifetime = 10000;
        writer.AddTemplate(kGunShot).Add(shot, true);
        writer.AddTemplate(kMissileShot).Add(shot, true);
        CComponentHealth targetHealth;
        targetHealth.maxHealth = 100.0f;
        writer.AddTemplate(kPooledTarget).Add(targetHealth, true);
        tools::SMechTemplates mech;
        mech.gunShotTemplate = kGunShot;
        mech.missileShotTemplate = kMissileShot;
        // The copy is made after the shot templates are set, so all the mechs fire the same two
        // kinds of shot and FlyingShots can count them by one id.
        tools::SMechTemplates still = mech;
        still.mechTemplate = kStill;
        still.flashTemplate = kStill + 1;
        still.missileObjectTemplate = kStill + 2;
        still.noChase = true;
        // Copied from the still mech, so it does not chase either; it differs in its ids and in
        // the two states it leaves out.
        tools::SMechTemplates podless = still;
        podless.mechTemplate = kPodless;
        podless.flashTemplate = kPodless + 1;
        podless.missileObjectTemplate = kPodless + 2;
        // With two states left out this mech needs a state tree of its own; under the shared file
        // name the loop below would write one tree over the other.
        podless.stateTreeFile = "podless_states.xml";
        podless.leftOut = {"AI_PodExtensionOpen", "AI_JumpSpecial"};
        for (const tools::SMechTemplates& each : {mech, still, podless}) {
            tools::AddMechTemplates(writer, each);
            for (const auto& [name, bytes] : tools::MechFiles(each)) {
                WriteData(name, bytes);
            }
        }
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
        player->SetPosition({0.0f, 20.0f, 0.0f});
        // The players' team, which the mechs are the enemies of.
        player->SetTeam(1);
    }
    void TearDown() override {
        // The mechs are released before the base fixture starts its own teardown.
        objects.clear();
        SoldierLevelTest::TearDown();
    }

    // A mech of the template at the position facing +y, with a model holding the nodes its data names.
    CMechAIComponent& Mech(int32_t templateId, const vector3df& position) {
        // The fixture's list holds pointers, so a mech reference returned earlier stays valid when
        // a test makes another one.
        objects.emplace_back(library->CreateObject(templateId, nullptr, nullptr));
        CGameObject& object = *objects.back();
        object.AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
        // The named nodes are hung under the root before Init and LoadSceneNode run, so they are
        // in place for any lookup by name made there.
        for (const std::string& name : tools::MechNodeNames()) {
            const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(name.c_str());
            // A name ending in "l" puts the node 2 to the left (-x, as the mech faces +y), any
            // other name 2 to the right, and all stand 4 high. The pitch and convergence checks
            // calculate with these numbers.
            node->setPosition({name.back() == 'l' ? -2.0f : 2.0f, 0.0f, 4.0f});
            object.GetSceneNode()->addChild(node);
        }
        object.SetPosition(position);
        Capsule(object);
        object.Init(nullptr);
        object.SetZone(&zone);
        object.LoadSceneNode();
        object.SetActive(true);
        ai->AddActiveEnemy(&object);
        level.PreUpdate();
        return *static_cast<CMechAIComponent*>(object.GetComponent(CMechAIComponent::kTypeId));
    }
    // Frames of the mech (and the player) until the predicate holds or the time runs out; the states the mech
    // went through, each once when entered.
    template <class Until> std::vector<CMechAIComponent::EMechState> Run(CMechAIComponent& mech, int maxMs, Until until) {
        // The log starts with the state the mech is in on entry, so it is not empty even when no
        // frame runs.
        std::vector<CMechAIComponent::EMechState> log{mech.GetAIState()};
        // The predicate is asked before each frame. It can end the run without a single frame, and
        // a test may use it as a hook to act between frames.
        for (int elapsed = 0; elapsed < maxMs && !until(); elapsed += kMechFrameMs) {
            mech.GetOwner()->PreUpdate();
            mech.GetOwner()->Update(kMechFrameMs);
            global.Update();
            // The state is compared once a frame, so one that is entered and left within the same
            // frame does not show in the log.
            if (mech.GetAIState() != log.back()) {
                log.push_back(mech.GetAIState());
            }
        }
        return log;
    }
    static CStatesSetComponent& StatesOf(const CMechAIComponent& mech) {
        return *static_cast<CStatesSetComponent*>(mech.GetOwner()->GetComponent(COMPONENT_STATE_SET));
    }
    int FlyingShots(int32_t templateId) const {
        const CGameObjectPool* pool = level.FindObjectPool(templateId);
        // A template without a pool counts as 0, so a test can ask about shots that were not fired
        // at all.
        return pool != nullptr ? pool->GetInUseCount() : 0;
    }

    // The test framework builds a new fixture for every test, so the recorded lists start empty
    // each time.
    MechSoundRecorder sound;
};

// Checks for a subsequence: other states may stand in between. For the order {POD_OPEN,
// MISSILE_FIRE} the log {IDLE, POD_OPEN, MISSILE_FIRE} moves next from 0 to 1 to 2, which is a
// match. An order of one state asks whether it was entered, and an empty order matches any log.
bool ContainsInOrder(const std::vector<CMechAIComponent::EMechState>& log, std::vector<CMechAIComponent::EMechState> order) {
    size_t next = 0;
    for (const CMechAIComponent::EMechState state : log) {
        if (next < order.size() && state == order[next]) {
            ++next;
        }
    }
    return next == order.size();
}

TEST_F(MechAITest, ATargetInRangeIsTurnedToFiredAtAndCooledDownFrom) {
    CMechAIComponent& mech = Mech(tools::SMechTemplates{}.mechTemplate, {0.0f, 0.0f, 0.0f});
    ASSERT_FALSE(mech.IsInert());
    EXPECT_EQ(mech.GetAIState(), CMechAIComponent::MECH_IDLE);
    EXPECT_TRUE(ai->IsActiveEnemy(mech.GetOwner()));
    // The player stands to the right, 20 away: beyond the torso's 45 degrees, within the range of 30.
    player->SetPosition({20.0f, 0.0f, 0.0f});
    // Makes the turn happen once. The predicate runs every frame, and without the flag it would
    // set the rotation again for as long as the turn state lasts.
    bool turned = false;
    const auto log = Run(mech, 6000, [&] {
        if (!turned && mech.GetAIState() == CMechAIComponent::MECH_RIGHT_TURN) {
            // The turn clip's root motion turns the body to face the player.
            mech.GetOwner()->SetRotation(0.0f, 0.0f, -90.0f);
            turned = true;
        }
        return mech.GetAIState() == CMechAIComponent::MECH_COOLDOWN;
    });
    EXPECT_TRUE(ContainsInOrder(log, {CMechAIComponent::MECH_IDLE, CMechAIComponent::MECH_RIGHT_TURN,
                               CMechAIComponent::MECH_FIRE, CMechAIComponent::MECH_COOLDOWN}))
        << "states: " << ::testing::PrintToString(log);
    EXPECT_EQ(mech.GetTarget(), player);
    EXPECT_EQ(FlyingShots(kGunShot), 2) << "one shot per side in the burst";
    EXPECT_EQ(FlyingShots(kMissileShot), 0);
    EXPECT_EQ(sound.played.front(), 1) << "the fire loop starts with the burst";
    // The emitter 77 shows that the mech kept what the loop's start returned and passed it on to
    // the stop.
    EXPECT_EQ(sound.stopped, (std::vector<std::pair<int32_t, int64_t>>{{1, 77}})) << "and stops with it";
    EXPECT_EQ(sound.played.back(), 2) << "followed by the end sound";
    for (int side : {0, 1}) {
        for (const auto& flash : mech.GetGunObjects(side)) {
            EXPECT_FALSE(flash->IsVisible()) << "the flashes go with the burst";
        }
    }
}

TEST_F(MechAITest, ATargetBeyondRangeIsNotAttackedWhenTheMechFiresOnlyInRange) {
    CMechAIComponent& mech = Mech(kStill, {0.0f, 0.0f, 0.0f});
    // 40 away against a firing range of 30. This mech does not chase, so the distance stays too
    // great for the whole run.
    player->SetPosition({0.0f, 40.0f, 0.0f});
    const auto log = Run(mech, 3000, [] { return false; });
    // The player is still taken as the target: the range limits the firing, not the noticing.
    EXPECT_EQ(mech.GetTarget(), player);
    EXPECT_FALSE(ContainsInOrder(log, {CMechAIComponent::MECH_FIRE}));
    EXPECT_FALSE(ContainsInOrder(log, {CMechAIComponent::MECH_MISSILE_FIRE}));
    EXPECT_EQ(mech.GetAIState(), CMechAIComponent::MECH_IDLE);
    EXPECT_EQ(FlyingShots(kGunShot), 0);
}

TEST_F(MechAITest, MissilesFlyBeyondTheirMinimumRangeAfterThePodOpens) {
    struct SCase {
        int32_t mech;
        float distance;
        std::vector<CMechAIComponent::EMechState> order;
        int gunShots;
        int missiles;
    };
    const SCase cases[] = {
        {kStill, 20.0f, {CMechAIComponent::MECH_POD_OPEN, CMechAIComponent::MECH_MISSILE_FIRE}, 0, 2},
        {kPodless, 20.0f, {CMechAIComponent::MECH_MISSILE_FIRE}, 0, 2},
        // Nearer than the missiles' minimum range: machine guns only.
        {kStill, 5.0f, {CMechAIComponent::MECH_FIRE}, 2, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mech);
        // Cleared for each case, as launch sound 3 would otherwise still count as playing from the
        // case before and the next salvo would stay silent.
        sound.playing = false;
        CMechAIComponent& mech = Mech(c.mech, {0.0f, 0.0f, 0.0f});
        // With the chance raised to 100 the choice of missiles does not hang on a random draw, so
        // in the near case it is the distance alone that rules them out.
        const_cast<CComponentMechAI*>(mech.GetMechData())->missileChance = 100.0f;
        player->SetPosition({0.0f, c.distance, 0.0f});
        const auto log = Run(mech, 4000, [&] { return mech.GetAIState() == CMechAIComponent::MECH_COOLDOWN; });
        EXPECT_TRUE(ContainsInOrder(log, c.order)) << ::testing::PrintToString(log);
        EXPECT_EQ(FlyingShots(kGunShot), c.gunShots);
        EXPECT_EQ(FlyingShots(kMissileShot), c.missiles);
        if (c.mech == kPodless) {
            // The states its set lacks are never entered.
            EXPECT_FALSE(ContainsInOrder(log, {CMechAIComponent::MECH_POD_OPEN}));
            // A state missing from the mech's set has no row, which is reported as -1; the jump
            // command below must then leave the state as it was.
            EXPECT_EQ(mech.GetStateRow(CMechAIComponent::MECH_JUMP_SPECIAL), -1);
            const CMechAIComponent::EMechState before = mech.GetAIState();
            Command(*mech.GetOwner(), "jump");
            EXPECT_EQ(mech.GetAIState(), before);
        }
        // The pools belong to the level and outlast the case. Without the release the second case
        // would count 4 missiles, its own 2 and the 2 from the first.
        for (int32_t templateId : {kGunShot, kMissileShot}) {
            if (CGameObjectPool* pool = level.FindObjectPool(templateId)) {
                pool->ReleaseAll();
            }
        }
        // The mechs stay in the fixture's list until teardown, and each case puts its own at the
        // same spot, so the finished one is switched off.
        mech.GetOwner()->SetActive(false);
    }
    // Counts over all the cases: two salvos of two missiles make four launches but two sounds.
    EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), 3), 2)
        << "one launch sound a salvo: the second missile follows within 200 ms while it plays";
}

TEST_F(MechAITest, AMechInTheWayIsSteppedAroundOnceThenTheMechDecidesAgain) {
    const int32_t chaser = tools::SMechTemplates{}.mechTemplate;
    CMechAIComponent& walker = Mech(chaser, {0.0f, 0.0f, 0.0f});
    CMechAIComponent& blocker = Mech(chaser, {0.0f, 1.2f, 0.0f});
    // With its AI switched off the blocker makes no moves of its own and stays 1.2 ahead.
    blocker.SetEnabled(false);
    CGameObject& owner = *walker.GetOwner();
    // The awareness component is switched off so that its updates cannot change the target the
    // test sets by hand.
    owner.GetComponent(COMPONENT_AWARENESS)->SetEnabled(false);
    // The target lies out of range ahead: the mech walks, one step toward the other mech of its template.
    player->SetPosition({0.0f, 35.0f, 0.0f});
    tests::AIWorldTest::Awareness(owner).BecomeAware(player);
    const auto stepAhead = [&] {
        walker.SetAIState(CMechAIComponent::MECH_WALK, 0);
        // A failed ASSERT leaves just the lambda, which must return void for that; the test body
        // goes on after it.
        ASSERT_EQ(walker.GetAIState(), CMechAIComponent::MECH_WALK);
        // PreUpdate has to come before the move. The step of 0.5 then falls inside the frame, and
        // the AI's Update can take it back to where the frame began.
        owner.PreUpdate();
        owner.SetPosition({0.0f, 0.5f, 0.0f});
    };
    stepAhead();
    CGameObject* found = nullptr;
    // Asked directly first, so a failure further down can be told apart from a blocker that was
    // not found at all.
    EXPECT_FALSE(walker.IsPathFree(owner.GetPosition(), &found));
    EXPECT_EQ(found, blocker.GetOwner());
    // Updates the AI component alone, not its owner, so no other component moves the mech before
    // its position is checked.
    walker.Update(kMechFrameMs);
    EXPECT_EQ(owner.GetPosition(), vector3df(0.0f, 0.0f, 0.0f)) << "put back where it stood";
    EXPECT_EQ(walker.GetAIState(), CMechAIComponent::MECH_START_WALK);
    EXPECT_TRUE(walker.IsSidestepping());
    vector3df end;
    ASSERT_TRUE(static_cast<GroundNavigationComponent*>(owner.GetComponent(COMPONENT_GROUND_NAVIGATION))->GetPathEnd(end));
    // The absolute value accepts a step to either side. Three radii giving 1.5 means a radius of
    // 0.5.
    EXPECT_NEAR(std::fabs(end.X), 1.5f, 0.3f) << "three radii to the side of the blocker";

    // Blocked again while stepping aside: the mech decides afresh (a walk toward its target).
    stepAhead();
    walker.Update(kMechFrameMs);
    // Both outcomes end in MECH_START_WALK, so this flag is what tells a fresh decision from
    // another sidestep.
    EXPECT_FALSE(walker.IsSidestepping());
    EXPECT_EQ(walker.GetAIState(), CMechAIComponent::MECH_START_WALK);
}

TEST_F(MechAITest, DeathPlaysTheDeadStateAndItsEndIsFinal) {
    CMechAIComponent& mech = Mech(kStill, {0.0f, 0.0f, 0.0f});
    CGameObject& owner = *mech.GetOwner();
    auto* health = static_cast<CHealthComponent*>(owner.GetComponent(COMPONENT_HEALTH));
    TDamageInfo damage;
    damage.amount = 1000.0f;
    health->TakeDamage(&damage, false, false);
    // No frame has run since the damage: the dead state, the removal from the active enemies, the
    // sound and the change of model all have to happen inside TakeDamage.
    EXPECT_EQ(mech.GetAIState(), CMechAIComponent::MECH_DEAD);
    EXPECT_FALSE(ai->IsActiveEnemy(&owner));
    EXPECT_EQ(sound.named, std::vector<std::string>{"sfx_npc_mech_explodes_exterior"});
    // Death swaps the model by visibility: the "dummy_death" node appears and the "dummy_mech"
    // node goes.
    EXPECT_TRUE(owner.GetSceneNode()->getSceneNodeFromName("dummy_death")->isVisible());
    EXPECT_FALSE(owner.GetSceneNode()->getSceneNodeFromName("dummy_mech")->isVisible());
    // Runs the full time, to show that the mech does not drop back into another state after dying.
    Run(mech, 1000, [] { return false; });
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(mech.GetAIState(), CMechAIComponent::MECH_DEAD);
}

TEST_F(MechAITest, TheTorsoTurnsWithinItsLimitsAndTheGunsAim) {
    CMechAIComponent& mech = Mech(kStill, {0.0f, 0.0f, 0.0f});
    CGameObject& owner = *mech.GetOwner();
    owner.GetComponent(COMPONENT_AWARENESS)->SetEnabled(false);
    // Root motion in a turn adds its rotation about z, in degrees.
    mech.SetAIState(CMechAIComponent::MECH_LEFT_TURN, 0);
    mech.SetTorsoYaw(350.0f);
    SRootMotionInfo motion{};
    // A quaternion holds half the angle: a turn of 10 degrees needs the sine and cosine of 5
    // degrees, here in radians.
    const float half = 10.0f * 0.5f * 0.017453292f;
    motion.rotation = vantor::core::quaternion(0.0f, 0.0f, std::sin(half), std::cos(half));
    mech.OnMessage(CAnimationComponent::kMessageRootMotion, &motion);
    EXPECT_NEAR(mech.GetTorsoYaw(), 0.0f, 1e-3f) << "350 and 10 make a full turn";
    mech.OnMessage(CAnimationComponent::kMessageRootMotion, &motion);
    EXPECT_NEAR(mech.GetTorsoYaw(), 10.0f, 1e-3f);

    struct SCase {
        vector3df target;
        float startYaw;
        int ms;
        float yaw;
    };
    // Yaw grows to the left and is kept within 0 to 360, so the right limit of 45 degrees reads
    // 315. In the cases of 1000 ms the speed would allow 90 degrees, so it is the limit that stops
    // the torso. In the last case 350 plus 9 gives 359, the short way round to 0.
    const SCase cases[] = {
        {{-10.0f, 10.0f, 0.0f}, 0.0f, 100, 9.0f},    // 45 to the left at 90 a second: one step of 9
        {{-10.0f, 0.0f, 0.0f}, 40.0f, 1000, 45.0f},  // past the left limit: held at it
        {{10.0f, 0.0f, 0.0f}, 0.0f, 1000, 315.0f},   // past the right limit: held at it
        {{0.0f, 10.0f, 0.0f}, 350.0f, 100, 359.0f},  // 350 to 0 goes up through 360
    };
    CAwarenessComponent& awareness = tests::AIWorldTest::Awareness(owner);
    for (const SCase& c : cases) {
        player->SetPosition(c.target);
        awareness.BecomeAware(player);
        mech.SetTorsoYaw(c.startYaw);
        mech.UpdateTorsoYaw(c.ms);
        EXPECT_NEAR(mech.GetTorsoYaw(), c.yaw, 1e-3f) << c.target.X << "," << c.target.Y;
    }

    // Pitch: 0 for a level aim point, the angle of height over distance otherwise.
    player->SetPosition({0.0f, 20.0f, 0.0f});
    awareness.BecomeAware(player);
    const float reference = 4.0f; // the gun's reference node stands 4 above the mech
    mech.SetFireTimer(600); // past the sweep: 0.8 of the player's height above its base
    // No time passes in this call, so the pitch is expected to take its full value at once instead
    // of approaching it at some speed.
    mech.UpdateGunPitch(0);
    const float aimHeight = 0.8f * player->GetCollisionHeight();
    // The sideways distance from the gun node at x = 2 to the player at x = 0. With 20 ahead the
    // flat distance is the root of 4 + 400, about 20.1.
    const float dx = 0.0f - 2.0f;
    const float expected = -std::atan2(std::fabs(aimHeight - reference), std::sqrt(dx * dx + 400.0f)) * 57.29578f;
    // The pitch is negative when the aim point lies above the guns and positive when it lies
    // below.
    EXPECT_NEAR(mech.GetGunPitch(), aimHeight > reference ? expected : -expected, 1e-3f);
    // Raises the player by just what is missing: his base at reference - aimHeight plus aimHeight
    // gives 4, the height of the guns.
    player->SetPosition({0.0f, 20.0f, reference - aimHeight});
    mech.UpdateGunPitch(0);
    EXPECT_NEAR(mech.GetGunPitch(), 0.0f, 1e-3f) << "a level target";

    // Convergence: the gun 2 to the side of a target 5 ahead converges by at most 10 degrees a second up to 15.
    player->SetPosition({0.0f, 5.0f, 0.0f});
    float angle = 0.0f;
    float last = 0.0f;
    // The caller keeps the angle and each call moves it on. 100 ms at 10 degrees a second allows 1
    // degree a step, so 15 steps reach the limit and the rest show that it holds.
    for (int i = 0; i < 100; ++i) {
        mech.UpdateConvergence({2.0f, 0.0f, 4.0f}, angle, 100);
        EXPECT_LE(angle - last, 1.0f + 1e-4f);
        last = angle;
    }
    EXPECT_NEAR(angle, 15.0f, 1e-4f) << "atan(2/5) is 21.8 degrees: held at 15";
}

TEST_F(MechAITest, ATargetGoingBackToItsPoolWhileTheMechTurnsIsDropped) {
    CMechAIComponent& mech = Mech(kStill, {0.0f, 0.0f, 0.0f});
    CGameObject& owner = *mech.GetOwner();
    owner.GetComponent(COMPONENT_AWARENESS)->SetEnabled(false);
    CGameObject* target = level.AcquireObject(kPooledTarget);
    ASSERT_NE(target, nullptr);
    target->SetPosition({-20.0f, 0.0f, 0.0f});
    target->SetTeam(1);
    tests::AIWorldTest::Awareness(owner).BecomeAware(target);
    mech.SetTarget(target);
    mech.SetAIState(CMechAIComponent::MECH_LEFT_TURN, 0);
    // Four frames are 132 ms, about 12 degrees at 90 a second. The torso is then still well short
    // of its 45 degree limit, so a yaw that stands still later on shows that the target is gone,
    // not that the limit was reached.
    Run(mech, 4 * kMechFrameMs, [] { return false; });
    ASSERT_EQ(mech.GetAIState(), CMechAIComponent::MECH_LEFT_TURN);
    EXPECT_GT(mech.GetTorsoYaw(), 0.0f) << "the torso follows the target while the body turns";
    target->ReturnToPool();
    // Read after the target has gone back, so any later change could come only from the frames
    // that follow.
    const float yaw = mech.GetTorsoYaw();
    Run(mech, 20 * kMechFrameMs, [] { return false; });
    EXPECT_EQ(mech.GetTarget(), nullptr);
    EXPECT_EQ(mech.GetPendingTarget(), nullptr);
    // Compared exactly, without a tolerance, because the yaw must not be touched at all.
    EXPECT_EQ(mech.GetTorsoYaw(), yaw) << "nothing left to turn toward";
}

TEST_F(MechAITest, TheMachineGunsCycleTheirNodesAndTheLockOnGivesAlliesTheirTarget) {
    CMechAIComponent& mech = Mech(kStill, {0.0f, 0.0f, 0.0f});
    CGameObject& owner = *mech.GetOwner();
    owner.GetComponent(COMPONENT_AWARENESS)->SetEnabled(false);
    tests::AIWorldTest::Awareness(owner).BecomeAware(player);
    // The shots are fired by direct calls with no frames in between, so the count is one shot a
    // call and nothing has hidden the flash again by the time it is checked.
    for (int i = 0; i < 3; ++i) {
        mech.FireMachineGun(CMechAIComponent::kSide1);
    }
    EXPECT_EQ(mech.GetNextGunIndex(CMechAIComponent::kSide1), 0) << "one node a side: back to it";
    EXPECT_EQ(FlyingShots(kGunShot), 3);
    EXPECT_TRUE(mech.GetGunObjects(CMechAIComponent::kSide1)[0]->IsVisible());

    // An allied mech follows the player's lock-on, and drops it when the lock is cleared.
    owner.SetTeam(1);
    CGameObject& enemy = MakeObject(99);
    enemy.SetTargetClass(3);
    Healthy(enemy);
    CWeaponComponent::SetAlliesTarget(&enemy);
    // No frame runs between the lock-on and this check: the target has to reach the ally within
    // the call itself, and so does its clearing below.
    EXPECT_EQ(mech.GetPendingTarget(), &enemy);
    CWeaponComponent::SetAlliesTarget(nullptr);
    EXPECT_EQ(mech.GetPendingTarget(), nullptr);
}

TEST_F(MechAITest, BadDataLeavesTheMechInertOrIsRefused) {
    // A record cut short is refused by its reader.
    const CComponentMechAI record = tools::MechRecord(tools::SMechTemplates{});
    CDataStream writer(64);
    record.Write(writer);
    std::string bytes(writer.GetData(), static_cast<size_t>(writer.GetSize()));
    // Half of a record that was just written is certain to end too early, whatever the record's
    // size.
    CDataStream cut(bytes.data(), static_cast<int>(bytes.size() / 2), false);
    CComponentMechAI read;
    read.Read(cut);
    EXPECT_TRUE(cut.HasOverrun());

    // A mech without state rows or without its configuration stays inert.
    for (const bool withRows : {false, true}) {
        CGameObject& object = MakeObject(7);
        CComponentMechAI& data = Keep(tools::MechRecord(tools::SMechTemplates{}));
        // Each pass lacks exactly one thing: the first has a configuration but no state rows, the
        // second has the row "AI_Idle" but no configuration.
        AddComponent(object, COMPONENT_STATE_SET, &Keep(withRows ? States({"AI_Idle"}) : CComponentStateSet{}));
        Healthy(object);
        AddComponent(object, COMPONENT_AWARENESS, nullptr);
        AddComponent(object, COMPONENT_GROUND_NAVIGATION, &Keep(tools::SoldierNavigation()));
        auto* mech = AddComponent<CMechAIComponent>(object, CMechAIComponent::kTypeId, &data);
        if (!withRows) {
            mech->SetConfiguration(new CComponentMechAI_Config, true, nullptr);
        }
        object.Init(nullptr);
        EXPECT_TRUE(mech->IsInert()) << (withRows ? "no configuration" : "no state rows");
        // Activation, a frame and a state's end message must all pass over an inert mech. Nothing
        // is checked after them; the test fails here only if one of them crashes.
        object.SetActive(true);
        object.Update(kMechFrameMs);
        CStatesSetComponent::SStateEnd end{0};
        mech->OnMessage(CStatesSetComponent::kMessageStateEnd, &end);
    }
}

} // namespace
