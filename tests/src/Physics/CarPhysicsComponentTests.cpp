// A car object on the car model: its first update only settling the wheels, its object following the model, the
// car world's list by handle (a pooled or destroyed car leaves it), save and load with the zone and a record cut
// short, the run-over of the player and the driver operations.
#include "CarWorldFixture.h"

#include "Data/CDataStream.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentHealth.h"
#include "Physics/CarRunOver.h"
#include "Player/CHealthComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tests::CarWorldTest;
using vantor::core::vector3df;

constexpr uint32_t kAccelerator = CCarDriveModel::kAccelerator;

void FullThrottle(CCarPhysicsComponent& car) {
    car.SetThrottle(100.0f);
    car.SetDriveFlags(kAccelerator);
}

// The car is placed 60 units above the floor. One frame puts its body on the floor while its
// object still stands at 60, so tests that need a driving car run a single frame first. The 30
// frames after that cover 30 x 33 = 990 ms.
TEST_F(CarWorldTest, TheFirstUpdateOnlySettlesTheWheelsAndTheCarDrivesFromTheSecond) {
    CCarPhysicsComponent& car = MakeCar(1, {100.0f, 200.0f, 60.0f});
    CGameObject& object = *car.GetOwner();
    FullThrottle(car);
    Run(object, 1);
    EXPECT_TRUE(car.HasSettled());
    EXPECT_EQ(object.GetPosition(), vector3df(100.0f, 200.0f, 60.0f)) << "the object is not moved yet";
    EXPECT_NEAR(car.GetBodyPosition().Y, 0.0f, 1.0f) << "the body stands on the floor below it";
    EXPECT_EQ(car.GetSpeed(), 0.0f);

    FullThrottle(car);
    Run(object, 30);
    EXPECT_GT(car.GetSpeed(), 5.0f);
    EXPECT_GT(object.GetPosition().Y, 210.0f) << "heading 0 drives along scene +y";
    EXPECT_NEAR(object.GetPosition().X, 100.0f, 1.0f);
    EXPECT_NEAR(object.GetPosition().Z, 0.0f, 1.0f);
    // The body's position is in the car frame, where y is up; its y and z trade places to compare
    // it with the scene, where z is up.
    EXPECT_EQ(object.GetPosition(), vector3df(car.GetBodyPosition().X, car.GetBodyPosition().Z, car.GetBodyPosition().Y));
}

TEST_F(CarWorldTest, TheObjectsHeadingTurnsTheCarAndTheScriptsSpeedPicksTheGear) {
    CCarPhysicsComponent& car = MakeCar(1, {0.0f, 0.0f, 0.0f}, 90.0f);
    Run(*car.GetOwner(), 1);
    car.SetStartingSpeed(20.0f);
    // The starting speed goes in as m/s and is read back in km/h: 20 x 3.6 = 72.
    EXPECT_NEAR(car.GetSpeed(), 72.0f, 1e-3f);
    EXPECT_GT(car.GetGear(), 1) << "72 km/h is beyond the first gear's shift-up speed";
    // Ten frames are 0.33 s, which at about 20 m/s is some 660 units at 100 to the metre, so the
    // bound of 100 below leaves wide room.
    Run(*car.GetOwner(), 10);
    // Heading 90 degrees about the scene's z turns the car's +y towards -x.
    EXPECT_LT(car.GetOwner()->GetPosition().X, -100.0f);
    EXPECT_NEAR(car.GetOwner()->GetPosition().Y, 0.0f, 5.0f);
    EXPECT_NEAR(car.GetOwner()->GetRotation().Z, 90.0f, 0.5f);
}

// The whole list is compared with a vector of one pointer, so a second entry for the car fails
// just as a missing one does. The second Init runs on a car already listed, the last on a car that
// its return to the pool took off the list.
TEST_F(CarWorldTest, TheCarWorldListsACarOnceAndDropsItWhenItsObjectIsPooledOrDestroyed) {
    CGameObject& pooled = MakeObject(1, tests::kTestCarModelBox);
    auto* car = AddComponent<CCarPhysicsComponent>(pooled, CCarPhysicsComponent::kTypeId, &Keep(MakeTestCarRecord()));
    car->Init();
    car->Init();
    CCarCollisionWorld& world = CCarCollisionWorld::Get();
    ASSERT_EQ(world.GetCars(), std::vector<CCarPhysicsComponent*>{car});
    pooled.MarkPoolInUse();
    pooled.MarkPoolFree();
    EXPECT_TRUE(world.GetCars().empty()) << "back in its pool";
    car->Init();
    EXPECT_EQ(world.GetCars(), std::vector<CCarPhysicsComponent*>{car}) << "taken again";

    objects.clear();
    EXPECT_TRUE(world.GetCars().empty()) << "destroyed";
}

// One car is driven and saved, and a second one with another place, heading, speed and zone loads
// the record, so the equalities cannot hold by chance.
TEST_F(CarWorldTest, SaveThenLoadRestoresTheDriveThePoseAndTheZone) {
    CCarPhysicsComponent& saved = MakeCar(1, {0.0f, 0.0f, 0.0f}, 30.0f);
    Run(*saved.GetOwner(), 1);
    FullThrottle(saved);
    Run(*saved.GetOwner(), 40);
    saved.SetBrake(12.0f);
    CDataStream stream(512);
    saved.SaveState(stream);

    auto* other = new CZone;
    other->SetId(2);
    level.GetZoneManager()->AddZone(other);
    CCarPhysicsComponent& loaded = MakeCar(2, {5000.0f, 0.0f, 0.0f});
    Run(*loaded.GetOwner(), 1);
    loaded.GetOwner()->SetZone(other);
    // The reader spans exactly the bytes written, so ending at the stream's size shows that
    // loading reads as much as saving wrote.
    CDataStream reader(stream.GetData(), stream.GetSize(), false);
    loaded.LoadState(reader);
    EXPECT_EQ(reader.GetPosition(), stream.GetSize());
    EXPECT_EQ(loaded.GetSpeed(), saved.GetSpeed());
    EXPECT_EQ(loaded.GetGear(), saved.GetGear());
    EXPECT_EQ(loaded.GetRpm(), saved.GetRpm());
    EXPECT_EQ(loaded.GetThrottle(), saved.GetThrottle());
    EXPECT_EQ(loaded.GetBrake(), 12.0f);
    EXPECT_EQ(loaded.GetOwner()->GetPosition(), saved.GetOwner()->GetPosition());
    EXPECT_EQ(loaded.GetOwner()->GetRotation(), saved.GetOwner()->GetRotation());
    EXPECT_EQ(loaded.GetBodyPosition(), saved.GetBodyPosition());
    EXPECT_EQ(loaded.GetSimulation().GetBody().GetAngles(), saved.GetSimulation().GetBody().GetAngles());
    EXPECT_EQ(loaded.GetOwner()->GetZone(), zone);

    // Both drive on alike with the pedals their driver holds (the wheels' springs are not saved).
    loaded.SetDriveFlags(saved.GetDriveFlags());
    Run(*saved.GetOwner(), 5);
    Run(*loaded.GetOwner(), 5);
    EXPECT_NEAR(loaded.GetSpeed(), saved.GetSpeed(), 1.0f);
}

// The car drives on for ten frames after saving, so its state differs from the record's. A load
// that applied the fields it could read before the data ran out would pull the car back and fail
// the comparisons.
TEST_F(CarWorldTest, ASavedCarCutShortIsRefusedAndTheCarKeepsItsState) {
    CCarPhysicsComponent& car = MakeCar(1, {0.0f, 0.0f, 0.0f});
    Run(*car.GetOwner(), 1);
    FullThrottle(car);
    Run(*car.GetOwner(), 20);
    CDataStream stream(512);
    car.SaveState(stream);
    Run(*car.GetOwner(), 10);
    const float speed = car.GetSpeed();
    const vector3df position = car.GetOwner()->GetPosition();
    const vector3df body = car.GetBodyPosition();
    // One byte short leaves the last field incomplete, 60 cuts further into the record, and the
    // full size leaves an empty stream. The same car takes each attempt in turn.
    for (const int missing : {1, 60, stream.GetSize()}) {
        SCOPED_TRACE(missing);
        CDataStream cut(stream.GetData(), stream.GetSize() - missing, false);
        car.LoadState(cut);
        EXPECT_EQ(car.GetSpeed(), speed);
        EXPECT_EQ(car.GetOwner()->GetPosition(), position);
        EXPECT_EQ(car.GetBodyPosition(), body);
    }
}

TEST_F(CarWorldTest, LoadedPedalsKeepToTheirRanges) {
    CCarPhysicsComponent& car = MakeCar(1, {0.0f, 0.0f, 0.0f});
    CDataStream stream(512);
    car.SaveState(stream);
    // Throttle and brake are the record's 7th and 6th floats from its end, before the zone's id.
    const int throttleAt = stream.GetSize() - 12;
    // The record is copied up to 12 bytes before its end, and two floats and an int fill those 12
    // bytes again, so its length is unchanged and it is not refused as cut short. The throttle of
    // 500 is held to the maximum and the brake of -3 is raised to 0.
    CDataStream patched(512);
    patched.WriteBytes(stream.GetData(), throttleAt);
    patched.WriteFloat(500.0f);
    patched.WriteFloat(-3.0f);
    patched.WriteInt(1);
    CDataStream reader(patched.GetData(), patched.GetSize(), false);
    car.LoadState(reader);
    EXPECT_EQ(car.GetThrottle(), car.GetSimulation().GetDrive().GetState().maxThrottle);
    EXPECT_EQ(car.GetBrake(), 0.0f);
}

// A capsule standing at the origin, 150 high and 90 thick, against a player object with 100 health.
class CarRunOverTest : public CarWorldTest {
protected:
    // With these figures a hit costs 10 health per second plus 2 for each km/h above 20. The
    // capsule's 90 is its radius, so it is 180 across.
    void SetUp() override {
        CarWorldTest::SetUp();
        RegisterPlayerComponents();
        carData.runOverMinSpeed = 20.0f;
        carData.runOverBaseDamage = 10.0f;
        carData.runOverDamagePerKmh = 2.0f;
        capsule.bottom = {0.0f, 0.0f, 0.0f};
        capsule.top = {0.0f, 0.0f, 150.0f};
        capsule.radius = 90.0f;
    }
    // Each call makes a new player with full health, so damage from one case does not carry into
    // the next. The health record is handed over by address and therefore comes from Keep, not
    // from a local that ends with this function.
    CGameObject& MakeVictim(const vector3df& position) {
        CGameObject& object = MakeObject(15);
        CComponentHealth& health = Keep(CComponentHealth{});
        health.maxHealth = 100.0f;
        AddComponent<CHealthComponent>(object, COMPONENT_HEALTH, &health);
        object.Init(nullptr);
        object.SetActive(true);
        object.SetPosition(position);
        return object;
    }

    CComponentCarPhysics carData;
    SCarCapsule capsule;
};

// Pushing and hurting have separate thresholds: 0.01 km/h already pushes while 0.001 does not, and
// damage needs the run-over speed of 20. The sign of the speed makes no difference. A pushed
// player goes from x 30 to x 91, which is the radius of 90 plus one.
TEST_F(CarRunOverTest, AMovingCarPushesThePlayerAsideAndHurtsFromItsRunOverSpeed) {
    const struct {
        const char* name;
        float speed;
        vector3df player;
        bool pushed;
        float health;
    } cases[] = {
        {"standing", 0.0f, {30.0f, 0.0f, 50.0f}, false, 100.0f},
        {"at 0.001 km/h", 0.001f, {30.0f, 0.0f, 50.0f}, false, 100.0f},
        {"backing at 0.001 km/h", -0.001f, {30.0f, 0.0f, 50.0f}, false, 100.0f},
        {"crawling", 0.01f, {30.0f, 0.0f, 50.0f}, true, 100.0f},
        {"below the run-over speed", 19.9f, {30.0f, 0.0f, 50.0f}, true, 100.0f},
        // (10 + 10 x 2) per second for 33 ms
        {"above it", 30.0f, {30.0f, 0.0f, 50.0f}, true, 100.0f - 0.99f},
        {"backing above it", -30.0f, {30.0f, 0.0f, 50.0f}, true, 100.0f - 0.99f},
        {"out of reach", 30.0f, {95.0f, 0.0f, 50.0f}, false, 100.0f},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CGameObject& player = MakeVictim(test.player);
        EXPECT_EQ(RunOverPlayer(capsule, test.speed, carData, 33, nullptr, player), test.pushed);
        if (test.pushed) {
            // Horizontally out to the capsule's radius and one unit more, at the same height.
            EXPECT_NEAR(player.GetPosition().X, 91.0f, 1e-3f);
            EXPECT_NEAR(player.GetPosition().Y, 0.0f, 1e-3f);
            EXPECT_EQ(player.GetPosition().Z, 50.0f);
        } else {
            EXPECT_EQ(player.GetPosition(), test.player);
        }
        EXPECT_NEAR(player.GetHealth(), test.health, 1e-4f);
    }
}

// On the axis the player's offset is zero and gives no direction to push in. The check is
// therefore on the distance moved, 90 + 1, and leaves the side open.
TEST_F(CarRunOverTest, ThePlayerOnTheAxisGoesOutSidewaysAndAboveTheCapsuleIsMissed) {
    CGameObject& onAxis = MakeVictim({0.0f, 0.0f, 75.0f});
    EXPECT_TRUE(RunOverPlayer(capsule, 5.0f, carData, 33, nullptr, onAxis));
    EXPECT_NEAR(onAxis.GetPosition().getDistanceFrom({0.0f, 0.0f, 75.0f}), 91.0f, 1e-3f);
    // The axis ends at 150 and the radius adds 90, so the capsule reaches up to 240 and a player
    // at 300 is clear of it.
    CGameObject& above = MakeVictim({0.0f, 0.0f, 300.0f});
    EXPECT_FALSE(RunOverPlayer(capsule, 5.0f, carData, 33, nullptr, above));
}

// The wheels' targets are scaled by ten into radians: pitch 0.02 becomes -0.2 about x, with its
// sign turned, and roll -0.01 becomes -0.1 about y, with its sign kept. A quaternion holds the
// sine of half the angle, so pitch.X is sin(-0.1), about -0.0998.
TEST_F(CarWorldTest, BodyTiltFollowsTheFlagsAndWithoutThemIsTheIdentity) {
    CCarPhysicsComponent& car = MakeCar(1, {0.0f, 0.0f, 0.0f});
    CCarWheels& wheels = car.Simulation().GetWheels();
    wheels.visualPitchTarget = 0.02f;
    wheels.visualRollTarget = -0.01f;
    EXPECT_EQ(car.GetBodyTilt(false, false), vantor::core::quaternion());
    const vantor::core::quaternion pitch = car.GetBodyTilt(true, false);
    EXPECT_NEAR(pitch.X, std::sin(-0.2f / 2.0f), 1e-5f);
    EXPECT_NEAR(pitch.Y, 0.0f, 1e-6f);
    const vantor::core::quaternion roll = car.GetBodyTilt(false, true);
    EXPECT_NEAR(roll.Y, std::sin(-0.1f / 2.0f), 1e-5f);
    EXPECT_NEAR(roll.X, 0.0f, 1e-6f);
}

} // namespace

namespace {

// Stands in for the walking player (type 42), whose being enabled lets cars run the player over. It gives up
// the type before the level goes, which takes its player's type-42 component for the walking player itself.
class WalkingPlayerStandIn : public IComponent {
public:
    explicit WalkingPlayerStandIn(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    // Read from the field at each call, so a test can change the type of a component that is
    // already attached.
    int32_t GetTypeId() const override { return typeId; }
    int32_t typeId = 42;
};

// The car's body model: a flat grid 3 m square around the car's position.
class CarBodyModelTest : public CarRunOverTest {
protected:
    // The model file is written before a test makes its car, so the car has a body node from which
    // its capsule can be taken.
    void SetUp() override {
        CarRunOverTest::SetUp();
        tools::SMeshDatabaseSource source;
        source.meshes = {tools::MakeGridMesh("body", 2, 300.0f)};
        source.materials = {{"paint"}};
        source.nodes = {{"body", {0, 0, 0}, {0, 0, 0, 1}, 0, {0}}};
        WriteData(CCarPhysicsComponent::kBodyModelFile, tools::WriteMeshDatabase(source));
    }
};

// The player stands 100 units ahead through three phases: the car at rest, the car moving with the
// walking component disabled, and the car moving with it enabled. The player may be moved in the
// third alone.
TEST_F(CarBodyModelTest, TheCarRunsOverTheWalkingPlayerOnlyWhileItMoves) {
    CGameObject& player = MakeVictim({0.0f, 100.0f, 0.0f});
    auto* walking = new WalkingPlayerStandIn(&player);
    player.AddComponent(walking);
    MakePlayer(player);
    CCarPhysicsComponent& car = MakeCar(1, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(car.GetBodyNode(), nullptr);
    EXPECT_EQ(car.GetBodyNode()->getParent(), car.GetOwner()->GetSceneNode().get());
    Run(*car.GetOwner(), 2);
    EXPECT_EQ(player.GetPosition(), vector3df(0.0f, 100.0f, 0.0f)) << "a standing car";

    walking->SetEnabled(false);
    car.SetStartingSpeed(1.0f);
    Run(*car.GetOwner(), 1);
    EXPECT_EQ(player.GetPosition(), vector3df(0.0f, 100.0f, 0.0f)) << "the player drives";

    walking->SetEnabled(true);
    car.SetStartingSpeed(1.0f);
    Run(*car.GetOwner(), 1);
    // Taken after the frame, so it lies where the car ended up. The player began 100 units from
    // the car, less than the radius, so being outside it now takes a push.
    const SCarCapsule capsule = CarCapsuleOfNode(*car.GetBodyNode());
    EXPECT_GT(capsule.radius, 100.0f);
    EXPECT_GT(std::hypot(player.GetPosition().X - car.GetOwner()->GetPosition().X,
                         player.GetPosition().Y - car.GetOwner()->GetPosition().Y),
              capsule.radius) << "pushed out of the car";
    EXPECT_EQ(player.GetHealth(), 100.0f) << "3.6 km/h is below the run-over speed";

    walking->typeId = -1;
}

} // namespace
