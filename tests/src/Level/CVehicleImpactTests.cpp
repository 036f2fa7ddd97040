// A player's impact body: the run-over damage a jeep deals (host and client), who takes none, the knock-back that
// arrives from another device, and nothing at all outside a session.
#include "Physics/CVehicleImpactComponent.h"

#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentVehicleImpact.h"
#include "Physics/CRigidBody.h"
#include "Player/CHealthComponent.h"

#include "tests/src/Level/VehicleCarFixture.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace vehicletest;
using vantor::core::vector3df;

namespace {

// The damage limits follow from this: a fifth is 40 points and three fifths are 120.
constexpr float kVictimHealth = 200.0f;
// These numbers pick the player's slot in the session and also travel as single bytes in the
// messages.
constexpr int32_t kDriverId = 0;
constexpr int32_t kVictimId = 2;

class CVehicleImpactTest : public CVehicleBaseTest {
protected:
    // The jeep driven by player 0 (team 1) and player 2's body (team 2, 200 points) with its capsule.
    void MakeScene(GameMpManager& session) {
        // The session comes from the caller, so the same scene serves a host, a client and a game
        // without a session. The driver must be in both the session's slot and the car, as the
        // damage tests need a player number and a team for him.
        car = MakeCar();
        driver = &MakeObject(60);
        driver->SetTeam(1);
        session.GetPlayer(kDriverId).gameObject = driver;
        car->SetDriver(driver);
        victim = &MakeObject(62);
        victim->SetTeam(2);
        victim->SetActive(true);
        // Ten units ahead of the car, so the two do not meet unless a test brings them together.
        victim->SetPosition({0.0f, 10.0f, 1.0f});
        CComponentHealth& health = Keep(CComponentHealth{});
        health.maxHealth = kVictimHealth;
        AddComponent<CHealthComponent>(*victim, COMPONENT_HEALTH, &health)->Init();
        victim->SetHealth(kVictimHealth);
        session.GetPlayer(kVictimId).gameObject = victim;
        CComponentVehicleImpact& record = Keep(CComponentVehicleImpact{});
        record.capsules.push_back({2.0f, 0.5f});
        impact = AddComponent<CVehicleImpactComponent>(*victim, CVehicleImpactComponent::kTypeId, &record);
        impact->Init();
    }

    // Another MakeScene call points these four at the new scene's objects, which is how the damage
    // cases get a fresh jeep and victim each time.
    CVehicleCarComponent* car = nullptr;
    CGameObject* driver = nullptr;
    CGameObject* victim = nullptr;
    CVehicleImpactComponent* impact = nullptr;
};

TEST_F(CVehicleImpactTest, TheBodyIsAnUprightSleepingCapsuleOfThePlayersGroup) {
    tests::HostedSession session(true);
    MakeScene(session);
    const CRigidBody* body = impact->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsInWorld());
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_EQ(body->GetGroup(), 0x0200);
    // The mask 0x0106 is bits 1, 2 and 8. The body's own group, 0x0200, is bit 9 and not among
    // them, so the mask does not ask for contacts between two such bodies.
    EXPECT_EQ(body->GetMask(), 0x0106);
    EXPECT_EQ(body->GetMass(), 100.0f);
    EXPECT_TRUE(impact->IsBodyEnabled());
    // The player stands at a height of 1, so waiting means 1 + 4 = 5, and the first update brings
    // the body to 1 + 2 = 3.
    EXPECT_EQ(body->GetPosition(), vector3df(0.0f, 10.0f, 5.0f)) << "waiting 4 above the player";
    impact->Update(33);
    EXPECT_EQ(body->GetPosition(), vector3df(0.0f, 10.0f, 3.0f)) << "at rest 2 above";
    // State 2 is a sleeping body; the knock-back test below sees it change to 1 when the body
    // wakes.
    EXPECT_EQ(body->GetActivationState(), 2);
    // The reset takes the body out of the world but does not destroy it: the same pointer is asked
    // again here and after OnNodesChanged has put it back.
    impact->ResetBody();
    EXPECT_FALSE(body->IsInWorld());
    EXPECT_FALSE(impact->IsBodyEnabled());
    impact->OnNodesChanged();
    EXPECT_TRUE(body->IsInWorld());
    EXPECT_TRUE(impact->IsBodyEnabled());
}

TEST_F(CVehicleImpactTest, RunOverDamageGrowsWithSpeedFromAFifthToThreeFifths) {
    struct Case {
        const char* what;
        // The sign gives the direction and does not matter for the damage, as the reversing case
        // shows.
        float speedKmH;
        float limitKmH;
        bool sameTeam;
        bool gunnerIsVictim;
        bool hit;
        float damage;
    };
    // The share of health is 0.2 + 0.4 * |speed| / limit, with the quotient held at 1. For -25 at
    // a limit of 50 that is 0.2 + 0.4 * 0.5 = 0.4, or 80 points; 90 at a limit of 50 stays at 0.6,
    // or 120 points. A limit of 0 or -1 allows no quotient and gives the full 0.6.
    const Case cases[] = {
        {"at the speed limit", 50.0f, 50.0f, false, false, true, 0.6f * kVictimHealth},
        {"past the speed limit", 90.0f, 50.0f, false, false, true, 0.6f * kVictimHealth},
        {"almost standing", 0.0f, 50.0f, false, false, true, 0.2f * kVictimHealth},
        {"half the limit, reversing", -25.0f, 50.0f, false, false, true, 0.4f * kVictimHealth},
        {"speed limit -1", 10.0f, -1.0f, false, false, true, 0.6f * kVictimHealth},
        {"speed limit 0", 10.0f, 0.0f, false, false, true, 0.6f * kVictimHealth},
        {"same team", 50.0f, 50.0f, true, false, true, 0.0f},
        {"the victim at the vehicle's gun", 50.0f, 50.0f, false, true, false, 0.0f},
    };
    for (const bool hosting : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (hosting ? " (host)" : " (client)"));
            tests::HostedSession session(hosting);
            // Emptied before the scene is built, so that the packet read later does not hold
            // earlier messages.
            session.ResetOutgoingPacket();
            MakeScene(session);
            car->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, c.limitKmH, 0);
            car->SetSpeedKmH(c.speedKmH);
            // The driver is in team 1, so this makes the two allies. The hit is still noted, but
            // with a damage of 0.
            if (c.sameTeam) {
                victim->SetTeam(1);
            }
            if (c.gunnerIsVictim) {
                car->SetGunner(victim);
            }
            // The contact is reported by hand, with no simulation step, so the speed set above is
            // exactly the one the damage is worked out from.
            impact->OnCollisionBegin(car->GetOwner());
            EXPECT_EQ(impact->IsHit(), c.hit);
            const float dealt = hosting ? kVictimHealth - victim->GetHealth() : 0.0f;
            if (hosting) {
                EXPECT_NEAR(dealt, c.damage, 1e-3f);
                // The host takes the health away itself and has nothing to report.
                EXPECT_TRUE(session.GetBroadcastPacket().empty());
                continue;
            }
            EXPECT_EQ(victim->GetHealth(), kVictimHealth) << "a client only reports";
            const std::vector<uint8_t> packet = session.GetBroadcastPacket();
            // A victim at the gun gives no hit and so no packet. A team mate is a hit, so the
            // client does send one, with a damage of 0.
            if (!c.hit) {
                EXPECT_TRUE(packet.empty());
                continue;
            }
            // One byte for the message type, one for the driver, one for the victim and four for
            // the damage as a float.
            ASSERT_EQ(packet.size(), 7u);
            EXPECT_EQ(packet[0], 155);
            EXPECT_EQ(packet[1], kDriverId);
            EXPECT_EQ(packet[2], kVictimId);
            EXPECT_NEAR(message_words::GetFloat(packet.data() + 3), c.damage, 1e-3f);
        }
    }
}

// The host takes a run-over from the driver's own device only, while it drives a listed vehicle at the victim, and
// no more than the vehicle deals at its speed limit (three fifths of the victim's 200).
TEST_F(CVehicleImpactTest, TheHostDealsAReportedRunOverAndRefusesImpossibleOnes) {
    // The device number differs from the driver's player number, 0, so a mix-up of the two would
    // show.
    constexpr int32_t kDriverDevice = 1;
    tests::HostedSession session(true);
    MakeScene(session);
    // A report needs all of this to be believed: the driver known on that device, his status and
    // slot active, the car listed, and the victim close by. The refusals below then break one
    // condition at a time.
    session.AddPlayerDetails("driver", kDriverDevice, kDriverId, nullptr);
    session.SetPlayerStatusActive(kDriverId);
    session.GetPlayer(kDriverId).active = true;
    session.AddVehicle(car->GetOwner());
    victim->SetPosition({0.0f, 3.0f, 0.5f});
    auto message = [](float damage, uint8_t victimId, uint8_t driverId = kDriverId) {
        std::vector<uint8_t> bytes{155, driverId, victimId, 0, 0, 0, 0};
        message_words::PutFloat(bytes.data() + 3, damage);
        return bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In order: not a number, negative, infinite, more than the victim's 200 points, a player
    // number with no body in this scene, 130 where the vehicle can deal at most 120, and a driver
    // byte that names the victim.
    for (const std::vector<uint8_t>& refused :
         {message(nan, kVictimId), message(-1.0f, kVictimId), message(inf, kVictimId),
          message(kVictimHealth + 1.0f, kVictimId), message(10.0f, 7), message(130.0f, kVictimId),
          message(10.0f, kVictimId, kVictimId)}) {
        EXPECT_FALSE(session.HandleRunOverDamageMessage(refused.data(), refused.size(), kDriverDevice));
    }
    // 80 points lie below the cap of 120, so these bytes are refused below only for what surrounds
    // them. The last call accepts the very same bytes.
    const std::vector<uint8_t> fair = message(80.0f, kVictimId);
    EXPECT_FALSE(session.HandleRunOverDamageMessage(fair.data(), fair.size(), 2)) << "another device's word";
    victim->SetPosition({0.0f, 500.0f, 0.5f});
    EXPECT_FALSE(session.HandleRunOverDamageMessage(fair.data(), fair.size(), kDriverDevice)) << "far off";
    // The victim is put back near the car, so that the missing driver is the only reason left for
    // the next refusal.
    victim->SetPosition({0.0f, 3.0f, 0.5f});
    car->SetDriver(nullptr);
    EXPECT_FALSE(session.HandleRunOverDamageMessage(fair.data(), fair.size(), kDriverDevice)) << "on foot";
    // None of the refused messages may have cost any health.
    EXPECT_EQ(victim->GetHealth(), kVictimHealth);
    car->SetDriver(driver);
    EXPECT_TRUE(session.HandleRunOverDamageMessage(fair.data(), fair.size(), kDriverDevice));
    EXPECT_EQ(victim->GetHealth(), kVictimHealth - 80.0f);
}

TEST_F(CVehicleImpactTest, AReceivedKnockBackWakesTheBodyForTwoFrames) {
    tests::HostedSession session(false);
    MakeScene(session);
    auto message = [](const vector3df& velocity) {
        // Fourteen bytes: the type, the player, and the velocity as three floats at offsets 2, 6
        // and 10.
        std::vector<uint8_t> bytes(14, 0);
        bytes[0] = 154;
        bytes[1] = kVictimId;
        message_words::PutFloat(bytes.data() + 2, velocity.X);
        message_words::PutFloat(bytes.data() + 6, velocity.Y);
        message_words::PutFloat(bytes.data() + 10, velocity.Z);
        return bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The third velocity has no large part by itself, but its length is about 113, which is too
    // fast. A refused message must leave the frame count at 0.
    for (const vector3df& refused :
         {vector3df(nan, 0.0f, 0.0f), vector3df(1e9f, 0.0f, 0.0f), vector3df(0.0f, 80.0f, 80.0f)}) {
        const std::vector<uint8_t> bytes = message(refused);
        EXPECT_FALSE(session.HandleImpactVelocityMessage(bytes.data(), bytes.size()));
        EXPECT_EQ(impact->GetKnockBackFrames(), 0);
    }
    // One update puts the body to sleep first; otherwise the change to the waking state could not
    // be seen.
    impact->Update(33);
    ASSERT_EQ(impact->GetBody()->GetActivationState(), 2);
    const std::vector<uint8_t> push = message({0.0f, 8.0f, 3.0f});
    ASSERT_TRUE(session.HandleImpactVelocityMessage(push.data(), push.size()));
    EXPECT_EQ(impact->GetKnockBackFrames(), 2);
    EXPECT_EQ(impact->GetBody()->GetActivationState(), 1);
    EXPECT_EQ(impact->GetBody()->GetLinearVelocity(), vector3df(0.0f, 8.0f, 3.0f));
    // The object follows only inside a zone.
    CZone& zone = *new CZone;
    // The zone has to be in place before the next update, as the body would otherwise fly without
    // the player.
    level.GetZoneManager()->AddZone(&zone);
    victim->SetZone(&zone);
    const vector3df before = victim->GetPosition();
    // The step moves the body and the update after it carries the player along, so the order
    // cannot be swapped. Two such pairs use up the two knock-back frames.
    physics.StepSimulation(33);
    impact->Update(33);
    EXPECT_GT(victim->GetPosition().Y, before.Y) << "the player follows the flying body";
    physics.StepSimulation(33);
    impact->Update(33);
    EXPECT_EQ(impact->GetKnockBackFrames(), 0);
}

// The physics world reports the jeep meeting the capsule: the host's driver hurts the player, who flies off.
TEST_F(CVehicleImpactTest, AJeepDrivenIntoThePlayerKnocksHimAwayAndHurtsHim) {
    tests::HostedSession session(true);
    MakeScene(session);
    CZone& zone = *new CZone;
    level.GetZoneManager()->AddZone(&zone);
    victim->SetZone(&zone);
    victim->SetPosition({0.0f, 6.0f, 0.0f});
    impact->OnNodesChanged();
    car->SetState(CVehicleComponent::STATE_EXTERNAL, 0);
    car->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, 80.0f, 0);
    SVehicleBodyState state;
    car->GetBodyState(state);
    // 12 units a second are 43.2 km/h. Against the limit of 80 set above, that speed would cost
    // 0.2 + 0.4 * 0.54, about 0.42 of the health.
    state.linearVelocity[1] = 12.0f;
    car->SetBodyState(state);
    // At most 60 frames of 16 ms, or 0.96 s. At 12 units a second the jeep covers about 11.5 units
    // in that time, enough for the 6 to the player, and the loop ends at the hit.
    for (int frame = 0; frame < 60 && !impact->IsHit(); ++frame) {
        car->PreUpdate();
        car->SetEngineForce(kMaxForce);
        car->Update(16);
        impact->Update(16);
        physics.StepSimulation(16);
        // The object's frame hands it the contacts of the step.
        victim->UpdateTouchingObjects();
    }
    ASSERT_TRUE(impact->IsHit());
    // The speed at impact is up to the physics, so the test checks bounds with one percent to
    // spare: health below 162 and above 78, where the exact limits are 160 and 80.
    EXPECT_LT(victim->GetHealth(), kVictimHealth * 0.81f) << "at least a fifth of the health";
    EXPECT_GT(victim->GetHealth(), kVictimHealth * 0.39f) << "at most three fifths";
    const vector3df before = victim->GetPosition();
    for (int frame = 0; frame < 5; ++frame) {
        physics.StepSimulation(16);
        impact->Update(16);
    }
    EXPECT_GT(victim->GetPosition().getDistanceFrom(before), 0.1f) << "the player flies with the capsule";
}

TEST_F(CVehicleImpactTest, OutsideASessionNothingMovesAndNobodyIsHurt) {
    // A plain manager that neither hosts nor joins, unlike the hosted sessions used above.
    GameMpManager offline;
    MakeScene(offline);
    const vector3df waiting = impact->GetBody()->GetPosition();
    // In a session this update would lower the body from 4 to 2 above the player; here it must
    // stay where it waits.
    impact->Update(33);
    EXPECT_EQ(impact->GetBody()->GetPosition(), waiting);
    car->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, 50.0f, 0);
    // Right at the speed limit, where a hit in a session would cost 120 points.
    car->SetSpeedKmH(50.0f);
    impact->OnCollisionBegin(car->GetOwner());
    EXPECT_EQ(victim->GetHealth(), kVictimHealth);
}

} // namespace
