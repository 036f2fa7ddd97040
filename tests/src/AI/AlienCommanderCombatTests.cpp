// The alien commander in a fight: the cloak's fade and what breaks it, the weighted attack choice with the throw
// and the fire trail, the grab that holds the player until the commander dies, the jump between jump points, and
// the objects it holds by handle going away under it.
#include "AI/CAlienCommanderAIComponent.h"

#include "AI/CloakBlend.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "GameThread/GameThreadState.h"
#include "Math/GameRandom.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/MaterialParameters.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CPlayerCaughtComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/CommanderTestWorld.h"
#include "tests/src/Player/WeaponManagerTestWorld.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using vantor::core::vector3df;

namespace tests {
namespace {

using Commander = CAlienCommanderAIComponent;

class AlienCommanderCombatTest : public CommanderTest {
protected:
    using PlayerWeapons = WeaponManagerWorldTest;
    static constexpr int32_t kRifle = 1001;

    void TearDown() override {
        SetSceneManager(nullptr);
        CommanderTest::TearDown();
    }
    // The player's weapons: a rifle he starts with and the melee block weapon.
    void AddTemplates(CObjectLibraryWriter& writer) override {
        WriteData(PlayerWeapons::kClipFile, PlayerWeapons::ClipFileBytes());
        PlayerWeapons::AddWeaponTemplates(
            writer,
            {{kRifle, PlayerWeapons::Weapon("rifle")},
             {CPlayerCaughtComponent::kBlockWeaponId, PlayerWeapons::Weapon("block")}},
            PlayerWeapons::Data({PlayerWeapons::Record(kRifle, true, true),
                                 PlayerWeapons::Record(CPlayerCaughtComponent::kBlockWeaponId, true)},
                                2));
    }
    // The "BlendFactor" of the record's blend material.
    static float BlendOf(const Commander& commander) {
        const vantor::video::CMaterial& material = *commander.GetInvisibleNodes().at(0).blendMaterials.at(0);
        float value = NAN;
        material.getParameterFloat(FindMaterialParameter(material, kCloakBlendParameter), 0, value);
        return value;
    }
    enum class ELook { Own, Blend, Distortion };
    static ELook LookOf(const Commander& commander) {
        const Commander::TInvisibleNode& body = commander.GetInvisibleNodes().at(0);
        const auto material = body.mesh->getMaterial(0);
        if (material == body.meshMaterials[0]) {
            return ELook::Own;
        }
        return material == body.blendMaterials[0] ? ELook::Blend : ELook::Distortion;
    }
    // Only the given attack weight is set.
    static void OnlyAttack(Commander& commander, int throwWeight, int repel, int sweep, int trail) {
        DataOf(commander).throwWeight = throwWeight;
        DataOf(commander).repelWeight = repel;
        DataOf(commander).repelSweepWeight = sweep;
        DataOf(commander).fireTrailWeight = trail;
    }
    // A throwable of the director at the point, with a throw motion no one holds.
    CGameObject& Throwable(const vector3df& at) {
        CGameObject& object = MakeObject(90);
        AddComponent<CThrowMotionComponent>(object, CThrowMotionComponent::kTypeId, nullptr);
        object.SetPosition(at);
        object.SetZone(&zone);
        object.SetActive(true);
        ai->RegisterObject(&object);
        return object;
    }
    // The player gets his walking component with his weapons, the caught component the commander's grab
    // switches on, and the game camera of the scene, looking through a view of his own.
    void MakePlayerCatchable() {
        walker = new PlayerComponent(player);
        walker->SetData(&playerRecord);
        player->AddComponent(walker);
        walker->SetWeaponManager(PlayerWeapons::RunningManager(player));
        caught = new CPlayerCaughtComponent(player);
        player->AddComponent(caught);
        caught->Init();
        SetSceneManager(&scene);
        camera.FollowNode(playerView, false, false);
        caught->SetCamera(&camera);
    }
    // The block weapon's object and what its main layer plays.
    CGameObject& BlockWeapon() const {
        CWeaponManager& weapons = *walker->GetWeaponManager();
        const int index = weapons.FindWeapon(CPlayerCaughtComponent::kBlockWeaponId);
        return *weapons.GetInventory().at(static_cast<size_t>(index)).object;
    }
    std::string BlockWeaponState() const {
        const auto* states = static_cast<CStatesSetComponent*>(BlockWeapon().GetComponent(COMPONENT_STATE_SET));
        const CContainerState* state = states->GetCurrentStateData(0);
        return state != nullptr ? std::string(state->name.c_str()) : std::string();
    }
    int32_t BlockWeaponClipTime() const {
        return static_cast<CAnimationComponent*>(BlockWeapon().GetComponent(COMPONENT_ANIMATED))->GetTime(0);
    }
    // One frame of a hold in a level's order: the scene's transforms as the last frame left them, the
    // commander, the player, then the game camera.
    void HoldFrame(Commander& commander) {
        commander.GetOwner()->GetSceneNode()->updateAbsolutePositionTree(true);
        Frames(commander, 1);
        player->Update(33);
        camera.Update(33);
        camera.UpdateShake(33);
        camera.UpdateWobble(33);
    }

    PlayerComponent* walker = nullptr;
    CPlayerCaughtComponent* caught = nullptr;
    CComponentPlayerComponent playerRecord;
    vantor::scene::CSceneManager scene{nullptr, nullptr, nullptr};
    vantor::Ptr<vantor::scene::ICameraSceneNode> playerView{new vantor::scene::CCameraSceneNode(0, {}, {0, 1, 0})};
    CGameCamera camera;
};

// Fade time 1000 ms in 33 ms frames: fading out runs "BlendFactor" from 0.3 to -0.3 and ends on the distortion;
// fading in runs it back from -0.3; a decloak half way through a fade reverses from the blend it had reached.
TEST_F(AlienCommanderCombatTest, TheCloakFadesThroughTheBlendAndReversesWhereItStands) {
    Commander& commander = MakeCommander({});
    ASSERT_EQ(DataOf(commander).fadeTimeMs, 1000);
    enum class EAct { None, Cloak, Decloak };
    struct SStep {
        EAct act;
        int frames;
        int32_t cloak;
        float blend;
        ELook look;
        bool targetable;
    };
    const SStep steps[] = {
        {EAct::Cloak, 0, Commander::CLOAK_FADING_OUT, 0.3f, ELook::Blend, false},
        {EAct::None, 15, Commander::CLOAK_FADING_OUT, 0.6f * 0.505f - 0.3f, ELook::Blend, false},
        {EAct::None, 15, Commander::CLOAK_FADING_OUT, 0.6f * 0.01f - 0.3f, ELook::Blend, false},
        {EAct::None, 1, Commander::CLOAK_INVISIBLE, 0.6f * 0.01f - 0.3f, ELook::Distortion, false},
        {EAct::None, 30, Commander::CLOAK_INVISIBLE, 0.6f * 0.01f - 0.3f, ELook::Distortion, false},
        {EAct::Decloak, 0, Commander::CLOAK_FADING_IN, -0.3f, ELook::Blend, true},
        {EAct::None, 30, Commander::CLOAK_FADING_IN, 0.6f * 0.99f - 0.3f, ELook::Blend, true},
        {EAct::None, 1, Commander::CLOAK_VISIBLE, 0.6f * 0.99f - 0.3f, ELook::Own, true},
        // Out again for 330 ms (670 left), then back: the blend goes on from the same value.
        {EAct::Cloak, 10, Commander::CLOAK_FADING_OUT, 0.6f * 0.67f - 0.3f, ELook::Blend, false},
        {EAct::Decloak, 0, Commander::CLOAK_FADING_IN, 0.6f * 0.67f - 0.3f, ELook::Blend, true},
        {EAct::None, 9, Commander::CLOAK_FADING_IN, 0.6f * 0.967f - 0.3f, ELook::Blend, true},
        {EAct::None, 1, Commander::CLOAK_VISIBLE, 0.6f * 0.967f - 0.3f, ELook::Own, true},
    };
    int index = 0;
    for (const SStep& step : steps) {
        if (step.act == EAct::Cloak) {
            commander.StartCloak();
        } else if (step.act == EAct::Decloak) {
            commander.StartDecloak();
        }
        Frames(commander, step.frames);
        EXPECT_EQ(commander.GetCloakState(), step.cloak) << "step " << index;
        EXPECT_NEAR(BlendOf(commander), step.blend, 1e-4f) << "step " << index;
        EXPECT_EQ(LookOf(commander), step.look) << "step " << index;
        EXPECT_EQ(commander.GetOwner()->IsTargetableActive(), step.targetable) << "step " << index;
        ++index;
    }
}

// Invisible, damage past the break threshold (10 % of 1000) brings it back with a cool-down that keeps it from
// cloaking again; damage below it does not.
TEST_F(AlienCommanderCombatTest, DamagePastTheBreakThresholdFadesItIn) {
    Commander& commander = MakeCommander({});
    commander.StartCloak();
    Frames(commander, 31);
    ASSERT_EQ(commander.GetCloakState(), Commander::CLOAK_INVISIBLE);
    for (const float amount : {60.0f, 60.0f}) {
        TDamageInfo damage;
        damage.amount = amount;
        commander.GetOwner()->ApplyDamage(&damage, false, false);
        Frames(commander, 1);
    }
    EXPECT_EQ(commander.GetCloakState(), Commander::CLOAK_FADING_IN) << "60 held, 120 broke it";
    EXPECT_EQ(commander.GetCloakCooldown(), DataOf(commander).maxInvisibleMs);
    commander.StartCloak();
    EXPECT_EQ(commander.GetCloakState(), Commander::CLOAK_FADING_IN) << "cooling down";
}

// Destroyed while cloaked and holding the player, the commander gives the meshes their materials back and the
// player his controls.
TEST_F(AlienCommanderCombatTest, DestroyedCloakedAndHoldingItRestoresTheMaterialsAndThePlayer) {
    MakePlayerCatchable();
    Commander& commander = MakeCommander({});
    const vantor::Ptr<vantor::scene::IMesh> mesh = commander.GetInvisibleNodes().at(0).mesh;
    commander.StartCloak();
    Frames(commander, 31);
    ASSERT_EQ(mesh->getMaterial(1), commander.GetInvisibleNodes()[0].distortionMaterials[1]);
    Play(commander, Commander::ST_START_MELEE);
    Event(commander, Commander::EVENT_GRAB);
    ASSERT_EQ(commander.GetGrabbedPlayer(), player);
    objects.pop_back();
    EXPECT_EQ(mesh->getMaterial(0), meshMaterials[0]);
    EXPECT_EQ(mesh->getMaterial(1), meshMaterials[1]);
    EXPECT_FALSE(caught->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
}

// Seeded draws: the only weight on the throw always throws; without a throwable the choice falls to the next
// option; a fire trail whose spawn template is -1 is never chosen, whatever its weight.
TEST_F(AlienCommanderCombatTest, TheAttackChoiceFollowsItsWeightsAndSkipsWhatCannotStart) {
    struct SCase {
        const char* name;
        std::array<int, 4> weights; // throw, repel, sweep, trail
        bool throwable;
        int32_t spawnTemplate;
        const char* playing;
    };
    const SCase cases[] = {
        {"throw only", {1, 0, 0, 0}, true, kSpawn, "ThrowStart"},
        {"no throwable", {5, 1, 0, 0}, false, kSpawn, "Repel"},
        {"trail without template", {0, 0, 0, 1}, true, -1, "Idle"},
        {"trail without template, sweep", {0, 0, 1, 9}, true, -1, "RepelSweep"},
        {"trail", {0, 0, 0, 1}, true, kSpawn, "StartFireTrail"},
    };
    for (const SCase& test : cases) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SetRandomSeed(seed);
            Commander& commander = MakeCommander({});
            OnlyAttack(commander, test.weights[0], test.weights[1], test.weights[2], test.weights[3]);
            DataOf(commander).spawnTemplateId = test.spawnTemplate;
            if (test.throwable) {
                Throwable({1.0f, 3.0f, 0.0f});
            }
            See(commander);
            const bool started = commander.ChooseAttack();
            EXPECT_EQ(started, std::string(test.playing) != "Idle") << test.name << " seed " << seed;
            EXPECT_EQ(Playing(commander), test.playing) << test.name << " seed " << seed;
            if (std::string(test.playing) == "ThrowStart") {
                EXPECT_NE(commander.GetThrownObject(), nullptr);
            }
            ai->ClearMeleeAttacker(commander.GetOwner());
            ai->RemoveAttacker(commander.GetOwner());
            objects.clear();
            player->SetPosition({0.0f, 10.0f, 0.0f});
        }
    }
}

// The trail hangs under the hand on the ground the commander stands on (z up), and follows the hand.
TEST_F(AlienCommanderCombatTest, TheFireTrailLiesOnTheGroundUnderTheHand) {
    Commander& commander = MakeCommander({3.0f, -2.0f, 0.0f});
    Play(commander, Commander::ST_START_FIRE_TRAIL);
    Event(commander, Commander::EVENT_SPAWN);
    ASSERT_NE(commander.GetSpawnedObject(), nullptr);
    EXPECT_EQ(commander.GetSpawnCount(), 1);
    Event(commander, Commander::EVENT_FIRE_TRAIL_ON);
    const CGameObject* trail = commander.GetFireTrailObject();
    ASSERT_NE(trail, nullptr);
    const vector3df hand = commander.GetHandNode()->getAbsolutePosition();
    ASSERT_GT(hand.Z, 1.0f);
    const vector3df placed = trail->GetPosition();
    EXPECT_NEAR(placed.X, hand.X, 1e-4f);
    EXPECT_NEAR(placed.Y, hand.Y, 1e-4f);
    EXPECT_NEAR(placed.Z, 0.0f, 1e-4f) << "on the ground, not beside the commander";
    Play(commander, Commander::ST_IDLE_FIRE_TRAIL);
    Event(commander, Commander::EVENT_FIRE_TRAIL_OFF);
    EXPECT_EQ(commander.GetFireTrailObject(), nullptr);
    EXPECT_EQ(level.FindObjectPool(Commander::kFireTrailTemplate)->GetInUseCount(), 0);
}

// Held, the player stands where the commander's camera node puts his eye, so the model's node sets the hold
// distance: that far ahead of the commander, frame after frame and after the commander turns; the game camera
// looks through the node.
TEST_F(AlienCommanderCombatTest, TheHeldPlayerStaysAtTheHoldDistance) {
    MakePlayerCatchable();
    const vector3df at(3.0f, -4.0f, 0.0f);
    Commander& commander = MakeCommander(at);
    CGameObject& owner = *commander.GetOwner();
    player->SetPosition(at + vector3df(0.5f, 1.0f, 0.0f));
    See(commander, true);
    commander.StartMeleeGrab();
    Event(commander, Commander::EVENT_GRAB);
    ASSERT_EQ(commander.GetGrabbedPlayer(), player);
    EXPECT_EQ(scene.getActiveCamera().get(), commander.GetCameraNode().get());
    Play(commander, Commander::ST_ATTACK_MELEE);
    // Facing +y, then turned to face +x.
    for (const vector3df& facing : {vector3df(0.0f, 1.0f, 0.0f), vector3df(1.0f, 0.0f, 0.0f)}) {
        NavigationOf(commander).FacePoint(owner.GetPosition() + facing * 10.0f, true, false);
        for (int frame = 0; frame < 3; ++frame) {
            HoldFrame(commander);
            const vector3df offset = player->GetPosition() - owner.GetPosition();
            EXPECT_NEAR(offset.X, facing.X * kCameraAhead, 1e-3f) << frame;
            EXPECT_NEAR(offset.Y, facing.Y * kCameraAhead, 1e-3f) << frame;
            const vector3df eye = commander.GetCameraNode()->getAbsolutePosition();
            EXPECT_NEAR(player->GetPosition().Z, eye.Z - player->GetCollisionHeight(), 1e-3f) << frame;
        }
    }
    EXPECT_EQ(commander.GetGrabbedPlayer(), player);
    EXPECT_FALSE(walker->IsEnabled());
}

// The grab hands the player's controls to the caught component and his view to the commander's camera node; a
// resisted hold asks for the block and plays "MeleeBlocked"; the commander's death in the hold lets him go.
TEST_F(AlienCommanderCombatTest, TheGrabHoldsThePlayerUntilTheCommanderDies) {
    MakePlayerCatchable();
    Commander& commander = MakeCommander({});
    player->SetPosition({0.0f, 1.5f, 0.0f});
    See(commander, true);
    commander.StartMeleeGrab();
    EXPECT_EQ(Playing(commander), "StartMelee");
    EXPECT_TRUE(ai->IsMeleeAttacker(commander.GetOwner()));
    Event(commander, Commander::EVENT_GRAB);
    ASSERT_EQ(commander.GetGrabbedPlayer(), player);
    EXPECT_FALSE(walker->IsEnabled());
    EXPECT_TRUE(caught->IsEnabled());
    EXPECT_EQ(caught->GetCaughtCameraNode(), commander.GetCameraNode());

    Play(commander, Commander::ST_ATTACK_MELEE);
    const float health = player->GetHealth();
    Event(commander, Commander::EVENT_HOLD_DAMAGE);
    EXPECT_FLOAT_EQ(player->GetHealth(), health - static_cast<float>(DataOf(commander).holdDamage));
    // Not resisted: no block.
    Event(commander, Commander::EVENT_BLOCK_REQUEST);
    EXPECT_FALSE(commander.HasBlockRequest());
    caught->firePressed = true;
    caught->Update(33);
    Frames(commander, 1);
    EXPECT_TRUE(commander.IsPlayerResisted());
    Event(commander, Commander::EVENT_BLOCK_SIGNAL);
    EXPECT_EQ(walker->GetWeaponManager()->GetCurrentWeaponId(), CPlayerCaughtComponent::kBlockWeaponId);
    EXPECT_EQ(BlockWeaponState(), "Block");
    EXPECT_EQ(BlockWeaponClipTime(), 300) << "the block starts 300 ms into its clip";
    Event(commander, Commander::EVENT_BLOCK_REQUEST);
    EXPECT_TRUE(commander.HasBlockRequest());
    Frames(commander, 1);
    EXPECT_EQ(Playing(commander), "MeleeBlocked");

    Play(commander, Commander::ST_HOLD_MC);
    TDamageInfo lethal;
    lethal.amount = 5000.0f;
    commander.GetOwner()->ApplyDamage(&lethal, false, false);
    EXPECT_EQ(Playing(commander), "MeleeDeath");
    EXPECT_EQ(commander.GetGrabbedPlayer(), nullptr);
    EXPECT_FALSE(caught->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
    EXPECT_FALSE(ai->IsMeleeAttacker(commander.GetOwner()));
}

// A jump point within the data's range (20) is taken: "StartJump", a take-off at the data's angle (45 degrees),
// the flight that lands on the point, and the next jump frees it. A point beyond the range gives no jump.
TEST_F(AlienCommanderCombatTest, ItJumpsAtItsAngleToAJumpPointInRangeAndFreesItAfter) {
    Commander& commander = MakeCommander({});
    CWayPointObject& far = Waypoint(700, {30.0f, 0.0f, 0.0f}, true);
    EXPECT_FALSE(commander.TryJump()) << "beyond the range";
    EXPECT_EQ(Playing(commander), "Idle");

    CWayPointObject& near = Waypoint(701, {12.0f, 0.0f, 0.0f}, true);
    ASSERT_TRUE(commander.TryJump());
    EXPECT_EQ(Playing(commander), "StartJump");
    EXPECT_EQ(commander.GetJumpPoint(), &near);
    EndState(commander);
    EXPECT_EQ(Playing(commander), "Jump");
    const vector3df across = commander.GetJumpVelocity();
    const vector3df up = commander.GetJumpVerticalVelocity();
    const float angle = std::atan2(up.Z, std::hypot(across.X, across.Y)) * 180.0f / std::numbers::pi_v<float>;
    EXPECT_NEAR(angle, static_cast<float>(DataOf(commander).jumpAngle), 0.01f);
    EXPECT_GT(across.X, 0.0f);
    float highest = 0.0f;
    for (int frame = 0; frame < 200 && Playing(commander) == "Jump"; ++frame) {
        Frames(commander, 1);
        highest = std::max(highest, commander.GetOwner()->GetPosition().Z);
    }
    EXPECT_EQ(Playing(commander), "Idle");
    EXPECT_GT(highest, 1.0f) << "an arc";
    EXPECT_EQ(commander.GetOwner()->GetPosition(), near.GetPosition());

    // From there the far point lies within range: the near one is released as it is left.
    const auto takenOf = [&](const CWayPointObject& point) {
        for (const TWayPoint& entry : zone.GetPathPoints()) {
            if (entry.waypoint == &point) {
                return entry.taken;
            }
        }
        return uint8_t{0xFF};
    };
    EXPECT_EQ(takenOf(near), 1);
    ASSERT_TRUE(commander.TryJump());
    EXPECT_EQ(commander.GetJumpPoint(), &far);
    EXPECT_EQ(takenOf(near), 0);
    EXPECT_EQ(takenOf(far), 1);
}

// The thrown object returned to its pool while carried, and the player respawned (his object gone) while held:
// the commander lets go of both without touching them.
TEST_F(AlienCommanderCombatTest, ObjectsGoingAwayUnderItAreLetGo) {
    Commander& thrower = MakeCommander({});
    See(thrower);
    CGameObject* pooled = level.AcquireObject(kSpawn);
    ASSERT_NE(pooled, nullptr);
    auto* motion = AddComponent<CThrowMotionComponent>(*pooled, CThrowMotionComponent::kTypeId, nullptr);
    pooled->SetZone(&zone);
    pooled->SetPosition({1.0f, 3.0f, 0.0f});
    pooled->SetActive(true);
    ai->RegisterObject(pooled);
    OnlyAttack(thrower, 1, 0, 0, 0);
    ASSERT_TRUE(thrower.ChooseAttack());
    ASSERT_EQ(thrower.GetThrownObject(), pooled);
    Event(thrower, Commander::EVENT_TENTACLE);
    ASSERT_NE(thrower.GetTentacleObject(), nullptr);
    motion->Lift(thrower.GetOwner());
    Play(thrower, Commander::ST_THROW_MOVE_OBJ);
    Frames(thrower, 2);
    ai->UnregisterObject(pooled);
    pooled->ReturnToPool();
    Frames(thrower, 1);
    EXPECT_EQ(thrower.GetThrownObject(), nullptr);
    EXPECT_EQ(thrower.GetTentacleObject(), nullptr);
    EXPECT_EQ(level.FindObjectPool(Commander::kTentacleTemplate)->GetInUseCount(), 0);
    EXPECT_NE(Playing(thrower), "ThrowMoveObj");
    NavigationOf(thrower).Stop();

    MakePlayerCatchable();
    Commander& holder = MakeCommander({});
    See(holder, true);
    holder.StartMeleeGrab();
    Event(holder, Commander::EVENT_GRAB);
    ASSERT_EQ(holder.GetGrabbedPlayer(), player);
    level.SetPlayer(nullptr);
    player = nullptr;
    EXPECT_EQ(holder.GetGrabbedPlayer(), nullptr);
    Play(holder, Commander::ST_ATTACK_MELEE);
    Event(holder, Commander::EVENT_HOLD_DAMAGE);
    Event(holder, Commander::EVENT_BLOCK_SIGNAL);
    Frames(holder, 2);
    Kill(*holder.GetOwner());
    EXPECT_EQ(Playing(holder), "MeleeDeath");
}

} // namespace
} // namespace tests
