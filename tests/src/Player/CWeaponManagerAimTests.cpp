// The weapon manager's aim: the plain aim's range and hits, the aim assist's wait, bend, turn requests and
// walls, the iron-sight toggle, the power scores, and the look rotation they share.
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "tests/src/Player/AimTargets.h"

#include "tests/src/Navigation/StaticWorld.h"
#include "tests/src/Player/HealthTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

// The angle between two directions, in degrees.
float AngleBetween(vector3df a, vector3df b) {
    a.normalize();
    b.normalize();
    return std::acos(std::clamp(a.dotProduct(b), -1.0f, 1.0f)) * 57.29578f;
}

// A manager whose current weapon the test sets: its range, its sights and whether it may aim now.
class TestWeapons : public CWeaponManager {
public:
    bool GetAimWeapon(TAimWeapon& out) const override {
        if (!hasWeapon) {
            return false;
        }
        out = weapon;
        return true;
    }
    // The weapon may go to its sights in its idle states 3, 4 and 38.
    bool CanCurrentWeaponAim() const override { return state == 3 || state == 4 || state == 38; }
    void AimCurrentWeapon() override { aiming = true; }
    void UnaimCurrentWeapon(bool animated) override {
        aiming = false;
        unaims.push_back(animated);
    }
    bool IsAimingThroughSights() const override { return aiming; }

    bool hasWeapon = true;
    TAimWeapon weapon;
    int32_t state = 3;
    bool aiming = false;
    std::vector<bool> unaims;
};

class WeaponAimTest : public tests::AimTargets<tests::StaticWorld<tests::HealthWorldTest>> {
protected:
    void SetUp() override {
        AimTargets::SetUp();
        // Level 0 is never used by the assist; level 1: hip radius 1, blend to the target at 2/s, wait 200 ms
        // for a target and 100 ms after one, return at 4/s, hip turns of 200 ms, aiming turns of 100 ms.
        CContainerAutoAimCoefs coefs;
        coefs.values1 = {1.0f, 2.0f, 1.0f, 2.0f};
        coefs.value1 = 200;
        coefs.value3 = 4.0f;
        coefs.value4 = 100;
        coefs.value5 = 0.005f;
        coefs.value6 = 300;
        coefs.values2 = {1.0f, 0.01f, 30.0f, 20.0f};
        data.autoAimCoefs = {CContainerAutoAimCoefs{}, coefs};
        weapons.weapon.range = 50.0f;
    }
    void TearDown() override {
        level.GetZoneManager()->Clear();
        StaticWorld::TearDown();
    }
    // The floor, the boxes and the player at the origin looking along +y, its eye 1 unit up.
    void MakeScene(const std::vector<std::pair<vector3df, vector3df>>& boxes = {}) {
        BuildWorld(60.0f, 3, boxes);
        player = &MakeObject(15);
        player->SetRotation(0.0f, 0.0f, 0.0f);
        ASSERT_GT(player->GetForwardAxis().Y, 0.99f);
        weapons.SetAimOwner(player, &data);
        zone = new CZone;
        zone->AddActiveRef();
        level.GetZoneManager()->AddZone(zone);
    }
    // An upright target (radius 0.5, 2 high) standing at the point, in the active zone.
    CGameObject& MakeTarget(const vector3df& at) { return MakeUprightTarget(at, *zone); }
    // One aim frame of 33 ms looking along the view; answers the turn request.
    int32_t Step(const quaternion& view = {}) {
        int32_t turn = 0;
        weapons.Update(33, eye, view, target, turn, false);
        return turn;
    }
    vector3df AimForward() const { return ForwardOfRotation(weapons.GetAimRotation()); }
    vector3df AimPoint() const {
        vector3df point;
        EXPECT_TRUE(weapons.GetAimPoint(point));
        return point;
    }

    CComponentWeaponManager data;
    TestWeapons weapons;
    CGameObject* player = nullptr;
    CZone* zone = nullptr;
    const vector3df eye{0.0f, 0.0f, 1.0f};
    vector3df target;
};

TEST(LookRotationTest, LooksAlongTheDirectionWithZUp) {
    for (const vector3df d :
         {vector3df(0, 1, 0), vector3df(1, 0, 0), vector3df(-3, -4, 2), vector3df(0, 0, 5), vector3df(0, 0, -1)}) {
        const quaternion q = LookRotationFromDirection(d);
        EXPECT_LT(AngleBetween(ForwardOfRotation(q), d), 0.01f) << d.X << " " << d.Y << " " << d.Z;
        EXPECT_NEAR(q.getLengthSQ(), 1.0f, 1e-5f);
    }
    // The level look keeps the right axis horizontal (no roll).
    vector3df right(1, 0, 0);
    RotateVectorByQuaternion(right, LookRotationFromDirection({-3, -4, 2}));
    EXPECT_NEAR(right.Z, 0.0f, 1e-5f);
    // A zero direction keeps the given rotation.
    const quaternion keep = QuaternionFromEulerDegrees({10.0f, 0.0f, 40.0f});
    EXPECT_EQ(LookRotationFromDirection({0, 0, 0}, keep), keep);
}

TEST_F(WeaponAimTest, WithoutAssistTheAimPointLiesAtRangeOrOnTheHit) {
    host.aimAssistLevel = 0;
    MakeScene({{{-5.0f, 20.0f, 0.0f}, {5.0f, 21.0f, 5.0f}}});
    struct Case {
        float yaw;
        int32_t objectTemplate;
        float range;
        vector3df expected;
    };
    // Facing the wall at y = 20 or away from it; the no-ray weapon and ranges beyond the cap.
    for (const Case c : {Case{180.0f, -1, 50.0f, {0, -50, 1}}, Case{0.0f, -1, 50.0f, {0, 20, 1}},
                         Case{0.0f, CWeaponManager::kNoRayWeaponTemplate, 50.0f, {0, 50, 1}},
                         Case{180.0f, -1, 20000.0f, {0, -10000, 1}}}) {
        weapons.weapon.objectTemplateId = c.objectTemplate;
        weapons.weapon.range = c.range;
        const quaternion view = QuaternionFromEulerDegrees({0.0f, 0.0f, c.yaw});
        EXPECT_EQ(Step(view), 0);
        EXPECT_LT(AimPoint().getDistanceFrom(c.expected), 0.05f) << c.yaw << " " << c.objectTemplate;
        if (c.objectTemplate == CWeaponManager::kNoRayWeaponTemplate) {
            EXPECT_EQ(weapons.GetAimedTarget().object, nullptr);
        }
    }
    // Without a weapon the aim reaches 10000 units.
    weapons.hasWeapon = false;
    Step(QuaternionFromEulerDegrees({0.0f, 0.0f, 180.0f}));
    EXPECT_NEAR(AimPoint().Y, -10000.0f, 0.5f);
}

TEST_F(WeaponAimTest, TheAssistWaitsForTheAcquireDelayThenBendsTowardTheTarget) {
    MakeScene();
    CGameObject& dummy = MakeTarget({0.6f, 20.0f, 0.0f});
    // 200 ms of waiting: six frames leave the aim on the view and ask for no turn.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Step(), 0) << i;
        EXPECT_LT(AngleBetween(AimForward(), {0, 1, 0}), 1e-3f) << i;
    }
    // The seventh: the turn request (1 / hip rate = 200 ms) toward the target point, and the bend starts.
    EXPECT_EQ(Step(), 200);
    EXPECT_LT(target.getDistanceFrom({0.6f, 20.0f, 1.0f}), 0.6f);
    const float full = AngleBetween(target - eye, {0, 1, 0});
    // Blend 1 - 33 ms x 2/s: the aim has moved 6.6% of the way.
    EXPECT_NEAR(AngleBetween(AimForward(), target - eye), full * (1.0f - 0.066f), full * 0.02f);
    int turns = 1;
    for (int i = 0; i < 15; ++i) {
        turns += Step() == 200 ? 1 : 0;
    }
    EXPECT_EQ(turns, 16); // a request every tracked frame
    EXPECT_LT(AngleBetween(AimForward(), target - eye), 0.01f);
    EXPECT_EQ(weapons.GetAimedTarget().object, &dummy);
    EXPECT_EQ(weapons.GetAimAssistLookHold(), 300);

    // The target leaves: the release delay (100 ms), then one cancelling request and the way back.
    dummy.SetActive(false);
    std::vector<int32_t> requests;
    for (int i = 0; i < 12; ++i) {
        requests.push_back(Step());
    }
    EXPECT_EQ(requests, (std::vector<int32_t>{0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Returning at 4/s: about 8 frames.
    EXPECT_LT(AngleBetween(AimForward(), {0, 1, 0}), 0.01f);
}

TEST_F(WeaponAimTest, ATargetBehindAWallIsNotTaken) {
    MakeScene({{{-5.0f, 10.0f, 0.0f}, {5.0f, 11.0f, 5.0f}}});
    MakeTarget({0.6f, 20.0f, 0.0f});
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Step(), 0) << i;
    }
    EXPECT_LT(AngleBetween(AimForward(), {0, 1, 0}), 1e-3f);
    EXPECT_EQ(weapons.GetAimAssistState().target.Get(), nullptr);
}

TEST_F(WeaponAimTest, TheIronSightAimsOnlyInTheWeaponsIdleStatesAndSnapsToATarget) {
    MakeScene();
    // The player's behaviour without its data: no weapon manager of its own.
    auto* behaviour = new PlayerComponent(player);
    player->AddComponent(behaviour);
    MakeTarget({2.0f, 20.0f, 0.0f}); // about 6 degrees off the view: inside the 30 x 20 degree frustum
    host.aimAssistLevel = 0;
    Step();
    host.aimAssistLevel = 1;
    weapons.state = 2;
    weapons.ToggleAim();
    EXPECT_FALSE(weapons.aiming);
    EXPECT_FALSE(behaviour->IsTurning());
    weapons.state = 3;
    weapons.ToggleAim();
    EXPECT_TRUE(weapons.aiming);
    EXPECT_TRUE(behaviour->IsTurning());
    weapons.ToggleAim();
    EXPECT_FALSE(weapons.aiming);
    EXPECT_EQ(weapons.unaims, (std::vector<bool>{true}));
    weapons.LeaveAim(); // not aiming: nothing
    weapons.CancelAim();
    EXPECT_EQ(weapons.unaims, (std::vector<bool>{true, false}));
}

TEST_F(WeaponAimTest, PowerInfluenceScoresLiftAndPush) {
    MakeScene();
    struct Case {
        int32_t kind;
        vector3df at;
        bool valid;
        float value; // kind 1: the score; kind 0: the push's length
    };
    const Case cases[] = {
        {1, {0, 30, 0}, true, 1.3f},   {1, {0, -60, 0}, true, 0.0f},   {1, {0, 61, 0}, false, 0.0f},
        {0, {0, 10, 0}, true, 17.78f}, {0, {0, 0.5f, 0}, false, 0.0f}, {0, {0, 17, 0}, false, 0.0f},
        {0, {0, 3, 7}, false, 0.0f},   {0, {10, 10, 0}, false, 0.0f}, // 45 degrees aside
        {2, {0, 10, 0}, false, 0.0f},
    };
    for (const Case& c : cases) {
        // The scores measure to the centre of the object's bounding box: that centre goes to the point.
        CGameObject& object = MakeObject();
        const vantor::core::aabbox3df box = object.GetWorldBoundingBox();
        object.SetPosition(c.at - ((box.MinEdge + box.MaxEdge) * 0.5f - object.GetPosition()));
        float out[3] = {};
        ASSERT_EQ(CWeaponManager::GetPowerInfluence(c.kind, *player, object, out), c.valid)
            << c.kind << " " << c.at.X << " " << c.at.Y << " " << c.at.Z;
        if (!c.valid) {
            continue;
        }
        if (c.kind == 1) {
            EXPECT_NEAR(out[0], c.value, 1e-3f);
        } else {
            const vector3df push(out[0], out[1], out[2]);
            EXPECT_NEAR(push.getLength(), c.value, 0.01f);
            // Tilted up by 18 degrees when the player looks level.
            EXPECT_NEAR(std::asin(push.Z / push.getLength()) * 57.29578f, 18.0f, 0.01f);
            EXPECT_NEAR(push.X, 0.0f, 1e-4f);
        }
    }
}

TEST_F(WeaponAimTest, ThePlayerTurnsAsTheAimAsksAndStopsWhenItCancels) {
    MakeScene();
    player->SetPosition({0.0f, 0.0f, 1.0f}); // the test player's eye is at its feet
    CComponentPlayerComponent playerData;
    auto* behaviour = AddComponent<PlayerComponent>(*player, COMPONENT_PLAYER, &Keep(playerData));
    // Its own manager (made by its data) aims for it with the test's aim-assist records.
    CWeaponManager* manager = behaviour->GetWeaponManager();
    ASSERT_NE(manager, nullptr);
    manager->SetAimOwner(player, &data);
    CGameObject& dummy = MakeTarget({0.6f, 20.0f, 0.0f});
    for (int i = 0; i < 6; ++i) {
        behaviour->UpdateWeaponsAndPowers(33, true);
        EXPECT_FALSE(behaviour->IsTurning()) << i; // the acquire delay
    }
    behaviour->UpdateWeaponsAndPowers(33, true);
    EXPECT_TRUE(behaviour->IsTurning());
    EXPECT_EQ(behaviour->lookHoldReload, 300);
    // The target goes while the aim still bends toward it (no release wait then): the turn is cancelled.
    dummy.SetActive(false);
    behaviour->pitchStep = 2.0f;
    behaviour->UpdateWeaponsAndPowers(33, true);
    EXPECT_FALSE(behaviour->IsTurning());
    EXPECT_EQ(behaviour->pitchStep, 0.0f);
}

} // namespace
