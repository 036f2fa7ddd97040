// The commands that move the local player between its rides, steer the bike and tune self-driving cars.
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerBikeConfig.h"
#include "Physics/CCarAIComponent.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Physics/CVehicleCarComponent.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include "tests/src/Player/MechCockpitLevel.h"
#include "tests/src/Multiplayer/VehicleMessageDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// Drives the vehicle commands through script chunks and checks which ride is enabled, what
// settings it took and, in a session, which messages would be sent. One active zone holds
// everything, with waypoint 60 already in it. Tests that need the player call MakeRider before
// Run, since it creates the on-foot behaviour and the rides whose pointers the tests read. The
// self-driving car tests mostly need no player and build on PlaceCar.
class VehicleCommandTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        // The vehicle component types are registered before any test adds one by its type id.
        RegisterVehicleComponents();
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        auto* waypoint = new CWayPointObject(60, {10.0f, 20.0f, 0.0f}); // the zone owns it
        zone.AddWaypoint(waypoint);
    }
    // As the objects may outlast a test's own scope, the player is cleared and each one is taken
    // out of the zone before the base fixture dismantles the world.
    void TearDown() override {
        level.SetPlayer(nullptr);
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        ComponentWorldTest::TearDown();
    }
    void Run(const std::string& text) {
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }
    // The local player on foot with every ride, each disabled.
    void MakeRider() {
        CGameObject& object = MakeObject(15);
        onFoot = new PlayerComponent(&object);
        object.AddComponent(onFoot);
        bike = AddComponent<CPlayerBikeComponent>(object, CPlayerBikeComponent::kTypeId, nullptr);
        car = AddComponent<CPlayerCarComponent>(object, CPlayerCarComponent::kTypeId, nullptr);
        gun = AddComponent<CPlayerMachineGunComponent>(object, CPlayerMachineGunComponent::kTypeId, nullptr);
        mech = AddComponent<CPlayerMechComponent>(object, CPlayerMechComponent::kTypeId, nullptr);
        jeep = AddComponent<CPlayerJeepComponent>(object, CPlayerJeepComponent::kTypeId, nullptr);
        // All rides start disabled, so on foot is the one active way of moving and each test can
        // see exactly what a command switched on.
        for (IComponent* ride :
             {static_cast<IComponent*>(bike), static_cast<IComponent*>(car), static_cast<IComponent*>(gun),
              static_cast<IComponent*>(mech), static_cast<IComponent*>(jeep)}) {
            ride->SetEnabled(false);
        }
        MakePlayer(object);
        // The mech is allowed last, once the object carrying it has become the level's player.
        mechLevel.Allow(level, *mech);
    }
    // The level's bike flag on, and the bike set up for it.
    void AllowBike() {
        // The level's properties are copied and replaced as a whole, so the other settings stay as
        // they were and just the bike flag changes.
        auto properties = std::make_unique<CComponentLevelProperties>(*level.GetLevelProperties());
        properties->hoverBikeAllowed = true;
        level.SetLevelProperties(std::move(properties));
        // Init runs again after the flag is on, as the bike was added while the level still had
        // its earlier properties.
        bike->Init();
    }
    CGameObject& Place(int32_t id) {
        CGameObject& object = MakeObject();
        object.SetId(id);
        object.SetZone(&zone);
        level.PreUpdate();
        return object;
    }

    CScriptManager* scripts = nullptr;
    CZone& zone = *new CZone;
    PlayerComponent* onFoot = nullptr;
    CPlayerBikeComponent* bike = nullptr;
    CPlayerCarComponent* car = nullptr;
    CPlayerMachineGunComponent* gun = nullptr;
    CPlayerMechComponent* mech = nullptr;
    CPlayerJeepComponent* jeep = nullptr;
    tests::MechCockpitLevel mechLevel;
};

TEST_F(VehicleCommandTest, WithoutAPlayerEveryCommandDoesNothing) {
    // The target object exists, which leaves the absent player as the reason for nothing to
    // happen.
    Place(30);
    // The string pieces join without a space between them, which Lua accepts after a closing
    // parenthesis. The check itself is in Run, which fails if any of these calls raises an error.
    Run("PlayerBikeMoveTo(60, 0, 'ride') SetBikeRoad(60) SwitchToPlayerBike(30) SwitchToPlayerOnFoot()"
        "SwitchToCar(30) SwitchToCar() SwitchToMachineGun(30) SwitchToMech(30) SwitchToPlayerControlledFly()"
        "SwitchToPlayerLimitedControl()");
    SUCCEED();
}

TEST_F(VehicleCommandTest, TheBikeArrivesAlongItsHeadingAndTakesItsSettings) {
    MakeRider();
    AllowBike();
    // The second waypoint has to be in the zone before the first one's Init, which resolves the
    // next id 62 through that zone.
    auto* further = new CWayPointObject(62, {10.0f, 80.0f, 0.0f}); // the zone owns it
    zone.AddWaypoint(further);
    CWayPointObject* first = level.GetZoneManager()->FindWaypoint(60);
    ASSERT_NE(first, nullptr);
    first->SetNextId(62);
    first->Init(&zone);
    Run("PlayerBikeMoveTo(60, 0, 'jump') SetBikeRoad(60)");
    EXPECT_EQ(bike->GetState(), CPlayerBikeComponent::STATE_SCRIPTED_MOVE);
    EXPECT_EQ(bike->GetCurveEnd(), vector3df(10.0f, 20.0f, 0.0f));
    // Normalising leaves the direction alone to be compared, so the test does not depend on how
    // long the curve's tangent is.
    vector3df arrival = bike->GetCurveEndTangent();
    arrival.normalize();
    EXPECT_NEAR(arrival.X, 0.0f, 1e-6f);
    EXPECT_NEAR(arrival.Y, 1.0f, 1e-6f) << "heading 0 arrives along +Y";
    // The road leads to the waypoint after the named one: SetBikeRoad(60) yields 62, which is
    // where the bike heads next.
    EXPECT_EQ(bike->GetRoadWaypoint(), further);
    Run("PlayerBikeMoveTo(60, 2.9, 'turn') SetBikeRoad(61)");
    arrival = bike->GetCurveEndTangent();
    arrival.normalize();
    // The 2.9 is cut to 2, giving an X of about -0.909; keeping the fraction would give about
    // -0.239. The minus sign shows that a positive heading turns from +Y towards -X.
    EXPECT_NEAR(arrival.X, -std::sin(2.0f), 1e-6f) << "the heading is taken in whole radians";
    EXPECT_EQ(bike->GetRoadWaypoint(), nullptr) << "an unknown waypoint clears the road";

    CGameObject& carrier = Place(30);
    CComponentPlayerBikeConfig& settings = Keep(CComponentPlayerBikeConfig{});
    // A value other than the default 0 shows whether the carrier's settings were really taken.
    settings.hardTurnThreshold = 7;
    AddComponent(carrier, CPlayerBikeConfigComponent::kTypeId, &settings);
    // A missing carrier does not stop the switch itself: the bike is enabled and the walker
    // disabled, just without new settings.
    Run("SwitchToPlayerBike(31)");
    EXPECT_EQ(bike->GetSettings().hardTurnThreshold, 0) << "a missing carrier keeps the settings";
    EXPECT_TRUE(bike->IsEnabled());
    EXPECT_FALSE(onFoot->IsEnabled());
    Run("SwitchToPlayerBike(0)");
    EXPECT_EQ(bike->GetSettings().hardTurnThreshold, 0) << "id 0 switches without settings";
    // The player is already on the bike, yet the command still applies the settings of the carrier
    // it names.
    Run("SwitchToPlayerBike(30)");
    EXPECT_EQ(bike->GetSettings().hardTurnThreshold, 7);
}

TEST_F(VehicleCommandTest, CarsGunsAndMechsAreEnteredByIdOrNotAtAll) {
    MakeRider();
    CGameObject& ride = Place(30);
    Run("SwitchToCar()");
    EXPECT_TRUE(onFoot->IsEnabled()) << "no id and nothing to interact with: nothing changes";
    EXPECT_FALSE(car->IsEnabled());
    // An unknown id is refused before anything changes, unlike the bike command, which switches
    // even when its carrier is missing.
    Run("SwitchToCar(77)");
    EXPECT_TRUE(onFoot->IsEnabled());
    Run("SwitchToCar(30)");
    EXPECT_EQ(car->GetCar(), &ride);
    EXPECT_TRUE(car->IsEnabled());
    EXPECT_FALSE(onFoot->IsEnabled());

    Run("SwitchToMachineGun(30)");
    EXPECT_EQ(gun->GetGun(), &ride);
    EXPECT_EQ(gun->GetWeaponId(), -1) << "only the gun id: the default weapon";
    // Naming the same gun again while on it still replaces the weapon id, from -1 to 2.
    Run("SwitchToMachineGun(30, 2)");
    EXPECT_EQ(gun->GetWeaponId(), 2);
    Run("SwitchToMech(30)");
    EXPECT_EQ(mech->GetMech(), &ride);
    EXPECT_TRUE(mech->IsEnabled());
}

TEST_F(VehicleCommandTest, OnFootLeavesEveryRideButOnlyStartsLeavingAGun) {
    MakeRider();
    Place(30);
    // Both commands run in one chunk with no update between them, so the gun is seen while it is
    // still leaving.
    Run("SwitchToMachineGun(30) SwitchToPlayerOnFoot()");
    EXPECT_TRUE(gun->IsLeaving());
    EXPECT_FALSE(onFoot->IsEnabled()) << "the gun hands the player back once the leaving has played";
    EXPECT_FALSE(jeep->IsEnabled());
    // The hand-over happens in the gun's own Update: it disables itself and enables the walker.
    // Without an update the player would stay on the gun.
    gun->Update(33);
    EXPECT_FALSE(gun->IsEnabled());
    EXPECT_TRUE(onFoot->IsEnabled());
    // A car has no leaving phase, so the player is on foot again with no update in between.
    Run("SwitchToCar(30) SwitchToPlayerOnFoot()");
    EXPECT_FALSE(car->IsEnabled());
    EXPECT_TRUE(onFoot->IsEnabled());
}

// A session of this device as player 0, keeping the value messages it would send.
class RideSession : public GameMpManager {
public:
    // The local player's object is the participant of slot 0.
    RideSession(bool server, CGameObject* player) {
        // The flag chooses whether this device is the server or a client. The tests pass false,
        // which makes the commands ask the server instead of acting directly.
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 0;
        // Slot 0 matches the player id set above, so messages about this device's player carry
        // index 0.
        GetPlayer(0).gameObject = player;
    }
    // Gathers the messages of one type from two places, the decoded broadcast packet first and the
    // stored values after it. The result therefore does not show the sending order between the two
    // kinds.
    std::vector<SValueMessage> Sent(uint8_t type) const {
        std::vector<SValueMessage> sent;
        // The rides travel as bytes; the elevators are still kept as values.
        for (const SValueMessage& message : tests::DecodeRideValues(GetBroadcastPacket())) {
            if (message.type == type) {
                sent.push_back(message);
            }
        }
        for (const SValueMessage& message : GetValueMessages()) {
            if (message.type == type) {
                sent.push_back(message);
            }
        }
        return sent;
    }
};

TEST_F(VehicleCommandTest, InASessionTheMechIsAskedForAndLeavingItIsAnnounced) {
    MakeRider();
    CGameObject& other = Place(31);
    CGameObject& driven = Place(30);
    auto* control = new CRemoteMechComponent(&driven);
    driven.AddComponent(control);
    // Nothing passes the session to the scripts: while this object exists, the commands act as in
    // a multiplayer game. It needs the player's object, so MakeRider must have run.
    RideSession client(false, onFoot->GetOwner());
    // The other mech is added first to give the driven one index 1, which cannot be mistaken for a
    // default 0 or for its object id 30.
    client.AddMech(&other);
    client.AddMech(&driven);
    Run("SwitchToMech(30)");
    ASSERT_EQ(client.Sent(GameMpManager::kMessageMechRequest).size(), 1u);
    EXPECT_EQ(client.Sent(GameMpManager::kMessageMechRequest)[0].value, 1) << "the mech's index in the list";
    EXPECT_FALSE(mech->IsEnabled()) << "a client waits for the server's answer";
    EXPECT_TRUE(onFoot->IsEnabled());
    // The request alone does not count as driving, so leaving now must send nothing although the
    // mech was asked for.
    Run("SwitchToPlayerOnFoot()");
    EXPECT_TRUE(client.Sent(GameMpManager::kMessageLeftMech).empty()) << "no mech driven, nothing to announce";

    // The server's answer put the player in the mech.
    onFoot->EnterMech(&driven, false);
    // Player 0 is this device's own id, which makes the local player the mech's driver. Leaving
    // must then both announce the mech by its index and set this back to -1.
    control->SetControllingPlayer(0);
    ASSERT_TRUE(mech->IsEnabled());
    Run("SwitchToPlayerOnFoot()");
    const std::vector<GameMpManager::SValueMessage> left = client.Sent(GameMpManager::kMessageLeftMech);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].playerIndex, 0);
    EXPECT_EQ(left[0].value, 1);
    EXPECT_EQ(control->GetControllingPlayer(), -1) << "the driver's seat is free again";
    EXPECT_FALSE(mech->IsEnabled());
    EXPECT_TRUE(onFoot->IsEnabled());
}

// The gun request carries the object's id, where the mech request carries an index in the
// session's list. Until an answer comes, neither the gun nor the walker changes, and no gun is
// bound.
TEST_F(VehicleCommandTest, InASessionAClientAsksForTheGun) {
    MakeRider();
    CGameObject& mounted = Place(30);
    RideSession client(false, onFoot->GetOwner());
    Run("SwitchToMachineGun(30, 2)");
    const std::vector<GameMpManager::SValueMessage> asked = client.Sent(GameMpManager::kMessageMachineGunRequest);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value, mounted.GetId());
    EXPECT_FALSE(gun->IsEnabled());
    EXPECT_EQ(gun->GetGun(), nullptr) << "the seat comes with the server's answer";
    EXPECT_TRUE(onFoot->IsEnabled());
}

TEST_F(VehicleCommandTest, SelfDrivingCarsTakeTheirValues) {
    CGameObject& driven = Place(40);
    auto* ai = AddComponent<CCarAIComponent>(driven, CCarAIComponent::kTypeId, nullptr);
    auto* physics = AddComponent<CCarPhysicsComponent>(driven, CCarPhysicsComponent::kTypeId, nullptr);
    // The values land in two behaviours: the starting speed goes to the physics, the rest to the
    // AI. Object 77 does not exist, and its commands must pass without a script error. Stopping
    // the car does not clear its cruise speed, which still reads 12.5 afterwards.
    Run("SetCarSpeed(40, 12.5) SetCarAcceleration(40, 3) SetCarBrakeSpeed(40, 4) StopCar(40, true)"
        "SetCarStartingSpeed(40, 36) SetCarSpeed(77, 1) SetCarStartingSpeed(77, 1)");
    EXPECT_EQ(ai->GetCruiseSpeed(), 12.5f);
    EXPECT_EQ(ai->GetAcceleration(), 3.0f);
    EXPECT_EQ(ai->GetBraking(), 4.0f);
    EXPECT_TRUE(ai->IsStopped());
    EXPECT_NEAR(physics->GetSpeed(), 36.0f, 1e-4f) << "the car rolls at the script's km/h";
}

// A car of the id that drives on its own.
class VehicleControlCommandTest : public VehicleCommandTest {
protected:
    CVehicleCarComponent* PlaceCar(int32_t id) {
        CGameObject& object = Place(id);
        return AddComponent<CVehicleCarComponent>(object, COMPONENT_VEHICLE_CAR, nullptr);
    }
    // One degree in radians. The scripts give angles in degrees while the vehicle keeps radians,
    // so 90 becomes about 1.5708.
    static constexpr float kRad = 0.017453292f;
};

TEST_F(VehicleControlCommandTest, MaxSpeedTakesEffectAtOnceAndCancelsARunningBlend) {
    CVehicleCarComponent* vehicle = PlaceCar(30);
    // Blends start from the vehicle's tuned defaults.
    const float startSpeed = vehicle->GetParameter(CVehicleComponent::PARAM_MAX_SPEED);
    vehicle->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, 50.0f, 1000);
    vehicle->Update(300);
    // 300 of 1000 milliseconds is 30 percent of the way. From a start of 10, for example, the
    // speed would now be 10 + 0.3 * 40 = 22.
    EXPECT_NEAR(vehicle->GetParameter(CVehicleComponent::PARAM_MAX_SPEED), startSpeed + 0.3f * (50.0f - startSpeed),
                1e-4f);
    // The blend towards 50 is still running here. The later of the two commands wins, and the one
    // for the unknown id 99 is ignored.
    Run("Vehicle_SetMaxSpeed(30, 10) Vehicle_SetMaxSpeed(30, 20) Vehicle_SetMaxSpeed(99, 5)");
    EXPECT_EQ(vehicle->GetParameter(CVehicleComponent::PARAM_MAX_SPEED), 20.0f);
    EXPECT_EQ(vehicle->GetParameterRecord(CVehicleComponent::PARAM_MAX_SPEED).duration, 0.0f);
    // A blend left running would move the speed again during this update; it has to stay at 20.
    vehicle->Update(500);
    EXPECT_EQ(vehicle->GetParameter(CVehicleComponent::PARAM_MAX_SPEED), 20.0f);
    Run("Vehicle_SetFollowDistance(30, 7.5)");
    EXPECT_EQ(vehicle->GetParameter(CVehicleComponent::PARAM_FOLLOW_DISTANCE), 7.5f);
}

TEST_F(VehicleControlCommandTest, YawLimitsBlendTheAnglesButSwitchOnAtOnce) {
    CVehicleCarComponent* vehicle = PlaceCar(30);
    const float startMinYaw = vehicle->GetParameter(CVehicleComponent::PARAM_MIN_YAW);
    const float startMaxYaw = vehicle->GetParameter(CVehicleComponent::PARAM_MAX_YAW);
    Run("Vehicle_SetYawLimits(30, -45, 90, 500)");
    EXPECT_EQ(vehicle->GetParameter(CVehicleComponent::PARAM_YAW_LIMITS_ON), 1.0f);
    // The limits are already on, but the angle has not moved yet, because blending happens only in
    // Update.
    EXPECT_EQ(vehicle->GetParameter(CVehicleComponent::PARAM_MAX_YAW), startMaxYaw);
    vehicle->Update(250);
    // After 250 of 500 milliseconds each angle is midway, which is the mean of its start and its
    // target. The second update of 250 completes the blend.
    EXPECT_NEAR(vehicle->GetParameter(CVehicleComponent::PARAM_MIN_YAW), 0.5f * (startMinYaw - 45.0f * kRad), 1e-5f);
    EXPECT_NEAR(vehicle->GetParameter(CVehicleComponent::PARAM_MAX_YAW), 0.5f * (startMaxYaw + 90.0f * kRad), 1e-5f);
    vehicle->Update(250);
    EXPECT_NEAR(vehicle->GetParameter(CVehicleComponent::PARAM_MIN_YAW), -45.0f * kRad, 1e-6f);
    EXPECT_NEAR(vehicle->GetParameter(CVehicleComponent::PARAM_MAX_YAW), 90.0f * kRad, 1e-6f);
    // A new blend starts from the value reached so far; the blend time is whole milliseconds.
    const float startSteeringSpeed = vehicle->GetParameter(CVehicleComponent::PARAM_STEERING_SPEED);
    // The first number is the car's id, the second the angle in degrees, the third the blend time.
    // A time of 0 sets the value at once with no update, and 1000.9 is cut to 1000 milliseconds,
    // kept as a duration of 1 second.
    Run("Vehicle_SetSteeringMax(30, 30, 0) Vehicle_SetSteeringSpeed(30, 90, 1000.9)");
    EXPECT_NEAR(vehicle->GetParameter(CVehicleComponent::PARAM_STEERING_MAX), 30.0f * kRad, 1e-6f);
    EXPECT_FLOAT_EQ(vehicle->GetParameterRecord(CVehicleComponent::PARAM_STEERING_SPEED).duration, 1.0f);
    vehicle->Update(500);
    Run("Vehicle_SetSteeringSpeed(30, 0, 1000)");
    // With no update since the last command, the record still holds the value the new blend starts
    // from. That is halfway between the original speed and 90 degrees, reached after 500 of 1000
    // milliseconds.
    EXPECT_NEAR(vehicle->GetParameterRecord(CVehicleComponent::PARAM_STEERING_SPEED).value,
                0.5f * (startSteeringSpeed + 90.0f * kRad), 1e-5f);
}

TEST_F(VehicleControlCommandTest, PathsFollowingAndStopping) {
    MakeRider();
    CVehicleCarComponent* vehicle = PlaceCar(30);
    Run("Vehicle_MoveOnPath(30, 60, 0)");
    EXPECT_EQ(vehicle->GetState(), CVehicleComponent::STATE_DRIVE_WAYPOINTS);
    // The distance is kept squared, so the replacement 10 reads as 100 and the 3 given further
    // down reads as 9.
    EXPECT_EQ(vehicle->GetPathDistanceSq(), 100.0f) << "distance 0 uses 10";
    EXPECT_EQ(vehicle->GetFirstWaypointId(), 60);
    EXPECT_EQ(vehicle->GetCurrentWaypointId(), 60);
    Run("Vehicle_MoveOnPath(30, 60, 3)");
    EXPECT_EQ(vehicle->GetPathDistanceSq(), 9.0f);
    // This id resolves to the level's local player, which is why the test needs MakeRider.
    Run("Vehicle_FollowObject(30, 0x1E240, 6)");
    EXPECT_EQ(vehicle->GetState(), CVehicleComponent::STATE_FOLLOW_OBJECT);
    EXPECT_EQ(vehicle->GetFollowTarget(), level.GetPlayer());
    EXPECT_EQ(vehicle->GetFollowDistance(), 6.0f);
    Run("Vehicle_Stop(30)");
    EXPECT_EQ(vehicle->GetState(), CVehicleComponent::STATE_STOPPED);
    EXPECT_EQ(vehicle->GetStateParameter(), -1);
    // Without a path behaviour on the path object, or with an unknown waypoint, nothing changes.
    Place(31);
    // Object 31 exists but has no path behaviour, and waypoint 61 is in no zone. Both commands
    // must leave the car in the stopped state set just before.
    Run("Vehicle_FollowObject_OnPath(30, 0, 31, 5, 1) Vehicle_MoveOnPath(30, 61, 5)");
    EXPECT_EQ(vehicle->GetState(), CVehicleComponent::STATE_STOPPED);
}

TEST_F(VehicleControlCommandTest, SpeedIsWholeKilometresAnHourAndZeroWithoutACar) {
    CVehicleCarComponent* vehicle = PlaceCar(30);
    // The fraction is dropped rather than rounded: 42.9 reads as 42, not 43.
    vehicle->SetSpeedKmH(42.9f);
    Place(31);
    // The results go into script globals, which outlive the chunk and can be read from the Lua
    // state afterwards. Object 31 has no car and 99 does not exist; both give 0.
    Run("a = Vehicle_GetSpeedKmH(30) b = Vehicle_GetSpeedKmH(31) c = Vehicle_GetSpeedKmH(99)");
    lua_State* lua = scripts->GetState();
    for (const auto& [name, value] : {std::pair{"a", 42}, std::pair{"b", 0}, std::pair{"c", 0}}) {
        lua_getglobal(lua, name);
        EXPECT_EQ(lua_tointeger(lua, -1), value) << name;
        // Each lua_getglobal pushes one value, so one is popped per round to leave the stack as it
        // was.
        lua_pop(lua, 1);
    }
}

TEST_F(VehicleControlCommandTest, DeactivateLeavesTheCarAndActivateNeedsACarAtHand) {
    MakeRider();
    CVehicleCarComponent* vehicle = PlaceCar(30);
    // A car exists in the level, but the player is not standing at it, so there is nothing to
    // enter.
    Run("Vehicle_Activate(0)");
    EXPECT_FALSE(jeep->IsEnabled()) << "the player stands at no car";
    // The player is seated by hand, as the command cannot do it here: the walker goes off, the
    // jeep behaviour takes the car and is then enabled.
    onFoot->SetEnabled(false);
    jeep->EnterVehicle(vehicle, true);
    jeep->SetEnabled(true);
    Run("Vehicle_Deactivate()");
    EXPECT_FALSE(jeep->IsEnabled());
    EXPECT_TRUE(onFoot->IsEnabled());
    // Leaving has to clear the car's side as well: a driver or occupied mark left behind would
    // keep the car taken after the player is on foot.
    EXPECT_EQ(vehicle->GetDriver(), nullptr);
    EXPECT_FALSE(vehicle->IsOccupied());
}

} // namespace
