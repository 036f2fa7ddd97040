// What the jeep shows of itself: wheel objects from their pool following the wheels, loose wheel bodies kept out of
// the world, suspension arms and the gun platform, the seat models made from their templates and their poses, the
// start pose and placing, and the car's own saved state.
#include "Physics/CVehicleCarComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CGameObjectPool.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBase.h"
#include "Physics/CRigidBody.h"
#include "Physics/CVehicleChassis.h"
#include "Physics/VehicleSeatPoses.h"

#include "tests/src/Level/VehicleCarFixture.h"
#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace vehicletest;
using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr int32_t kWheelTemplate = 60;
constexpr int32_t kGunTemplate = 61;
constexpr int32_t kGunnerTemplate = 62;
constexpr int32_t kDriverTemplate = 63;

// The angle in degrees between two directions.
float DegreesBetween(vector3df a, vector3df b) {
    a.normalize();
    b.normalize();
    return std::acos(std::clamp(a.dotProduct(b), -1.0f, 1.0f)) * 57.29578f;
}

// The jeep with a level library that holds its wheel, gun and seat-model templates.
class CVehicleCarPartsTest : public CVehicleBaseTest {
protected:
    void SetUp() override {
        CVehicleBaseTest::SetUp();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kWheelTemplate).Add(CComponentBase{}, true);
        writer.AddTemplate(kGunTemplate).Add(CComponentBase{}, true);
        writer.AddTemplate(kGunnerTemplate)
            .Add(CComponentBase{}, true)
            .Add(States({"ShootIdle", "ShootUp", "ShootDown", "ShootAttack"}), true);
        writer.AddTemplate(kDriverTemplate)
            .Add(CComponentBase{}, true)
            .Add(States({"DriveIdle", "DriveTurnLeft", "DriveTurnRight"}), true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        objects.clear();
        level.DestroyPools();
        CVehicleBaseTest::TearDown();
    }
    static CComponentVehicleCar PartsData() {
        CComponentVehicleCar data = JeepData();
        for (CContainerWheel& wheel : data.wheels) {
            wheel.templateId = kWheelTemplate;
        }
        data.gunTemplateId = kGunTemplate;
        data.gunnerModelTemplateId = kGunnerTemplate;
        data.driverModelTemplateId = kDriverTemplate;
        return data;
    }
    int32_t WheelsInUse() const {
        const CGameObjectPool* pool = level.FindObjectPool(kWheelTemplate);
        return pool != nullptr ? pool->GetInUseCount() : -1;
    }

    std::unique_ptr<CGameObjectManager> library;
};

// Each wheel takes an object of its template's pool while the jeep is in the world; the object follows its wheel's
// ray, goes into the zone the jeep moves to, and goes back to the pool when the jeep leaves the world. Each wheel also
// has a loose kinematic cylinder that stays out of the world.
TEST_F(CVehicleCarPartsTest, WheelObjectsComeFromTheirPoolAndFollowTheWheels) {
    CVehicleCarComponent* car = MakeCar(PartsData());
    CGameObject& owner = *car->GetOwner();
    const CVehicleCarWheels& wheels = car->GetWheels();
    ASSERT_EQ(wheels.GetCount(), 4);
    EXPECT_EQ(WheelsInUse(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(wheels.GetObject(i), nullptr);
        EXPECT_EQ(wheels.GetObject(i)->GetParentObject(), &owner);
        const CRigidBody* body = wheels.GetBody(i);
        ASSERT_TRUE(body->HasBody());
        EXPECT_EQ(body->GetGroup(), 0x0008);
        EXPECT_EQ(body->GetMask(), 0xFFDF);
        EXPECT_TRUE(body->IsKinematic());
        EXPECT_FALSE(body->IsInWorld());
        EXPECT_FLOAT_EQ(body->GetMass(), 0.4f * 0.3f * 10.0f);
    }

    Frames(car, 60);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        vector3df position;
        quaternion rotation;
        car->GetChassis()->GetWheelTransform(i, position, rotation);
        EXPECT_LT(wheels.GetObject(i)->GetPosition().getDistanceFrom(position), 1e-4f);
        EXPECT_EQ(wheels.GetObject(i)->GetPosition().X < 0.0f, i % 2 == 0) << "left wheels on the left";
        EXPECT_EQ(wheels.GetObject(i)->GetPosition().Y > 0.0f, i < 2) << "front wheels ahead";
    }

    auto* zone = new CZone;
    zone->SetId(3);
    level.GetZoneManager()->AddZone(zone);
    owner.ChangeZone(zone);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wheels.GetObject(i)->GetZone(), zone) << i;
    }
    owner.ChangeZone(nullptr);

    car->OnSceneNodeUnloaded();
    EXPECT_EQ(WheelsInUse(), 0);
    EXPECT_EQ(wheels.GetObject(0), nullptr);
    EXPECT_FALSE(car->GetChassis()->IsInWorld());
    car->OnSceneNodeLoaded();
    EXPECT_EQ(WheelsInUse(), 4);
    EXPECT_TRUE(car->GetChassis()->IsInWorld());
}

// Each suspension arm turns so that it points at its wheel where the suspension holds it; the gun platform turns
// toward the aim point but never pitches more than 20 degrees from the chassis' horizontal.
TEST_F(CVehicleCarPartsTest, ArmsPointAtTheirWheelsAndThePlatformKeepsItsBand) {
    CVehicleCarComponent* car = MakeCar();
    Frames(car, 60);
    const CVehicleCarParts& parts = car->GetParts();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto arm = static_cast<CVehicleCarParts::ENode>(CVehicleCarParts::NODE_SUSPENSION_FRONT_LEFT + i);
        const auto dummy = static_cast<CVehicleCarParts::ENode>(CVehicleCarParts::NODE_SUSPENSION_DUMMY_FRONT_LEFT + i);
        vector3df wheel;
        quaternion ignored;
        car->GetChassis()->GetWheelTransform(i, wheel, ignored);
        vector3df toWheel = wheel - car->GetChassis()->GetPosition();
        RotateVectorByQuaternion(toWheel, car->GetChassis()->GetRotation().getConjugate());
        toWheel -= parts.GetModelPosition(arm);
        vector3df pointing = parts.GetModelPosition(dummy) - parts.GetModelPosition(arm);
        RotateVectorByQuaternion(pointing, parts.Get(arm)->getRotation());
        EXPECT_LT(DegreesBetween(pointing, toWheel), 0.5f);
        EXPECT_GT(DegreesBetween(parts.GetModelPosition(dummy) - parts.GetModelPosition(arm), toWheel), 1.0f)
            << "the wheel hangs below its rest point, so the arm turned";
    }

    const vector3df gun = car->GetOwner()->GetPosition();
    const struct {
        const char* what;
        vector3df offset;
        float pitchAtLeast;
        float pitchAtMost;
    } cases[] = {
        {"far above", {0.0f, 1.0f, 100.0f}, 19.0f, 20.01f},
        {"far below", {0.0f, 1.0f, -100.0f}, -20.01f, -19.0f},
        {"level ahead", {0.0f, 50.0f, 1.5f}, -1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int frame = 0; frame < 40; ++frame) {
            car->SetAimPoint(gun + c.offset);
            car->UpdateSuspensionAndGun(0.016f);
            vector3df forward(0.0f, 1.0f, 0.0f);
            RotateVectorByQuaternion(forward, car->GetPlatformRotation());
            ASSERT_LE(std::fabs(std::asin(forward.Z)) * 57.29578f, 20.01f) << "frame " << frame;
        }
        vector3df forward(0.0f, 1.0f, 0.0f);
        RotateVectorByQuaternion(forward, car->GetPlatformRotation());
        const float pitch = std::asin(forward.Z) * 57.29578f;
        EXPECT_GE(pitch, c.pitchAtLeast);
        EXPECT_LE(pitch, c.pitchAtMost);
    }
}

// The driver's pose follows the steering's share of full lock, the gunner's posture the gun's pitch.
TEST(VehicleSeatPoses, PosesFollowTheSteeringAndTheGunsPitch) {
    const struct {
        const char* what;
        SSeatPose pose;
        SSeatPose::ERow row;
        int32_t timeMs;
    } cases[] = {
        {"straight ahead", DriverPose(0.0f, 0.5f, 1000), SSeatPose::ROW_IDLE, 0},
        {"full lock left", DriverPose(0.5f, 0.5f, 1000), SSeatPose::ROW_TURN_LEFT, 999},
        {"full lock right", DriverPose(-0.5f, 0.5f, 1000), SSeatPose::ROW_TURN_RIGHT, 999},
        {"half lock left", DriverPose(0.25f, 0.5f, 1000), SSeatPose::ROW_TURN_LEFT, 499},
        {"past full lock", DriverPose(0.7f, 0.5f, 1000), SSeatPose::ROW_TURN_LEFT, 999},
        {"no steering at all", DriverPose(0.3f, 0.0f, 1000), SSeatPose::ROW_IDLE, 0},
        {"a row without a clip", DriverPose(0.5f, 0.5f, -1), SSeatPose::ROW_TURN_LEFT, 0},
        {"gun level", GunnerPose(0.0f, 600), SSeatPose::ROW_UP, 0},
        {"gun up 15", GunnerPose(15.0f, 601), SSeatPose::ROW_UP, 300},
        {"gun down 15", GunnerPose(-15.0f, 601), SSeatPose::ROW_DOWN, 300},
        {"gun down, written past a turn", GunnerPose(345.0f, 601), SSeatPose::ROW_DOWN, 300},
        {"gun up past 30", GunnerPose(45.0f, 600), SSeatPose::ROW_UP, 599},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pose.row, c.row);
        EXPECT_EQ(c.pose.timeMs, c.timeMs);
    }
}

// The gun and both seat models are made from their templates once, hidden, not saved with their zone and with ids
// of their own; the seat models are inactive until a seat is taken. The driver model's row follows the steering.
TEST_F(CVehicleCarPartsTest, SeatModelsComeFromTheirTemplatesAndTheDriverPoseFollowsTheSteering) {
    CVehicleCarComponent* car = MakeCar(PartsData());
    CGameObject* models[] = {car->GetGunnerModel(), car->GetDriverModel()};
    for (CGameObject* model : models) {
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->IsActive());
        EXPECT_FALSE(model->IsVisible());
        EXPECT_NE(model->GetPlacementFlags() & CGameObject::kNotSavedPlacementFlag, 0u);
        EXPECT_GE(model->GetId(), 1000000);
    }
    EXPECT_NE(models[0]->GetId(), models[1]->GetId());
    const SVehicleSeatRows& rows = car->GetSeatRows();
    EXPECT_EQ(rows.driveIdle, 0);
    EXPECT_EQ(rows.driveTurnRight, 2);
    EXPECT_EQ(rows.shootAttack, 3);

    CGameObject& driver = MakeObject(19);
    car->SetDriver(&driver);
    EXPECT_TRUE(car->GetDriverModel()->IsActive());
    const auto* states =
        dynamic_cast<const CStatesSetComponent*>(car->GetDriverModel()->GetComponent(COMPONENT_STATE_SET));
    ASSERT_NE(states, nullptr);
    for (const auto& [steering, row] : {std::pair{0.0f, rows.driveIdle}, std::pair{0.3f, rows.driveTurnLeft},
                                        std::pair{-0.3f, rows.driveTurnRight}}) {
        car->SetSteering(steering);
        car->UpdateSeatModels();
        EXPECT_EQ(states->GetCurrentState(0), row) << steering;
    }
    vector3df seat = car->GetParts().GetModelPosition(CVehicleCarParts::NODE_DRIVER);
    seat += car->GetOwner()->GetPosition();
    EXPECT_LT(car->GetDriverModel()->GetPosition().getDistanceFrom(seat), 1e-3f) << "at the driver's seat";
    car->SetDriver(nullptr);
}

// Placing the jeep makes the pose its start pose: it stands there at rest in its start zone, and going back to the
// start pose later returns it there. With a hidden time the jeep stays hidden that long; a stop holds the driving AI
// off, and a reset empties the seats.
TEST_F(CVehicleCarPartsTest, PlacingSetsTheStartPoseAndMayHideTheJeepForAWhile) {
    CComponentVehicleCar data = PartsData();
    data.placeHiddenMs = 100;
    CVehicleCarComponent* car = MakeCar(data);
    const quaternion turned = quaternion::fromEulerRadians(0.0, 0.0, 1.5707963);
    car->PlaceAt({6.0f, -4.0f, 0.5f}, turned);
    EXPECT_EQ(car->GetOwner()->GetPosition(), vector3df(6.0f, -4.0f, 0.5f));
    EXPECT_FALSE(car->GetOwner()->IsVisible());
    EXPECT_FALSE(car->GetGunObject()->IsVisible());
    Frames(car, 4);
    EXPECT_FALSE(car->GetOwner()->IsVisible()) << "64 of 100 ms";
    Frames(car, 3);
    EXPECT_TRUE(car->GetOwner()->IsVisible());
    EXPECT_TRUE(car->GetGunObject()->IsVisible());

    SVehicleBodyState moving;
    car->GetBodyState(moving);
    moving.position[0] = 20.0f;
    moving.linearVelocity[1] = 5.0f;
    car->SetBodyState(moving);
    car->SetState(CVehicleComponent::STATE_OCCUPIED, 0);
    car->OnNodesChanged();
    SVehicleBodyState back;
    car->GetBodyState(back);
    EXPECT_EQ(back.position[0], 6.0f);
    EXPECT_EQ(back.linearVelocity[1], 0.0f);
    EXPECT_EQ(car->GetState(), CVehicleComponent::STATE_IDLE);

    car->Stop();
    EXPECT_EQ(car->GetAiCountdownMs(), CVehicleCarComponent::kStopCountdownMs);
    CGameObject& driver = MakeObject(19);
    car->SetDriver(&driver);
    car->Reset();
    EXPECT_EQ(car->GetDriver(), nullptr);
    EXPECT_EQ(car->GetGear(), 1);
}

// A saved car keeps its waypoints, its driving path and where its seat models stand; a record whose path count runs
// past its end is refused and leaves the car as it was.
TEST_F(CVehicleCarPartsTest, TheSavedCarKeepsItsPathAndRefusesACountPastItsEnd) {
    CVehicleCarComponent* car = MakeCar(PartsData());
    car->MoveOnPath(42, true, 5.0f);
    CVehicleCarComponent::SDrivePath& path = car->GetDrivePath();
    path.points = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};
    path.segmentLengths = {5.2f};
    path.indices = {1, 0, 1, 1};
    car->GetDriverModel()->SetPosition({7.0f, 8.0f, 9.0f});
    CDataStream saved(2048);
    car->SaveState(saved);
    const int32_t bytes = saved.GetPosition();
    EXPECT_EQ(bytes, CVehicleComponent::kSavedBytes + CVehicleCarComponent::kSavedCarBytes + 2 * 12 + 4 + 3 * 12);

    // The point count (right after the base's record and three waypoint ids) made larger than what follows.
    std::string damaged(saved.GetData(), static_cast<size_t>(bytes));
    damaged[CVehicleComponent::kSavedBytes + 12 + 3] = 100;
    path.points.clear();
    testing::internal::CaptureStdout();
    CDataStream bad(damaged.data(), bytes, false);
    car->LoadState(bad);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("a saved car of"), std::string::npos);
    EXPECT_TRUE(path.points.empty());

    car->GetDriverModel()->SetPosition({});
    CDataStream whole(saved.GetData(), bytes, false);
    car->LoadState(whole);
    EXPECT_EQ(whole.GetPosition(), bytes);
    ASSERT_EQ(path.points.size(), 2u);
    EXPECT_EQ(path.points[1], vector3df(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(path.segmentLengths, std::vector<float>{5.2f});
    EXPECT_EQ(path.indices[0], 1);
    EXPECT_EQ(car->GetCurrentWaypointId(), 42);
    EXPECT_EQ(car->GetDriverModel()->GetPosition(), vector3df(7.0f, 8.0f, 9.0f));
}

// Run under the address sanitizer: a jeep with its wheel objects, gun and seat models freed with its crew aboard after
// a pooled object attached to it went back to its pool; jeeps whose physics world and pools go first, which then run
// a frame and are freed.
TEST_F(CVehicleCarPartsTest, AJeepWithItsPartsGoesWithItsCrewAboardAndAfterItsWorldAndPools) {
    const auto destroy = [&](const CGameObject* object) {
        std::erase_if(objects, [&](const std::unique_ptr<CGameObject>& owned) { return owned.get() == object; });
    };
    CVehicleCarComponent* car = MakeCar(PartsData());
    CGameObject& driver = MakeObject(20);
    CGameObject& gunner = MakeObject(21);
    car->SetDriver(&driver);
    car->SetGunner(&gunner);
    CGameObject* cargo = level.AcquireObject(kWheelTemplate);
    ASSERT_NE(cargo, nullptr);
    car->SetAttachedObject(0, cargo);
    Frames(car, 5);
    cargo->ReturnToPool();
    EXPECT_EQ(car->GetAttachedObject(0), nullptr);
    Frames(car, 5);
    destroy(car->GetOwner());
    EXPECT_EQ(WheelsInUse(), 0) << "the wheels went back to their pool";

    CVehicleCarComponent* first = MakeCar(PartsData());
    CVehicleCarComponent* second = MakeCar(PartsData());
    Frames(first, 5);
    physics.DestroyWorld();
    level.DestroyPools();
    for (CVehicleCarComponent* left : {first, second}) {
        EXPECT_EQ(left->GetChassis()->GetWorldFlags(), 0u);
        EXPECT_EQ(left->GetWheels().GetObject(0), nullptr);
        left->PreUpdate();
        left->Update(16);
    }
    destroy(first->GetOwner());
    destroy(second->GetOwner());
}

// Message 107 moves a rider into another zone: the jeep it sits in goes along with its wheel objects and both seat
// models.
TEST_F(CVehicleCarPartsTest, ARidersZoneChangeTakesTheJeepItsWheelsAndSeatModelsAlong) {
    CVehicleCarComponent* car = MakeCar(PartsData());
    auto* from = new CZone;
    from->SetId(5);
    level.GetZoneManager()->AddZone(from);
    auto* to = new CZone;
    to->SetId(6);
    level.GetZoneManager()->AddZone(to);
    car->GetOwner()->ChangeZone(from);
    auto host = std::make_unique<tests::ForwardingHost>();
    CGameObject& rider = MakeObject(22);
    rider.ChangeZone(from);
    host->GetPlayer(1).gameObject = &rider;
    host->GetPlayer(1).active = true;
    host->AddVehicle(car->GetOwner());
    host->MP_EnterVehicle(1, 0, 0, false);
    ASSERT_EQ(host->GetPlayer(1).vehicleObject.Get(), car->GetOwner());

    const auto zone = static_cast<uint32_t>(to->GetId());
    host->Receive(host->link->devices[0], {GameMpManager::kMessageZoneChange, 1, 1, static_cast<uint8_t>(zone >> 24),
                                           static_cast<uint8_t>(zone >> 16), static_cast<uint8_t>(zone >> 8),
                                           static_cast<uint8_t>(zone), 1});
    EXPECT_EQ(rider.GetZone(), to);
    EXPECT_EQ(car->GetOwner()->GetZone(), to);
    ASSERT_EQ(car->GetWheels().GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(car->GetWheels().GetObject(i)->GetZone(), to) << "wheel " << i;
    }
    EXPECT_EQ(car->GetDriverModel()->GetZone(), to);
    EXPECT_EQ(car->GetGunnerModel()->GetZone(), to);

    host.reset();
    for (CGameObject* object : {&rider, car->GetOwner(), car->GetDriverModel(), car->GetGunnerModel()}) {
        object->ChangeZone(nullptr);
    }
}

} // namespace
