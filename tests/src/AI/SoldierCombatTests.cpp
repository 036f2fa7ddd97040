// The soldier fights on its real template with a mind: bursts spaced by its profile, shots spread by the rifle's
// accuracy, reloads refilled by the clip's event, grenades let go on the throw's event, its countdowns, the cloak
// and the mounted gun it frees whatever ends its life.
#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CMachineGunAIComponent.h"
#include "AI/CNPCComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Events/GameEvents.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Navigation/CCoverPoint.h"
#include "Data/CDataStream.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentMachineGunAI.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/AwarenessEntries.h"
#include "tests/src/AI/SoldierTestWorld.h"
#include "tests/src/Navigation/NavMeshShapes.h"
#include "tools/navigation/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using vantor::core::vector3df;

namespace tests {
namespace {

class SoldierCombatTest : public SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        StartDirector();
        global.AddReceiver(EVENT_BARK, &barks);
        global.Update();
        player->SetActive(true);
        // Beyond 20 units the player adds no urgency: every pause runs at its own pace.
        player->SetPosition({0.0f, 30.0f, 0.0f});
        level.GetZoneManager()->AddZone(&zone);
    }
    void TearDown() override {
        global.RemoveReceiver(EVENT_BARK, &barks);
        objects.clear();
        controller.reset();
        SoldierTest::TearDown();
    }
    // The soldier with its mind, active, targeting the player.
    CNPCComponent& Fighter(const CComponentNPC_Config* config = nullptr) {
        CNPCComponent& npc = Soldier(kFighter, config);
        npc.GetOwner()->SetActive(true);
        npc.ChangeTarget(player);
        return npc;
    }
    // Frames of 33 ms of the whole soldier: its animation (whose events reach it), its mind and itself.
    static void Frames(CNPCComponent& npc, int count) {
        for (int i = 0; i < count; ++i) {
            npc.GetOwner()->Update(33);
        }
    }
    static CAIComponent& MindOf(const CNPCComponent& npc) {
        return *static_cast<CAIComponent*>(npc.GetOwner()->GetComponent(CAIComponent::kTypeId));
    }
    std::vector<int32_t> Barks() const {
        std::vector<int32_t> kinds;
        for (size_t i = 0; i < barks.ids.size(); ++i) {
            kinds.push_back(barks.As<EvBark>(i).kind);
        }
        return kinds;
    }
    bool Barked(int32_t kind) const {
        const std::vector<int32_t> kinds = Barks();
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }
    static void Empty(CNPCWeaponComponent& rifle) {
        while (!rifle.LacksAmmo(1)) {
            rifle.Fire({0.0f, 10.0f, 1.2f}, nullptr, nullptr, nullptr, false, false);
        }
    }

    // The soldier's zone gets a floor mesh from x0 to x1 (y from -5 to 15), the soldier stands at the origin on
    // it, the player 10 ahead.
    CNPCComponent& OnFloor(float x0, float x1) {
        NavMeshBuilder mesh;
        mesh.AddPolygon({{x0, -5, 0}, {x1, -5, 0}, {x1, 15, 0}});
        mesh.AddPolygon({{x0, -5, 0}, {x1, 15, 0}, {x0, 15, 0}});
        zone.SetNavMesh(navshapes::Resolved(mesh));
        CNPCComponent& npc = Fighter();
        npc.GetOwner()->SetZone(&zone);
        player->SetPosition({0.0f, 10.0f, 0.0f});
        player->SetTeam(1);
        Frames(npc, 1);
        return npc;
    }

    // A gun at the origin facing +Y: a pivot 1 up with a muzzle ahead of it, and a seat; limits of 40 degrees
    // of yaw and -30..30 of pitch; bursts of 300-600 ms of shots every 100 ms, pauses of 400-800 ms.
    CMachineGunAIComponent& Gun() {
        CComponentMachineGunAI& data = Keep(CComponentMachineGunAI{});
        data.ShotTemplate = kShot;
        data.PivotNode = "pivot";
        data.MuzzleNode = "muzzle";
        data.YawLimit = 40.0f;
        data.PitchMin = -30.0f;
        data.PitchMax = 30.0f;
        data.ShotInterval = 100;
        data.BurstMin = 300;
        data.BurstMax = 600;
        data.PauseMin = 400;
        data.PauseMax = 800;
        data.TurnRate = 0.1f;
        CGameObject& gun = MakeObject(96);
        const vantor::Ptr<vantor::scene::ISceneNode> pivot(new vantor::scene::CEmptySceneNode(0));
        pivot->setName("pivot");
        pivot->setPosition({0.0f, 0.0f, 1.0f});
        const vantor::Ptr<vantor::scene::ISceneNode> muzzle(new vantor::scene::CEmptySceneNode(0));
        muzzle->setName("muzzle");
        muzzle->setPosition({0.0f, 1.0f, 0.0f});
        pivot->addChild(muzzle);
        gun.GetSceneNode()->addChild(pivot);
        auto* gunAI = AddComponent<CMachineGunAIComponent>(gun, COMPONENT_MACHINE_GUN_AI, &data);
        gun.Init(nullptr);
        gun.SetActive(true);
        return *gunAI;
    }

    EventLog barks;
    CZone& zone = *new CZone;
};

// --- Bursts ------------------------------------------------------------------------------------------------

// Frames of 33 ms: the first shot goes on the first frame, the next two each one shot gap (100-200 ms) later,
// then the pause (500-900 ms) before the next burst of three; the attack ends when its 2000 ms run out.
TEST_F(SoldierCombatTest, ABurstFiresTheProfilesShotsAtItsGapsThenPausesUntilTheAttackEnds) {
    CNPCComponent& npc = Fighter();
    CNPCWeaponComponent& rifle = RifleOf(npc);
    // A row without a fire event of its own: every shot is the fire pass's.
    npc.SetAttackRow(npc.AnimRow(NPCAnim::AttackLeft));
    npc.Fire().StartAttack();
    ASSERT_EQ(npc.GetMode(), CNPCComponent::MODE_ATTACK);
    EXPECT_EQ(npc.GetTimer(12), static_cast<float>(tools::kSoldierAttackMs));
    EXPECT_EQ(npc.Fire().GetBurstShots(), tools::kSoldierBurstShots);
    EXPECT_TRUE(rifle.IsAiming() || rifle.GetBeam() == nullptr) << "the attack mode aims (a rifle without a laser)";

    std::vector<int> shotFrames;
    int endFrame = -1;
    for (int frame = 0; frame < 80 && endFrame < 0; ++frame) {
        const int32_t ammo = rifle.GetAmmo();
        Frames(npc, 1);
        if (rifle.GetAmmo() < ammo) {
            shotFrames.push_back(frame);
        }
        if (npc.GetMode() != CNPCComponent::MODE_ATTACK) {
            endFrame = frame;
        }
    }
    ASSERT_GE(shotFrames.size(), 4u);
    EXPECT_EQ(shotFrames[0], 0);
    // A countdown set to t fires on the frame it runs below 0: floor(t / 33) + 1 frames later.
    for (size_t i = 1; i < shotFrames.size(); ++i) {
        const int gap = shotFrames[i] - shotFrames[i - 1];
        if (i % 3 == 0) {
            EXPECT_GE(gap, tools::kSoldierBurstPauseMin / 33 + 1) << "the pause after shot " << i;
            EXPECT_LE(gap, tools::kSoldierBurstPauseMax / 33 + 1) << "the pause after shot " << i;
        } else {
            EXPECT_GE(gap, tools::kSoldierShotGapMin / 33 + 1) << "the gap before shot " << i;
            EXPECT_LE(gap, tools::kSoldierShotGapMax / 33 + 1) << "the gap before shot " << i;
        }
    }
    // The mode pass reads the timer before the timer pass of the same frame runs it down.
    EXPECT_EQ(endFrame, tools::kSoldierAttackMs / 33 + 1) << "the attack's timer ran out";
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_ENGAGED);
    EXPECT_EQ(npc.GetNoFireFrames(), 1) << "no shot in the two frames after (one has passed)";
}

// The pause between bursts runs at the urgency's rate, the gap between shots does not; classes that fire only
// from their animations never fire from the pass.
TEST_F(SoldierCombatTest, UrgencyShortensOnlyThePauseAndAnimationClassesNeverFireFromThePass) {
    CNPCComponent& npc = Fighter();
    CNPCWeaponComponent& rifle = RifleOf(npc);
    npc.Fire().StartBurst(1000);
    npc.SetUrgency(10.0f);
    npc.Fire().UpdateBurst(101);
    EXPECT_EQ(npc.Fire().GetBurstShots(), tools::kSoldierBurstShots - 1) << "1000 ms of pause gone in 101 ms";
    const float gap = npc.Fire().GetShotTimer();
    npc.Fire().UpdateBurst(33);
    EXPECT_EQ(npc.Fire().GetShotTimer(), gap - 33.0f) << "the shot gap at its own pace";

    for (int32_t npcClass : {2, 3, 6, 7}) {
        CComponentNPC_Config config = tools::SoldierConfig();
        config.npcClass = npcClass;
        CNPCComponent& other = Fighter(&config);
        other.Fire().StartBurst(0);
        const int32_t ammo = RifleOf(other).GetAmmo();
        for (int i = 0; i < 40; ++i) {
            other.Fire().UpdateBurst(33);
        }
        EXPECT_EQ(RifleOf(other).GetAmmo(), ammo) << "class " << npcClass;
    }
    EXPECT_GT(rifle.GetAmmo(), 0);
}

// Accuracy 1 sends the shot straight at the aim point (the target's body above where it was last seen);
// accuracy 0 spreads it, but never beyond the rifle's cone.
TEST_F(SoldierCombatTest, TheShotHitsTheAimPointAtFullAccuracyAndStaysInTheConeAtNone) {
    CNPCComponent& npc = Fighter();
    CNPCWeaponComponent& rifle = RifleOf(npc);
    const float maxSpread = rifle.GetWeaponData()->maxSpread;
    const vector3df muzzle = rifle.GetMuzzle()->getAbsolutePosition();
    const auto angleToAim = [&](const CProjectileComponent& shot) {
        const vector3df aim = npc.GetLastTargetPosition() - muzzle;
        const float cosine = shot.GetDirection().dotProduct(aim) / aim.getLength();
        return std::acos(std::min(1.0f, cosine)) * 180.0f / 3.14159265f;
    };
    rifle.SetAccuracy(1.0f);
    npc.Fire().StartBurst(0);
    npc.Fire().UpdateBurst(33);
    std::vector<CProjectileComponent*> shots = Flying();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_LT(angleToAim(*shots[0]), 0.01f);

    rifle.SetAccuracy(0.0f);
    float widest = 0.0f;
    for (int i = 0; i < 12; ++i) {
        npc.Fire().FireAtTarget(nullptr);
    }
    shots = Flying();
    ASSERT_EQ(shots.size(), 13u);
    for (const CProjectileComponent* shot : shots) {
        widest = std::max(widest, angleToAim(*shot));
    }
    EXPECT_GT(widest, 0.5f) << "spread";
    // Yaw and pitch each within the spread.
    EXPECT_LE(widest, maxSpread * std::sqrt(2.0f) + 0.01f);
}

// A player whose head and body are both open is shot in the head as often as the mind is accurate; with one
// lane open that one is aimed at. Full accuracy on the rifle shows where each shot was aimed.
TEST_F(SoldierCombatTest, APlayersHeadIsAimedAtByTheLanesAndTheMindsAccuracy) {
    CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
    capsule.radiusScale = 0.5f;
    capsule.heightScale = 2.0f;
    AddComponent(*player, COMPONENT_ACTORS_COLLISION, &capsule);
    AddComponent(*player, COMPONENT_PLAYER, nullptr);
    player->Init(nullptr);
    ASSERT_TRUE(player->IsPlayer());
    const float height = player->GetCollisionHeight();
    ASSERT_GT(height, 0.0f);
    CNPCComponent& npc = Fighter();
    // Seen once, 30 ahead.
    npc.Fire().StartBurst(0);
    npc.Fire().UpdateBurst(33);
    CNPCWeaponComponent& rifle = RifleOf(npc);
    rifle.SetAccuracy(1.0f);
    const vector3df muzzle = rifle.GetMuzzle()->getAbsolutePosition();
    struct Case {
        uint32_t lanes;
        float accuracy;
        int heads; // of 20 shots
    };
    for (const Case& test : {Case{1u, 0.0f, 20}, Case{2u, 1.0f, 0}, Case{3u, 1.0f, 20}, Case{3u, 0.0f, -1}}) {
        npc.SetFireLaneFlags(test.lanes);
        MindOf(npc).SetAccuracy(test.accuracy);
        int heads = 0;
        for (int i = 0; i < 20; ++i) {
            const std::vector<CProjectileComponent*> before = Flying();
            rifle.Reload();
            npc.Fire().FireAtTarget(nullptr);
            std::vector<CProjectileComponent*> shots = Flying();
            ASSERT_EQ(shots.size(), before.size() + 1);
            const auto fresh = std::find_if(shots.begin(), shots.end(), [&](const CProjectileComponent* shot) {
                return std::find(before.begin(), before.end(), shot) == before.end();
            });
            // The player stands still: the shot goes where it was last seen, raised to the head or the body.
            const vector3df seen = npc.GetLastTargetPosition();
            const vector3df direction = (*fresh)->GetDirection();
            const float along = (seen.Y - muzzle.Y) / direction.Y;
            const float z = muzzle.Z + direction.Z * along - seen.Z;
            heads += std::fabs(z - height) < 0.05f ? 1 : 0;
        }
        if (test.heads >= 0) {
            EXPECT_EQ(heads, test.heads) << test.lanes << " " << test.accuracy;
        } else {
            EXPECT_LE(heads, 3) << "at accuracy 0 one shot in a hundred goes to the head";
        }
    }
}

// Standing in the open an empty clip stops the shots and ends the attack; in any other posture the clip refills
// and the shot goes.
TEST_F(SoldierCombatTest, AnEmptyClipEndsTheAttackInTheOpenButRefillsInCover) {
    CNPCComponent& npc = Fighter();
    CNPCWeaponComponent& rifle = RifleOf(npc);
    Empty(rifle);
    const size_t flying = Flying().size();
    npc.Fire().FireAtTarget(nullptr);
    EXPECT_EQ(Flying().size(), flying);
    npc.SetAttackRow(npc.AnimRow(NPCAnim::AttackLeft));
    npc.Fire().StartAttack();
    Frames(npc, 1);
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_ENGAGED) << "no ammunition for one more shot";

    npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
    Frames(npc, 2); // the two frames without fire pass
    npc.Fire().FireAtTarget(nullptr);
    EXPECT_EQ(Flying().size(), flying + 1);
    EXPECT_EQ(rifle.GetAmmo(), rifle.GetWeaponData()->clipSize - 1);
}

// --- Reloads -----------------------------------------------------------------------------------------------

// The posture's reload row plays in the reload mode; the clip refills on the row's event (as its animation tells it),
// not on entry. A run,
// low cover or a reload already under way refuse.
TEST_F(SoldierCombatTest, AReloadPlaysThePosturesRowAndRefillsOnItsEvent) {
    struct Case {
        int32_t posture;
        NPCAnim row;
    };
    for (const Case& test : {Case{CNPCComponent::POSTURE_STAND, NPCAnim::Reload},
                             Case{CNPCComponent::POSTURE_CROUCH, NPCAnim::ReloadCrouch}}) {
        CNPCComponent& npc = Fighter();
        CNPCWeaponComponent& rifle = RifleOf(npc);
        Frames(npc, 1);
        ASSERT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_ENGAGE);
        Empty(rifle);
        npc.SetPosture(test.posture);
        ASSERT_TRUE(npc.Reload().StartReload());
        EXPECT_EQ(npc.GetReloadRow(), npc.AnimRow(test.row));
        EXPECT_FALSE(npc.Reload().StartReload()) << "already reloading";
        Frames(npc, 1);
        EXPECT_EQ(Playing(npc, "IdleAction"), npc.AnimRow(test.row));
        EXPECT_EQ(rifle.GetAmmo(), 0) << "not on entry";
        StatesOf(npc).TellTrackEvent(tools::kSoldierReloadEvent, 0, npc.GetIdleActionLayer());
        EXPECT_EQ(rifle.GetAmmo(), rifle.GetWeaponData()->clipSize) << "the clip's event";
    }

    CNPCComponent& runner = Fighter();
    ASSERT_TRUE(runner.AddRunToWaypoint({0.0f, 10.0f, 0.0f}, nullptr, 0, -1, {}));
    Frames(runner, 1);
    ASSERT_EQ(runner.GetBehaviorState(), CNPCComponent::STATE_RUN_TO_WAYPOINT);
    EXPECT_FALSE(runner.Reload().StartReload()) << "running";
    CNPCComponent& covered = Fighter();
    Frames(covered, 1);
    covered.SetPosture(CNPCComponent::POSTURE_COVER);
    EXPECT_FALSE(covered.Reload().StartReload()) << "low cover has its own reload";
}

// Behind low cover a clip with fewer than five shots reloads by the side's transition, with bark 19.
TEST_F(SoldierCombatTest, BehindLowCoverALowClipReloadsByTheSidesTransitionAndBarks) {
    CNPCComponent& npc = Fighter();
    npc.SetPosture(CNPCComponent::POSTURE_COVER);
    EXPECT_FALSE(npc.Reload().StartLowCoverReload()) << "a full clip";
    CNPCWeaponComponent& rifle = RifleOf(npc);
    while (!rifle.LacksAmmo(5)) {
        rifle.Fire({0.0f, 10.0f, 1.2f}, nullptr, nullptr, nullptr, false, false);
    }
    for (bool left : {false, true}) {
        npc.ResetActions(false);
        npc.SetCoverLeft(left);
        ASSERT_TRUE(npc.Reload().StartLowCoverReload());
        ASSERT_EQ(npc.GetActionCount(), 1);
        EXPECT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_FULL_BODY_TRANSITION);
        EXPECT_EQ(npc.GetQueuedAction(0)->row,
                  npc.AnimRow(left ? NPCAnim::LowCoverReloadLeft : NPCAnim::LowCoverReloadRight));
    }
    global.Update();
    EXPECT_TRUE(Barked(19));
}

// --- Grenades ----------------------------------------------------------------------------------------------

// With the grenade timer run out and a token, the attack choice takes a grenade; the throw row's event lets it
// go at the target: one in flight, the token used, the timer back to 5000-9999 ms and bark 8.
TEST_F(SoldierCombatTest, AGrenadeLeavesTheHandOnTheThrowsEvent) {
    CNPCComponent& npc = Fighter();
    player->SetPosition({0.0f, 10.0f, 0.0f});
    Frames(npc, 1);
    ASSERT_TRUE(npc.IsTimerExpired(22));
    ASSERT_TRUE(npc.ChooseAttack());
    ASSERT_EQ(npc.GetAttackRow(), npc.AnimRow(NPCAnim::AttackGrenade));
    EXPECT_EQ(controller->GetTicketPool(1).count, 1) << "a token is used";
    CGameObject* grenade = npc.GetGrenade();
    ASSERT_NE(grenade, nullptr);
    // The template has no model: the grenade gets a body to fly with.
    grenade->AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new BoxNode({})));
    auto& flight = *static_cast<CGrenadeComponent*>(grenade->GetComponent(CGrenadeComponent::kTypeId));
    npc.Fire().StartAttack();
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_RELOAD);
    EXPECT_FALSE(npc.IsFreeForNewOrder()) << "the throw through the reload mode is an attack under way";
    Frames(npc, 1);
    EXPECT_EQ(Playing(npc, "IdleAction"), npc.AnimRow(NPCAnim::AttackGrenade));
    EXPECT_NE(flight.GetState(), CGrenadeComponent::STATE_FLYING) << "held until the event";
    StatesOf(npc).TellTrackEvent(tools::kSoldierGrenadeEvent, 0, npc.GetIdleActionLayer());
    EXPECT_EQ(flight.GetState(), CGrenadeComponent::STATE_FLYING);
    EXPECT_EQ(npc.GetGrenade(), nullptr);
    EXPECT_EQ(npc.GetGrenadesLeft(), tools::SoldierConfig().grenades - 1);
    const float timer = npc.GetTimer(22);
    EXPECT_GE(timer, 5000.0f);
    EXPECT_LT(timer, 10000.0f);
    EXPECT_EQ(timer, std::floor(timer)) << "whole milliseconds";
    global.Update();
    EXPECT_TRUE(Barked(8));
    npc.Grenade().ThrowGrenade();
    EXPECT_EQ(npc.GetGrenadesLeft(), tools::SoldierConfig().grenades - 1) << "nothing in the hand: nothing thrown";
}

// --- Countdowns --------------------------------------------------------------------------------------------

TEST_F(SoldierCombatTest, TimersRunOutBelowZeroAndUrgentOnesRunFaster) {
    CNPCComponent& npc = Fighter();
    npc.SetTimer(3, 100.0f, -1.0f);
    for (int frame = 1; frame <= 4; ++frame) {
        Frames(npc, 1);
        EXPECT_EQ(npc.IsTimerExpired(3), frame == 4) << "frame " << frame;
    }
    npc.SetTimer(3, 300.0f, 300.0f);
    EXPECT_EQ(npc.GetTimer(3), 300.0f) << "an empty range gives its minimum";
    npc.SetTimer(4, 100.0f, 200.0f);
    EXPECT_GE(npc.GetTimer(4), 100.0f);
    EXPECT_LT(npc.GetTimer(4), 200.0f);

    npc.SetUrgentTimers(1u << 3);
    npc.SetUrgency(3.0f);
    npc.UpdateTimers(10);
    EXPECT_EQ(npc.GetTimer(3), 270.0f);
    EXPECT_LT(npc.GetTimer(4), 200.0f - 9.0f);

    const int32_t calm = npc.GetCalmTimer();
    npc.SetBehaviorState(CNPCComponent::STATE_TURN);
    npc.UpdateTimers(10);
    EXPECT_EQ(npc.GetCalmTimer(), calm) << "the calm countdown rests while turning";
}

// --- Cloak -------------------------------------------------------------------------------------------------

// Hurt enough after its cool-down the soldier cloaks and holds it; a held cloak stays however long it lasts,
// and ending it starts the cool-down (timer 20).
TEST_F(SoldierCombatTest, AHeldCloakStaysUntilReleasedAndItsEndStartsTheCooldown) {
    CNPCComponent& npc = Fighter();
    auto& mind = const_cast<CComponentAI&>(*MindOf(npc).GetAIData());
    mind.combatValue1 = 1000.0f;
    mind.combatValue2 = 2000.0f;
    mind.combatValue3 = 4000.0f;
    mind.combatValue4 = 10.0f;
    npc.SetCloakMaterial(1, 500);
    Frames(npc, 1);
    EXPECT_FALSE(npc.IsCloaked()) << "unhurt";
    TDamageInfo damage;
    damage.amount = 9.0f;
    npc.GetOwner()->ApplyDamage(&damage, false, false);
    Frames(npc, 1);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_FADING_OUT) << "9 is above 0.8 of 10";
    Frames(npc, 200);
    EXPECT_TRUE(npc.IsHoldingCloak()) << "past its invisible time, still held";
    EXPECT_TRUE(npc.GetOwner()->IsInvisible());

    npc.EndCloak();
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_FADING_IN);
    EXPECT_EQ(npc.GetTimer(CNPCComponent::kCloakTimer), 4000.0f);
    EXPECT_FALSE(npc.GetOwner()->IsInvisible());
}

// --- Rolls ------------------------------------------------------------------------------------------------

// A roll goes to the side where the mesh has room (2 units across, at least 1.2 of them on the mesh); with room on
// neither side there is none. After a roll its cool-down (600-800 ms) refuses both sides.
TEST_F(SoldierCombatTest, ARollGoesOnlyWhereTheMeshHasRoomThenCoolsDown) {
    struct Case {
        float x0;
        float x1;
        int32_t side; // 0 none, 1 left, 2 right
    };
    for (const Case& test : {Case{-1.0f, 5.0f, 2}, Case{-5.0f, 1.0f, 1}, Case{-1.0f, 1.0f, 0}}) {
        CNPCComponent& npc = OnFloor(test.x0, test.x1);
        // The test skeleton's clips carry no root motion to measure.
        npc.SetRollLengths(tools::kSoldierRollLength, tools::kSoldierRollLength);
        auto& mind = const_cast<CComponentAI&>(*MindOf(npc).GetAIData());
        mind.evasionCooldownMin = 600;
        mind.evasionCooldownMax = 800;
        EXPECT_EQ(npc.TryRoll(100), test.side != 0) << test.x0;
        if (test.side == 0) {
            EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_ENGAGE);
            continue;
        }
        EXPECT_EQ(npc.GetRollSide(), test.side);
        EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_ROLL);
        EXPECT_NEAR(npc.GetRollTarget().X, test.side == 1 ? -tools::kSoldierRollLength : tools::kSoldierRollLength,
                    1e-4f);
        EXPECT_GE(npc.GetTimer(1), 600.0f);
        EXPECT_LT(npc.GetTimer(1), 800.0f);
        EXPECT_FALSE(npc.TryRollLeft());
        EXPECT_FALSE(npc.TryRollRight());

        // The roll's row plays on the full body; once it is over the soldier stands, calm for a moment.
        const int32_t row = npc.AnimRow(test.side == 1 ? NPCAnim::RollLeftStand : NPCAnim::RollRightStand);
        Frames(npc, 1);
        EXPECT_EQ(StatesOf(npc).GetCurrentState(npc.GetFullBodyLayer()), row);
        StatesOf(npc).SetState(npc.GetFullBodyLayer(), npc.AnimRow(NPCAnim::Idle), 0, -1);
        Frames(npc, 1);
        EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_ENGAGE);
        EXPECT_GE(npc.GetCalmTimer(), 1000 - 33);
        EXPECT_LT(npc.GetCalmTimer(), 1500);
    }
}

// A hit in the open, free and allowed to move, rolls (where there is room) or else runs to a firing position at
// the engage range; in cover it only resets the ranged timer.
TEST_F(SoldierCombatTest, AHitInTheOpenRollsOrRepositionsAndInCoverOnlyResetsTheRangedTimer) {
    CNPCComponent& npc = OnFloor(-1.0f, 1.0f);
    npc.SetRollLengths(tools::kSoldierRollLength, tools::kSoldierRollLength);
    auto& mind = const_cast<CComponentAI&>(*MindOf(npc).GetAIData());
    mind.switchB = true;
    mind.switchA = true;
    mind.rollChance = 100.0f;
    const_cast<CComponentNPC&>(*npc.GetNpcData()).hitMoveChance = 100.0f;
    npc.SetPosture(CNPCComponent::POSTURE_COVER);
    npc.ReactToHit();
    EXPECT_EQ(npc.GetActionCount(), 0) << "in cover nothing moves";
    npc.SetPosture(CNPCComponent::POSTURE_STAND);
    npc.ReactToHit();
    EXPECT_NE(npc.GetBehaviorState(), CNPCComponent::STATE_ROLL) << "no room to roll on a 2-unit strip";
    ASSERT_EQ(npc.GetActionCount(), 1) << "a run to a firing position instead";
    EXPECT_EQ(npc.GetQueuedAction(0)->param, 16);
    EXPECT_NEAR(npc.GetDestination().getDistanceFrom(player->GetPosition()), npc.GetEngageRange(), 3.0f);
}

// Into a given low point: the run there first (a strafe when near, with a target), then the entry of its side,
// pinned, facing the cover; a high point enters facing its facing.
TEST_F(SoldierCombatTest, TakingCoverQueuesTheWayThereThenTheSidesEntry) {
    CNPCComponent& npc = OnFloor(-5.0f, 5.0f);
    CGameObject& wall = MakeObject(95);
    for (bool low : {true, false}) {
        CContainerCoverPoint entry;
        entry.position = {3.0f, 2.0f, 0.0f};
        entry.flags = {low, false, false, false};
        CCoverPoint point(&wall, 0);
        point.Setup(entry, vantor::core::matrix4(), vantor::core::matrix4(), vector3df(1.0f, 1.0f, 1.0f));
        npc.ResetActions(false);
        ASSERT_TRUE(npc.TakeCover(&point));
        EXPECT_EQ(point.GetOccupant(), npc.GetOwner());
        ASSERT_EQ(npc.GetActionCount(), 2);
        EXPECT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_RUN_TO_WAYPOINT);
        EXPECT_EQ(npc.GetQueuedAction(0)->destination, point.GetPosition());
        const NPCAction& enter = *npc.GetQueuedAction(1);
        EXPECT_EQ(enter.type, NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION);
        EXPECT_EQ(enter.row, npc.AnimRow(low ? NPCAnim::EnterCoverRight : NPCAnim::HighCoverEnter));
        EXPECT_EQ((enter.flags & NPCAction::FLAG_PINNED) != 0, low);
        EXPECT_EQ(enter.destination, point.GetPosition());
        npc.ReleaseCoverPoint();
    }
}

// A point straight ahead is one within about 10 degrees of the facing, either at about the roll into cover's
// length (0.8 to 1.2 of it) or from 0.5 to 3 units away, by the windows asked for.
TEST_F(SoldierCombatTest, ACoverPointIsStraightAheadOnlyNearTheFacingInsideAWindowAsked) {
    CNPCComponent& npc = Fighter();
    CGameObject* soldier = npc.GetOwner();
    soldier->SetPosition({});
    const vector3df forward = soldier->GetForwardAxis();
    const vector3df side(-forward.Y, forward.X, 0.0f);
    // A roll beyond the near window, so that the two windows are told apart.
    const float roll = 6.0f;
    npc.SetRollEnterCoverLength(roll);
    struct Case {
        const char* name;
        float ahead;
        float aside;
        bool rollWindow;
        bool nearWindow;
        bool straight;
    };
    const Case cases[] = {
        {"a roll away", roll, 0.0f, true, false, true},
        {"1.15 rolls away", roll * 1.15f, 0.0f, true, false, true},
        {"1.3 rolls away", roll * 1.3f, 0.0f, true, false, false},
        {"a roll away but the roll window not asked", roll, 0.0f, false, true, false},
        {"a roll away 20 degrees off", roll * std::cos(0.349f), roll * std::sin(0.349f), true, false, false},
        {"2 units", 2.0f, 0.0f, false, true, true},
        {"2 units, roll window only", 2.0f, 0.0f, true, false, false},
        {"0.4 units", 0.4f, 0.0f, false, true, false},
        {"3.5 units", 3.5f, 0.0f, false, true, false},
        {"2 units behind", -2.0f, 0.0f, true, true, false},
    };
    CGameObject& wall = MakeObject(95);
    for (const Case& c : cases) {
        CContainerCoverPoint entry;
        entry.position = forward * c.ahead + side * c.aside;
        CCoverPoint point(&wall, 0);
        point.Setup(entry, vantor::core::matrix4(), vantor::core::matrix4(), vector3df(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(npc.IsCoverStraightAhead(point, c.rollWindow, c.nearWindow), c.straight) << c.name;
    }
}

// --- Mounted gun -------------------------------------------------------------------------------------------

// An AI-manned gun turns towards a target within its limits at its turn rate, fires bursts (its muzzle flash out
// from its pool) and pauses between them; a target beyond the limits is not tracked and the burst stops.
TEST_F(SoldierCombatTest, AManedGunTracksWithinItsLimitsAndAlternatesBurstsWithPauses) {
    CMachineGunAIComponent& gun = Gun();
    CNPCComponent& npc = Fighter();
    // 30 degrees to the left (positive yaw turns towards -X), level with the pivot.
    const float yaw = 30.0f * 0.017453292f;
    player->SetPosition({-20.0f * std::sin(yaw), 20.0f * std::cos(yaw), 1.0f});
    gun.TakeByAI(npc.GetOwner());
    ASSERT_TRUE(gun.IsAIManned());
    EXPECT_TRUE(gun.IsInArc(player));

    std::vector<int> states;
    const size_t flying = Flying().size();
    for (int frame = 0; frame < 90; ++frame) {
        gun.Update(33);
        // The muzzle flash is out exactly while the gun fires.
        const CGameObject* effect = gun.GetMuzzleEffect();
        EXPECT_EQ(effect != nullptr && effect->IsTakenFromPool(),
                  gun.GetGunState() == CMachineGunAIComponent::GUN_FIRING)
            << frame;
        if (states.empty() || states.back() != gun.GetGunState()) {
            states.push_back(gun.GetGunState());
            if (gun.GetGunState() == CMachineGunAIComponent::GUN_STOPPING) {
                EXPECT_GE(gun.GetPauseLeft(), 400 - 33);
                EXPECT_LT(gun.GetPauseLeft(), 800);
                // The "StopFire" clip ends.
                gun.OnMessage(0, nullptr);
                states.push_back(gun.GetGunState());
            }
        }
    }
    EXPECT_NEAR(gun.GetYaw(), 30.0f, 0.5f) << "turned at 0.1 degree a millisecond";
    EXPECT_GT(Flying().size(), flying);
    const std::vector<int> cycle = {CMachineGunAIComponent::GUN_FIRING, CMachineGunAIComponent::GUN_STOPPING,
                                    CMachineGunAIComponent::GUN_PAUSING};
    ASSERT_GE(states.size(), 6u);
    for (size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i], cycle[i % 3]) << i;
    }

    // 50 degrees off: beyond the 40-degree limit, the gun does not follow and its burst stops.
    const float far = 50.0f * 0.017453292f;
    player->SetPosition({-20.0f * std::sin(far), 20.0f * std::cos(far), 1.0f});
    EXPECT_FALSE(gun.IsInArc(player));
    const float held = gun.GetYaw();
    EXPECT_FALSE(gun.AimAtTarget(1000));
    EXPECT_EQ(gun.GetYaw(), held);
    gun.AddYaw(400.0f);
    EXPECT_EQ(gun.GetYaw(), 40.0f) << "wrapped, then held at the limit";
}

// The gun's save: where it stands, its zone and what it is mounted on, restored by a load.
TEST_F(SoldierCombatTest, AGunsSaveRestoresItsPlaceZoneAndMount) {
    CMachineGunAIComponent& gun = Gun();
    CGameObject& truck = MakeObject(97);
    truck.SetId(4242);
    const vantor::Ptr<vantor::scene::ISceneNode> seat(new vantor::scene::CEmptySceneNode(0));
    seat->setName("gun_mount");
    seat->setPosition({1.0f, 2.0f, 3.0f});
    truck.GetSceneNode()->addChild(seat);
    zone.SetId(7);
    truck.SetZone(&zone);
    gun.GetOwner()->SetZone(&zone);
    zone.ApplyPendingObjects();
    ASSERT_TRUE(gun.GetOwner()->LinkToParent(truck, seat));
    gun.GetOwner()->SetPosition({1.0f, 2.0f, 3.0f});
    CDataStream saved(64);
    gun.SaveState(saved);

    CMachineGunAIComponent& copy = Gun();
    saved.SetPosition(0);
    copy.LoadState(saved);
    EXPECT_EQ(copy.GetOwner()->GetPosition(), vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.GetOwner()->GetZone(), &zone);
    EXPECT_EQ(copy.GetOwner()->GetParentObject(), &truck);
    EXPECT_EQ(copy.GetOwner()->GetSceneNode()->getParent(), seat.get());
}

// The mount's animation seats the soldier (posture 3: the gun taken, its rifle hidden); leaving the posture
// (posture 0) stands it up beside a free gun.
TEST_F(SoldierCombatTest, TheMountsPostureSeatsTheSoldierAndLeavingItFreesTheGun) {
    CMachineGunAIComponent& gun = Gun();
    gun.GetOwner()->SetPosition({0.0f, 1.0f, 0.0f});
    CNPCComponent& npc = Fighter();
    npc.MountMachineGun(npc.GetOwner()->GetPosition(), nullptr, gun.GetOwner());
    ASSERT_EQ(npc.GetActionCount(), 1) << "already at the gun: only the mount";
    EXPECT_EQ(npc.GetQueuedAction(0)->row, npc.AnimRow(NPCAnim::EnterMachineGun));
    StatesOf(npc).TellTrackEvent(CNPCComponent::kTrackEventCoverState, CNPCComponent::POSTURE_MACHINE_GUN, 0);
    EXPECT_EQ(npc.GetPosture(), CNPCComponent::POSTURE_MACHINE_GUN);
    EXPECT_EQ(gun.GetUser(), npc.GetOwner());
    EXPECT_TRUE(gun.IsAIManned());
    EXPECT_FALSE(npc.GetWeapon(0)->IsActive()) << "the rifle is put away";

    StatesOf(npc).TellTrackEvent(CNPCComponent::kTrackEventCoverState, CNPCComponent::POSTURE_STAND, 0);
    EXPECT_EQ(npc.GetPosture(), CNPCComponent::POSTURE_STAND);
    EXPECT_FALSE(gun.IsTaken());
    EXPECT_FALSE(npc.IsOnMachineGun());
    EXPECT_TRUE(npc.GetWeapon(0)->IsActive());
}

// A soldier that reserved or mans a gun frees it whatever ends its life: death, its pool, or going.
TEST_F(SoldierCombatTest, AGunIsFreedWhenItsSoldierDiesIsPooledOrGoes) {
    enum class End { Death, Pool, Destroyed };
    for (End end : {End::Death, End::Pool, End::Destroyed}) {
        CGameObject& gun = MakeObject(90);
        auto* gunAI = AddComponent<CMachineGunAIComponent>(gun, COMPONENT_MACHINE_GUN_AI, nullptr);
        gun.Init(nullptr);
        gun.SetPosition({1.0f, 1.0f, 0.0f});
        CNPCComponent& npc = Fighter();
        CGameObject* owner = npc.GetOwner();
        npc.MountMachineGun({0.0f, 0.0f, 0.0f}, nullptr, &gun);
        npc.TakeMachineGun();
        ASSERT_TRUE(npc.IsOnMachineGun());
        ASSERT_EQ(gunAI->GetUser(), owner);
        // Firing at its target when its soldier's life ends.
        gunAI->Update(33);
        ASSERT_EQ(gunAI->GetGunState(), CMachineGunAIComponent::GUN_FIRING);
        switch (end) {
        case End::Death: {
            TDamageInfo damage;
            damage.amount = 1000.0f;
            owner->ApplyDamage(&damage, false, false);
            break;
        }
        case End::Pool:
            npc.Reset();
            break;
        case End::Destroyed:
            for (auto it = objects.begin(); it != objects.end(); ++it) {
                if (it->get() == owner) {
                    objects.erase(it);
                    break;
                }
            }
            break;
        }
        gunAI->Update(33);
        EXPECT_FALSE(gunAI->IsTaken()) << static_cast<int>(end);
        EXPECT_EQ(gunAI->GetUser(), nullptr) << static_cast<int>(end);
        EXPECT_EQ(gunAI->GetGunState(), CMachineGunAIComponent::GUN_IDLE) << static_cast<int>(end);
    }
}

// Seated on the gun the soldier is in the machine-gun mode: the gun's own AI fires, the soldier plays
// "AttackMachineGun" and every 500 to 1000 ms checks its target. Aware of a target in the gun's arc it stays; a
// target out of the arc sends it off the gun at the next check, standing beside a free gun. A soldier whose
// configuration allows no guns (a scripted gunner) stays whatever the arc.
TEST_F(SoldierCombatTest, AGunnerLeavesTheGunWhenItsTargetIsOutOfTheArcUnlessScripted) {
    for (bool mayChooseGuns : {true, false}) {
        CMachineGunAIComponent& gun = Gun();
        CComponentNPC_Config& config = Keep(tools::SoldierConfig());
        config.canUseMachineGuns = mayChooseGuns;
        CNPCComponent& npc = Fighter(&config);
        player->SetPosition({0.0f, 20.0f, 1.0f});
        // Its awareness knows of the player (without one it could never stay).
        auto* awareness = AddComponent<CAwarenessComponent>(*npc.GetOwner(), COMPONENT_AWARENESS, nullptr);
        ASSERT_NE(awareness, nullptr);
        AddEntry(*awareness, player, CAwarenessComponent::ENTRY_AWARE);
        npc.MountMachineGun(npc.GetOwner()->GetPosition(), nullptr, gun.GetOwner());
        StatesOf(npc).TellTrackEvent(CNPCComponent::kTrackEventCoverState, CNPCComponent::POSTURE_MACHINE_GUN, 0);
        ASSERT_EQ(npc.GetMode(), CNPCComponent::MODE_MACHINE_GUN) << mayChooseGuns;
        const auto step = [&npc] {
            npc.UpdateTimers(33);
            npc.UpdateMode(33);
        };
        step();
        EXPECT_EQ(StatesOf(npc).GetCurrentState(npc.GetFullBodyLayer()), npc.AnimRow(NPCAnim::AttackMachineGun));
        for (int frame = 0; frame < 60; ++frame) {
            step();
        }
        EXPECT_TRUE(npc.IsOnMachineGun()) << "aware of a target in the arc";

        player->SetPosition({20.0f, 0.0f, 1.0f});
        int frames = 0;
        for (; frames < 60 && npc.IsOnMachineGun(); ++frames) {
            step();
        }
        if (!mayChooseGuns) {
            EXPECT_TRUE(npc.IsOnMachineGun());
            EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_MACHINE_GUN);
            continue;
        }
        EXPECT_FALSE(npc.IsOnMachineGun());
        EXPECT_LE(frames * 33, 1000 + 33) << "left at the next check";
        EXPECT_EQ(npc.GetPosture(), CNPCComponent::POSTURE_STAND);
        EXPECT_FALSE(gun.IsTaken());
        step();
        EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_ENGAGED);
    }
}

} // namespace
} // namespace tests
