// The sample level's player in a world of its own records: built from the sample templates (its arsenal with the
// pistol, the floor and the dummy ten units ahead), it walks, raises the iron sight and shoots the dummy down
// through the level's frames, as the bundle's walk-aim-shoot script does in the whole program; the dummy, the sample
// biped, flinches at the hits and falls as a ragdoll at the last. In the sample level's
// courtyard, built from the level's own geometry files, its walls stop the player where they are drawn.
#include "Anim/CAnimationComponent.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Level/CZone.h"
#include "Objects/CGameObjectManager.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Render/CVeskSceneManager.h"

#include "tests/src/Player/HealthTestWorld.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SampleLevelFiles.h"
#include "tools/level/SampleLevelLayout.h"
#include "tools/level/SamplePlayer.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::core::vector3df;

constexpr int kFrameMs = 33;

class SamplePlayerScenarioTest : public tests::HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        CWeaponManager::ResetGlobals();
        // The arms and the weapons hang in the scene, under a node that follows the player's eye.
        SetSceneManager(&scene);
        global.AddReceiver(EVENT_TARGET_DEAD, &events);
        for (const auto& [name, bytes] : tools::SamplePlayerFiles()) {
            WriteData(name, bytes);
        }
        for (const auto& [name, bytes] : tools::SampleLevelFiles()) {
            WriteData(name, bytes);
        }
        // The level's own library reads the bundle's "gol.bin" as in a level; the player's controls come from it.
        CObjectLibraryWriter writer;
        tools::AddSampleLevelTemplates(writer);
        WriteData("gol.bin", writer.Build());
        library = level.GetObjectLibrary();
        ASSERT_GE(library->Load(), 0);

        zone = new CZone;
        zone->AddActiveRef();
        level.GetZoneManager()->AddZone(zone);
        level.GetZoneManager()->SetCurrentZone(zone);
        floor = Place(tools::kSampleFloorTemplate, {});
        dummy = Place(tools::kSampleDummyTemplate, {0.0f, 10.0f, tools::kSampleFloorZ});
        dummy->SetId(tools::kSampleDummyId);

        // The player comes into the world as the level's start-up makes it, at the start looking along +y.
        CGameObject* player = library->CreateObject(15, nullptr, nullptr);
        ASSERT_NE(player, nullptr);
        level.SetPlayer(std::unique_ptr<CGameObject>(player));
        player->Init(nullptr);
        player->LoadSceneNode();
        player->SetPosition({0.0f, 0.0f, tools::kSampleFloorZ});
        player->SetZone(zone);
        player->SetActive(true);
        global.Update();
    }
    void TearDown() override {
        level.SetPlayer(nullptr);
        level.GetZoneManager()->Clear();
        CWeaponManager::ResetGlobals();
        SetSceneManager(nullptr);
        HealthWorldTest::TearDown();
    }

    // An object of the template in the zone, running.
    CGameObject* Place(int32_t templateId, const vector3df& at) {
        CGameObject* object = library->CreateObject(templateId, zone, nullptr);
        EXPECT_NE(object, nullptr) << templateId;
        object->Init(zone);
        object->LoadSceneNode();
        object->SetActive(true);
        // Init places the object by its template's record; a level's record of it would place it here.
        object->SetPosition(at);
        if (auto* targetable = static_cast<CTargetableComponent*>(object->GetComponent(COMPONENT_TARGETABLE))) {
            targetable->UpdateBodies();
        }
        zone->ApplyPendingObjects();
        return object;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            global.Update();
            level.Update(kFrameMs);
            physics.StepSimulation(kFrameMs);
        }
    }
    void Post(const EventRecord& event) { global.PostEvent(event); }
    PlayerComponent& Player() { return *level.GetPlayerComponent(); }
    CWeaponComponent& Pistol() {
        CWeaponManager& weapons = *Player().GetWeaponManager();
        return *weapons.GetInventory().at(static_cast<size_t>(weapons.FindWeapon(tools::kSamplePistolTemplate))).weapon;
    }
    int DeathsOf(int32_t id) const {
        int count = 0;
        for (size_t i = 0; i < events.ids.size(); ++i) {
            count += events.ids[i] == EVENT_TARGET_DEAD && events.As<EvTargetDead>(i).objectId == id ? 1 : 0;
        }
        return count;
    }

    CVeskSceneManager scene{nullptr, nullptr, nullptr};
    CGameObjectManager* library = nullptr;
    CZone* zone = nullptr;
    CGameObject* floor = nullptr;
    CGameObject* dummy = nullptr;
};

TEST_F(SamplePlayerScenarioTest, WalkAimAndThreeShotsDownTheDummy) {
    ASSERT_NE(level.GetPlayerComponent(), nullptr);
    ASSERT_NE(Player().GetWeaponManager(), nullptr);
    Frames(10); // the pistol comes up
    const int clip = Pistol().GetClip(0);
    ASSERT_GT(clip, 3);
    auto* health = static_cast<CHealthComponent*>(dummy->GetComponent(COMPONENT_HEALTH));
    ASSERT_NE(health, nullptr);

    // Two seconds toward the dummy with the stick 0.4 forward: about 4 units, still short of the dummy.
    EvStickMove move(EVENT_STICK_MOVE_4);
    move.y = -0.4f;
    Post(move);
    Frames(2000 / kFrameMs);
    Post(EvStickReleased(EVENT_STICK_RELEASED_2));
    Frames(3);
    const float walked = level.GetPlayer()->GetPosition().Y;
    EXPECT_GT(walked, 2.0f);
    EXPECT_LT(walked, 8.0f);

    // The iron sight comes up (the Aim clip leads to AimIdle); each press then plays AimAttack, which shoots once.
    Player().GetWeaponManager()->ToggleAim();
    Frames(15);
    EXPECT_TRUE(Player().GetWeaponManager()->IsAimingThroughSights());
    // The biped flinches at each hit that leaves it standing and falls as a ragdoll at the last.
    auto* animation = static_cast<CAnimationComponent*>(dummy->GetComponent(COMPONENT_ANIMATED));
    ASSERT_NE(animation, nullptr);
    const auto* ragdoll =
        static_cast<const CPhysicsRagdollComponent*>(dummy->GetComponent(CPhysicsRagdollComponent::kTypeId));
    ASSERT_NE(ragdoll, nullptr);
    const int idle = animation->FindClip("Idle");
    const int hit = animation->FindClip("Hit");
    ASSERT_GE(idle, 0);
    ASSERT_GE(hit, 0);
    EXPECT_EQ(animation->GetCurrentClip(), idle);
    const auto headHeight = [this] {
        dummy->GetSceneNode()->updateAbsolutePositionTree(true);
        return dummy->GetSceneNode()->getSceneNodeFromName("Bip01 Head")->getAbsolutePosition().Z -
               tools::kSampleFloorZ;
    };
    EXPECT_GT(headHeight(), 1.5f);
    for (int shot = 1; shot <= 3; ++shot) {
        Post(EvGeneric(29));
        Frames(1);
        Post(EvGeneric(30));
        bool reacted = false;
        for (int frame = 0; frame < 15; ++frame) {
            Frames(1);
            reacted = reacted || (shot == 3 ? animation->IsRagdollAttached() : animation->GetCurrentClip() == hit);
        }
        EXPECT_TRUE(reacted) << shot;
        EXPECT_EQ(Pistol().GetClip(0), clip - shot) << shot;
        EXPECT_EQ(health->IsDead(), shot == 3) << shot;
    }
    EXPECT_EQ(DeathsOf(tools::kSampleDummyId), 1);
    EXPECT_FLOAT_EQ(health->GetHealth(), 0.0f);
    // Once the fall is over the body lies on the floor, its limbs posing the skeleton, and stays.
    Frames(1000 / kFrameMs);
    EXPECT_EQ(ragdoll->GetState(), CPhysicsRagdollComponent::STATE_LYING);
    EXPECT_TRUE(animation->IsRagdollAttached());
    EXPECT_LT(headHeight(), 0.4f);
    EXPECT_TRUE(dummy->IsActive());
}

// Two seconds' walk sideways into the courtyard's right wall, from the level's start: the player stops against the
// wall's drawn face (its capsule's side within 0.1 units of it), as the wall's collision holds the drawn faces.
TEST_F(SamplePlayerScenarioTest, TheCourtyardWallStopsThePlayerWhereItIsDrawn) {
    Place(tools::kSampleCourtyardTemplate, {});
    CGameObject* player = level.GetPlayer();
    player->SetPosition({tools::kSampleStartX, 0.0f, tools::kSampleFloorZ});
    Frames(10);
    const float wall = tools::SampleCourtyardRightWallX();
    EvStickMove move(EVENT_STICK_MOVE_4);
    move.x = 1.0f;
    Post(move);
    Frames(2000 / kFrameMs);
    const vector3df stopped = player->GetPosition();
    Post(EvStickReleased(EVENT_STICK_RELEASED_2));
    Frames(3);
    EXPECT_NEAR(stopped.X + PlayerComponent::kCapsuleRadius, wall, 0.1f) << "stopped at " << stopped.X;
    EXPECT_NEAR(stopped.Y, 0.0f, 0.1f) << "straight across";
    EXPECT_NEAR(stopped.Z, tools::kSampleFloorZ, 0.05f) << "on the courtyard's floor";
}

// Two seconds' walk forward from the foot of the courtyard's steps: the mover climbs each step and stands on the
// platform beyond them, four steps' height above the floor.
TEST_F(SamplePlayerScenarioTest, TheCourtyardStepsCarryThePlayerUpToThePlatform) {
    Place(tools::kSampleCourtyardTemplate, {});
    CGameObject* player = level.GetPlayer();
    const float alongTheSteps = tools::SampleCourtyardStepsX();
    player->SetPosition({alongTheSteps, 2.0f, tools::kSampleFloorZ});
    Frames(10);
    EvStickMove move(EVENT_STICK_MOVE_4);
    move.y = -1.0f;
    Post(move);
    Frames(2000 / kFrameMs);
    Post(EvStickReleased(EVENT_STICK_RELEASED_2));
    Frames(10);
    const vector3df stood = player->GetPosition();
    EXPECT_NEAR(stood.Z, tools::kSampleFloorZ + 4.0f * tools::kSampleStepHeight, 0.05f) << "on the platform";
    EXPECT_GT(stood.Y, 6.0f) << "beyond the steps";
    EXPECT_NEAR(stood.X, alongTheSteps, 0.5f) << "up the steps, not beside them";
}

// A lethal hit: the weapon in hand plays "Death"; the death is done once that clip has led to "DeathEnd".
TEST_F(SamplePlayerScenarioTest, ALethalHitPlaysTheDeathClipAndIsDoneAtDeathEnd) {
    Frames(10); // the pistol comes up
    EXPECT_FALSE(Player().IsDeathAnimationDone());
    auto* health = static_cast<CHealthComponent*>(level.GetPlayer()->GetComponent(COMPONENT_HEALTH));
    ASSERT_NE(health, nullptr);
    TDamageInfo damage;
    damage.amount = 500.0f;
    health->TakeDamage(&damage, false, false);
    ASSERT_TRUE(level.GetPlayer()->IsDead());
    EXPECT_EQ(Pistol().GetCurrentStateName(), "Death");
    Frames(400 / kFrameMs);
    EXPECT_FALSE(Player().IsDeathAnimationDone()) << "the 500 ms clip still plays";
    Frames(200 / kFrameMs);
    EXPECT_EQ(Pistol().GetCurrentStateName(), "DeathEnd");
    EXPECT_TRUE(Player().IsDeathAnimationDone());

    // The restart at the checkpoint brings the pistol back up, ready to shoot.
    Player().RestartAtCheckpoint();
    Frames(2);
    EXPECT_FALSE(level.GetPlayer()->IsDead());
    EXPECT_EQ(Pistol().GetCurrentStateName(), "Idle");
    EXPECT_FALSE(Player().IsDeathAnimationDone());
}

} // namespace
