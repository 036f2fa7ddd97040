#include "Physics/CPlayerJeepComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Level/CPhysicsBody.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Physics/CVehicleCarComponent.h"
#include "Physics/IPlayerVehicleHud.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/CGameCamera.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "tests/src/Level/RecordingLevelUi.h"
#include "tests/src/Multiplayer/VehicleMessageDecoder.h"
#include "tests/src/Navigation/StaticWorld.h"

#include "vantor/scene/CCameraSceneNode.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using vantor::core::vector3df;

// A hosted session in which no vehicle is networked.
class JeepSession : public GameMpManager {
public:
    JeepSession() { m_transport = std::make_unique<Comms>(true); }
};

// A camera node of the kind a car model carries.
class ChaseCameraNode : public vantor::scene::CCameraSceneNode {
public:
    ChaseCameraNode() : CCameraSceneNode(3, {}, {0.0f, 1.0f, 0.0f}) {}
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'c'); }
};

class CPlayerJeepComponentTest : public tests::StaticWorld<tests::ComponentWorldTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        RegisterVehicleComponents();
        RegisterPlayerComponents();
    }
    void TearDown() override {
        level.SetPlayer(nullptr);
        obstacles.clear();
        StaticWorld::TearDown();
    }

    // The local player on foot (capsule of radius 0.4, height 1.8) with its jeep behaviour of the data.
    void MakeDriver(const CComponentPlayerJeepComponent& data = {}, bool withBodies = false) {
        CGameObject& object = MakeObject(15);
        CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
        capsule.radiusScale = 0.4f;
        capsule.heightScale = 1.8f;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule)->Init();
        if (withBodies) {
            CComponentTargetable& bodies = Keep(CComponentTargetable{});
            bodies.activeAtStart = true;
            CContainerCapsule__ body;
            body.radius = 0.4f;
            body.height = 1.8f;
            bodies.capsules = {body};
            targetable = AddComponent<CTargetableComponent>(object, COMPONENT_TARGETABLE, &bodies);
        }
        onFoot = new PlayerComponent(&object);
        object.AddComponent(onFoot);
        jeep = AddComponent<CPlayerJeepComponent>(object, CPlayerJeepComponent::kTypeId, &Keep(data));
        if (withBodies) {
            object.Init(nullptr);
            object.SetActive(true);
            targetable->UpdateBodies();
        }
        jeep->SetEnabled(false);
        player = &object;
        MakePlayer(object);
    }
    // A car at the position whose model carries exit nodes at the given offsets (an empty name: none).
    CVehicleCarComponent* MakeCar(const vector3df& at, const std::vector<std::pair<std::string, vector3df>>& exits) {
        CGameObject& object = MakeObject(40);
        object.SetPosition(at);
        auto* car = AddComponent<CVehicleCarComponent>(object, COMPONENT_VEHICLE_CAR, nullptr);
        for (const auto& [name, offset] : exits) {
            vantor::Ptr<vantor::scene::ISceneNode> node(new tests::BoxNode({{-0.1f, -0.1f, 0.0f}, {0.1f, 0.1f, 0.1f}}));
            node->setName(name.c_str());
            node->setPosition(offset);
            object.GetSceneNode()->addChild(node);
        }
        object.GetSceneNode()->setPosition(at);
        object.GetSceneNode()->updateAbsolutePositionTree(true);
        return car;
    }
    // A gun of the given number of fire modes for the car.
    CWeaponComponent* GiveGun(CVehicleCarComponent* car, int modes) {
        CGameObject& object = MakeObject(70);
        CComponentWeapon& data = Keep(CComponentWeapon{});
        data.FireModes.resize(static_cast<size_t>(modes));
        auto* gun = AddComponent<CWeaponComponent>(object, COMPONENT_WEAPON, &data);
        gun->Setup();
        car->SetGunObject(&object);
        return gun;
    }
    void Enter(CVehicleCarComponent* car) {
        onFoot->SetEnabled(false);
        jeep->EnterVehicle(car, true);
        jeep->SetEnabled(true);
    }
    // A box only the exit's sweep meets (not the exit rays, which look for the level only).
    void AddSweepOnlyBox(const vector3df& centre, const vector3df& half) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.X, half.Y, half.Z)));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shapes.back().get());
        btTransform transform;
        transform.setIdentity();
        transform.setOrigin(btVector3(centre.X, centre.Y, centre.Z));
        object->setWorldTransform(transform);
        obstacles.push_back(std::make_unique<CPhysicsBody>(physics.GetCollisionWorld(), std::move(object)));
        obstacles.back()->SetGroupAndMask(1024, 0xFFFF, false);
        obstacles.back()->AddToWorld();
    }

    CGameObject* player = nullptr;
    PlayerComponent* onFoot = nullptr;
    CPlayerJeepComponent* jeep = nullptr;
    CTargetableComponent* targetable = nullptr;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<CPhysicsBody>> obstacles;
};

TEST_F(CPlayerJeepComponentTest, InSinglePlayerTheDriverIsAlsoTheGunner) {
    struct Case {
        int modes;
        bool secondControl;
    };
    auto recorder = std::make_unique<leveltest::RecordingLevelUi>();
    const leveltest::RecordingLevelUi& ui = *recorder;
    level.SetUi(std::move(recorder));
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        MakeDriver();
        CVehicleCarComponent* car = MakeCar({}, {});
        GiveGun(car, c.modes);
        Enter(car);
        EXPECT_TRUE(jeep->IsDriver());
        EXPECT_TRUE(jeep->IsGunner());
        EXPECT_TRUE(ui.schemeFlag) << "the control scheme knows the player mans the gun";
        EXPECT_EQ(car->GetDriver(), player);
        EXPECT_EQ(car->GetGunner(), player);
        EXPECT_EQ(car->GetOccupant(), jeep);
        EXPECT_TRUE(car->IsOccupied());
        EXPECT_FALSE(onFoot->IsEnabled());
        EXPECT_TRUE(level.GetWeaponHud().IsShootControlEnabled());
        EXPECT_EQ(level.GetWeaponHud().IsShootSecondControlEnabled(), c.secondControl) << c.modes;

        jeep->ExitVehicle(true);
        EXPECT_FALSE(jeep->IsEnabled());
        EXPECT_FALSE(ui.schemeFlag);
        EXPECT_TRUE(onFoot->IsEnabled()) << "the player walks again";
        EXPECT_EQ(car->GetDriver(), nullptr);
        EXPECT_EQ(car->GetGunner(), nullptr);
        EXPECT_EQ(car->GetOccupant(), nullptr);
        EXPECT_FALSE(car->IsOccupied());
        level.SetPlayer(nullptr);
    }
}

TEST_F(CPlayerJeepComponentTest, LeavingTakesTheFirstFreeSideThenTheLastPassedGroundThenTheRear) {
    // Car A: a wall between it and its left exit. Car B (x = 30): every side exit has room for the rays but
    // not for the player, and the rear exit stands off the floor. Car C (x = -30): walls cut every side exit
    // off, and the rear stands off the floor.
    BuildWorld(50.0f, 3,
               {{{-3.5f, -1.0f, 0.0f}, {-2.5f, 1.0f, 5.0f}},
                {{-33.5f, -2.0f, 0.0f}, {-32.5f, 2.0f, 5.0f}},
                {{-27.5f, -2.0f, 0.0f}, {-26.5f, 2.0f, 5.0f}},
                {{-32.0f, 2.5f, 0.0f}, {-28.0f, 3.5f, 5.0f}}});
    const std::vector<std::pair<std::string, vector3df>> exits = {{"dummy_exit_left", {-4.0f, 0.0f, 0.0f}},
                                                                  {"dummy_exit_right", {4.0f, 0.0f, 0.0f}},
                                                                  {"dummy_exit_front", {0.0f, 4.0f, 0.0f}},
                                                                  {"dummy_exit_rear", {0.0f, -55.0f, 0.0f}}};
    for (const vector3df& side :
         {vector3df(26.0f, 0.0f, 0.4f), vector3df(34.0f, 0.0f, 0.4f), vector3df(30.0f, 4.0f, 0.4f)}) {
        AddSweepOnlyBox(side, {0.5f, 0.5f, 0.2f});
    }
    struct Case {
        vector3df car;
        vector3df exit;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}},       // the right side's ground
        {{30.0f, 0.0f, 0.0f}, {30.0f, 4.0f, 0.0f}},     // the front: the last side whose rays passed
        {{-30.0f, 0.0f, 0.0f}, {-30.0f, -55.0f, 0.0f}}, // the rear point itself
    };
    for (const Case& c : cases) {
        MakeDriver();
        CVehicleCarComponent* car = MakeCar(c.car, exits);
        Enter(car);
        jeep->ExitVehicle(true);
        const vector3df at = player->GetPosition();
        EXPECT_NEAR(at.X, c.exit.X, 1e-3f) << c.car.X;
        EXPECT_NEAR(at.Y, c.exit.Y, 1e-3f) << c.car.X;
        EXPECT_NEAR(at.Z, c.exit.Z, 1e-3f) << c.car.X;
        level.SetPlayer(nullptr);
    }
}

TEST_F(CPlayerJeepComponentTest, ASessionExitFromAnUnlistedVehicleStaysPutWithItsBodiesBack) {
    JeepSession session;
    MakeDriver({}, true);
    player->SetPosition({1.0f, 2.0f, 0.0f});
    CVehicleCarComponent* car = MakeCar({}, {{"dummy_exit_rear", {0.0f, -5.0f, 0.0f}}});
    ASSERT_TRUE(targetable->AreBodiesInWorld());
    targetable->SetBodiesInWorld(false);
    jeep->EnterVehicle(car, true);
    jeep->TakeDriverSeat();
    jeep->SetEnabled(true);
    jeep->ExitVehicle(true);
    EXPECT_FALSE(jeep->IsEnabled());
    EXPECT_EQ(player->GetPosition(), vector3df(1.0f, 2.0f, 0.0f));
    EXPECT_TRUE(targetable->AreBodiesInWorld());
    EXPECT_TRUE(tests::DecodeRides(session.GetBroadcastPacket()).empty());

    // Listed, the leaving driver sends the car's state and the seat change.
    session.AddVehicle(car->GetOwner());
    jeep->EnterVehicle(car, true);
    jeep->TakeDriverSeat();
    jeep->SetEnabled(true);
    jeep->ExitVehicle(true);
    const std::vector<tests::DecodedRide> sent = tests::DecodeRides(session.GetBroadcastPacket());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, GameMpManager::kMessageVehicleKinematicState);
    EXPECT_EQ(sent[1].type, GameMpManager::kMessageVehicleLeft);
    EXPECT_EQ(sent[1].third, 255) << "no player is credited";
}

// The player's checkpoint record keeps the jeep's vehicle; read back, the player sits in that car again, in
// its gun seat, with its own bodies out of the world. A vehicle id that no longer exists is ignored.
TEST_F(CPlayerJeepComponentTest, TheCheckpointPutsThePlayerBackIntoItsJeep) {
    MakeDriver({}, true);
    CVehicleCarComponent* car = MakeCar({}, {});
    CGameObject* carObject = car->GetOwner();
    carObject->SetId(55);
    auto* zone = new CZone;
    zone->SetId(8);
    level.GetZoneManager()->AddZone(zone);
    carObject->SetZone(zone);
    zone->ApplyPendingObjects();
    Enter(car);
    CDataStream stream(256);
    onFoot->SaveState(stream);
    const int end = stream.GetPosition();
    // The jeep's id is the int 13 bytes before the record's end.
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData()) + end - 13;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0, 0, 0, 55}));

    jeep->SetEnabled(false);
    car->SetGunner(nullptr);
    onFoot->SetEnabled(true);
    targetable->SetBodiesInWorld(true);
    stream.SetPosition(0);
    onFoot->LoadState(stream);
    EXPECT_TRUE(jeep->IsEnabled());
    EXPECT_FALSE(onFoot->IsEnabled());
    EXPECT_EQ(jeep->GetVehicle(), car);
    EXPECT_EQ(car->GetGunner(), player);
    EXPECT_FALSE(targetable->AreBodiesInWorld());

    // The car gone, the record leaves the player on foot.
    jeep->SetEnabled(false);
    onFoot->SetEnabled(true);
    carObject->SetZone(nullptr);
    zone->ApplyPendingObjects();
    stream.SetPosition(0);
    onFoot->LoadState(stream);
    EXPECT_FALSE(jeep->IsEnabled());
    EXPECT_TRUE(onFoot->IsEnabled());
}

TEST_F(CPlayerJeepComponentTest, AMissedPickAimsAHundredAheadWithAYellowCrosshair) {
    MakeDriver();
    player->SetPosition({3.0f, 0.0f, 0.0f});
    CVehicleCarComponent* car = MakeCar({}, {});
    CWeaponComponent* gun = GiveGun(car, 1);
    Enter(car);
    jeep->Update(16);
    EXPECT_EQ(jeep->GetAimPoint(), vector3df(3.0f, 100.0f, 0.0f));
    EXPECT_EQ(gun->GetAimPoint(), jeep->GetAimPoint());
    EXPECT_EQ(jeep->GetCrosshairColor(), vantor::video::SColor(255, 255, 0, 255));
}

TEST(CPlayerJeepPickVolume, TheGunPicksBetweenTheTargetAndItsRangeInsideTheAimRectangle) {
    // The camera at the origin looks along y at a target 5 ahead; the corner rays open 45 degrees to each side
    // and up and down.
    const vantor::core::line3df corners[4] = {
        {{0, 0, 0}, {-1, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {-1, 1, -1}}, {{0, 0, 0}, {1, 1, -1}}};
    SViewVolume volume;
    ASSERT_TRUE(CPlayerJeepComponent::BuildPickVolume({}, {0, 5, 0}, 100.0f, 0.5f, corners, volume));
    const auto inside = [&](const vector3df& p) {
        for (const SPlane& plane : volume.planes) {
            if (plane.normal.dotProduct(p) + plane.distance > 1e-4f) {
                return false;
            }
        }
        return true;
    };
    struct Case {
        vector3df point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 20, 0}, true},    // ahead
        {{0, 5.2f, 0}, false}, // nearer than the target and the near distance
        {{0, 106, 0}, false},  // beyond the target and the range
        {{0, 104, 0}, true},   //
        {{25, 20, 0}, false},  // right of the rectangle
        {{-25, 20, 0}, false}, // left
        {{0, 20, 25}, false},  // above
        {{0, 20, -25}, false}, // below
        {{19, 20, -19}, true}, // inside a corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inside(c.point), c.inside) << c.point.X << " " << c.point.Y << " " << c.point.Z;
    }
    EXPECT_EQ(volume.eye, vector3df());
    // Without corner rays (no camera) or with the camera on its target there is no volume.
    const vantor::core::line3df none[4] = {};
    EXPECT_FALSE(CPlayerJeepComponent::BuildPickVolume({}, {0, 5, 0}, 100.0f, 0.5f, none, volume));
    EXPECT_FALSE(CPlayerJeepComponent::BuildPickVolume({1, 1, 1}, {1, 1, 1}, 100.0f, 0.5f, corners, volume));
}

// The gun's presses tell the tutorial: the first trigger fires the machine gun, the second the rocket.
TEST_F(CPlayerJeepComponentTest, TheGunsPressesAreTaughtActions) {
    auto recorder = std::make_unique<leveltest::RecordingLevelUi>();
    const leveltest::RecordingLevelUi& ui = *recorder;
    level.SetUi(std::move(recorder));
    MakeDriver();
    CVehicleCarComponent* car = MakeCar({}, {});
    GiveGun(car, 2);
    Enter(car);
    jeep->firePressed = true;
    jeep->Update(16);
    jeep->fire2Pressed = true;
    jeep->Update(16);
    EXPECT_EQ(ui.tutorialActions, (std::vector<int32_t>{ILevelUi::kActionJeepGun, ILevelUi::kActionJeepRocket}));
    jeep->ExitVehicle(true);
}

// The HUD follows the jeep only while it is seated; the gauge reads the car gun's second mode; in a session
// only the driver sees the jeep's crosshair, and then no one else's crosshair either.
TEST_F(CPlayerJeepComponentTest, TheHudFollowsTheSeatedJeepAndInASessionOnlyItsDriverSeesIt) {
    MakeDriver();
    CVehicleCarComponent* car = MakeCar({}, {});
    CWeaponComponent* gun = GiveGun(car, 2);
    EXPECT_EQ(FindPlayerVehicleHud(player), nullptr);
    EXPECT_EQ(jeep->GetDriverObject(), nullptr);
    Enter(car);
    EXPECT_EQ(FindPlayerVehicleHud(player), jeep);
    EXPECT_EQ(jeep->GetDriverObject(), player);
    EXPECT_TRUE(jeep->IsHudShown());
    EXPECT_FLOAT_EQ(jeep->GetRechargeFraction(1), std::clamp(gun->GetCooldownFraction(1), 0.0f, 1.0f));

    JeepSession session;
    CGameObject& other = MakeObject(15);
    struct Case {
        CGameObject* driver;
        bool shown;
    };
    const Case cases[] = {{player, true}, {&other, false}, {nullptr, false}};
    for (const Case& c : cases) {
        car->SetDriver(c.driver);
        EXPECT_EQ(jeep->IsHudShown(), c.shown) << (c.driver == player ? "player" : c.driver ? "other" : "none");
        // Whoever drives, the seated jeep keeps the HUD's place.
        EXPECT_EQ(FindPlayerVehicleHud(player), jeep);
    }
    car->SetDriver(player);
    jeep->ExitVehicle(false);
    EXPECT_EQ(FindPlayerVehicleHud(player), nullptr);
}

TEST_F(CPlayerJeepComponentTest, TheCarGoingAwayWhileItsGunAimsLeavesTheJeepHarmless) {
    MakeDriver();
    CVehicleCarComponent* car = MakeCar({}, {});
    GiveGun(car, 2);
    Enter(car);
    jeep->firePressed = true;
    jeep->Update(16);
    objects.erase(std::find_if(objects.begin(), objects.end(),
                               [&](const std::unique_ptr<CGameObject>& o) { return o.get() == car->GetOwner(); }));
    jeep->Update(16);
    jeep->UpdateCamera(16);
    jeep->UpdateDriveInput(16);
    jeep->ExitVehicle(true);
    EXPECT_FALSE(jeep->IsEnabled());
    EXPECT_EQ(jeep->GetVehicle(), nullptr);
}

// The player and its jeep go while the car's gun aims and fires: the car and the gun go on alone.
TEST_F(CPlayerJeepComponentTest, ThePlayerGoingAwayWhileTheGunAimsLeavesTheCarAndGunHarmless) {
    MakeDriver();
    CVehicleCarComponent* car = MakeCar({}, {});
    CWeaponComponent* gun = GiveGun(car, 2);
    Enter(car);
    jeep->firePressed = true;
    jeep->Update(16);
    const vector3df aim = gun->GetAimPoint();
    ASSERT_EQ(car->GetOccupant(), jeep);
    level.SetPlayer(nullptr);
    jeep = nullptr;
    EXPECT_EQ(car->GetOccupant(), nullptr);
    EXPECT_EQ(car->GetDriver(), nullptr);
    EXPECT_EQ(car->GetGunner(), nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        car->Update(16);
        gun->Update(16);
    }
    EXPECT_EQ(gun->GetAimPoint(), aim);
}

TEST_F(CPlayerJeepComponentTest, TheChaseCameraStandsBehindTheCarAndComesInBeforeAWall) {
    // A wall 5.5 behind the car; the camera orbits 10 behind a target 2.4 ahead of it and 1.5 up.
    BuildWorld(50.0f, 3, {{{-5.0f, -7.0f, 0.0f}, {5.0f, -5.5f, 5.0f}}});
    CComponentPlayerJeepComponent data;
    data.controlMode = CPlayerJeepComponent::CONTROL_STICK;
    data.driverDistance = 10.0f;
    data.gunnerDistance = 10.0f;
    data.driverTargetHeight = 1.5f;
    MakeDriver(data);
    CVehicleCarComponent* car = MakeCar({}, {{"dummy_camera_target", {}}});
    vantor::Ptr<vantor::scene::ISceneNode> rig(new tests::BoxNode({}));
    rig->setName("camera");
    rig->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new ChaseCameraNode));
    car->GetOwner()->GetSceneNode()->addChild(rig);
    CGameCamera camera;
    jeep->SetCamera(&camera);
    Enter(car);
    ASSERT_TRUE(jeep->GetCameraNode());
    EXPECT_EQ(jeep->GetCameraDistance(), 10.0f);
    for (int frame = 0; frame < 60; ++frame) {
        jeep->UpdateCamera(16);
    }
    // The sweep of radius 0.4 meets the wall at y = -5.1, three quarters of the way out.
    EXPECT_NEAR(jeep->GetCameraDistance(), 7.5f, 0.05f);
    const vector3df at = jeep->GetCameraNode()->getPosition();
    EXPECT_NEAR(at.X, 0.0f, 1e-3f);
    EXPECT_NEAR(at.Y, -5.1f, 0.05f);
    EXPECT_NEAR(jeep->GetCameraForward().Y, 1.0f, 1e-3f) << "looking along the car";
    jeep->ExitVehicle(true);
    EXPECT_EQ(jeep->GetCameraNode()->getParent(), car->GetOwner()->GetSceneNode().get());
}

TEST_F(CPlayerJeepComponentTest, TheCameraKeepsAHundredthOfItsDistanceAndEasesBackByATenth) {
    struct Case {
        float distance;
        bool hit;
        float fraction;
        float expected;
    };
    const Case cases[] = {
        {8.0f, true, 0.0f, 0.1f},          // a wall at the target: a hundredth of 10
        {8.0f, true, 0.004f, 0.1f},        // closer than a hundredth counts as one
        {8.0f, true, 0.5f, 5.0f},          // in at once
        {2.0f, true, 0.5f, 2.3f},          // out by a tenth of the gap to 5
        {0.1f, false, 1.0f, 0.1f + 0.99f}, // free: out by a tenth of the gap to 10
        {10.0f, false, 1.0f, 10.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CPlayerJeepComponent::StepCameraDistance(c.distance, 10.0f, c.hit, c.fraction), c.expected, 1e-5f)
            << c.distance << " " << c.fraction;
    }
}

TEST_F(CPlayerJeepComponentTest, HoldingBrakeWhileDrivingBrakesToNinetyFivePercentThenReverses) {
    CComponentPlayerJeepComponent data;
    data.controlMode = CPlayerJeepComponent::CONTROL_PEDALS;
    MakeDriver(data);
    CVehicleCarComponent* car = MakeCar({}, {});
    car->GetDriveValues() = {};
    car->GetDriveValues().accelerationRate = 0.01f;
    car->GetDriveValues().brakeRate = 0.01f;
    Enter(car);
    jeep->SetPedals(true, false);
    for (int frame = 0; frame < 20; ++frame) {
        jeep->UpdateDriveInput(10);
    }
    EXPECT_FLOAT_EQ(jeep->GetThrottle(), 1.0f);
    jeep->SetPedals(false, true);
    std::vector<float> brakes;
    while (jeep->GetThrottle() >= 0.0f && brakes.size() < 50) {
        jeep->UpdateDriveInput(10);
        if (jeep->GetThrottle() >= 0.0f) {
            EXPECT_FLOAT_EQ(jeep->GetThrottle(), 0.0f);
            brakes.push_back(jeep->GetBrake());
        }
    }
    ASSERT_EQ(brakes.size(), 9u) << "0.1 a frame up to 0.9; the next step passes 0.95 and reverses";
    for (size_t i = 0; i < brakes.size(); ++i) {
        EXPECT_NEAR(brakes[i], 0.1f * static_cast<float>(i + 1), 1e-5f);
    }
    EXPECT_NEAR(jeep->GetThrottle(), -0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(jeep->GetBrake(), 0.0f);
    for (int frame = 0; frame < 20; ++frame) {
        jeep->UpdateDriveInput(10);
    }
    EXPECT_FLOAT_EQ(jeep->GetThrottle(), -1.0f) << "reversing goes on to full";
}

TEST_F(CPlayerJeepComponentTest, DeadZonesOfOneLeaveNoInput) {
    struct Case {
        int32_t mode;
        float zone;
        bool moves;
    };
    for (const Case c :
         {Case{CPlayerJeepComponent::CONTROL_STICK, 0.0f, true}, Case{CPlayerJeepComponent::CONTROL_STICK, 1.0f, false},
          Case{CPlayerJeepComponent::CONTROL_CAMERA_STICK, 1.0f, false},
          Case{CPlayerJeepComponent::CONTROL_STICK, 1.5f, false}}) {
        CComponentPlayerJeepComponent data;
        data.controlMode = c.mode;
        data.steerDeadZoneStick = data.throttleDeadZoneStick = c.zone;
        data.steerDeadZoneCamera = data.throttleDeadZoneCamera = c.zone;
        MakeDriver(data);
        CVehicleCarComponent* car = MakeCar({}, {});
        Enter(car);
        jeep->strafeAxis = -0.7071f;
        jeep->forwardAxis = 0.7071f;
        jeep->UpdateDriveInput(16);
        EXPECT_EQ(jeep->GetThrottle() != 0.0f, c.moves) << c.mode << " " << c.zone;
        EXPECT_EQ(jeep->GetSteering() != 0.0f, c.moves) << c.mode << " " << c.zone;
        EXPECT_TRUE(std::isfinite(jeep->GetThrottle()) && std::isfinite(jeep->GetSteering()));
        level.SetPlayer(nullptr);
    }
}

} // namespace
