// The hover-bike's ride: the level's flag, steering, speed, flight, crashes, the road, the tilt, the guns, the
// scripted moves and the saved state.
#include "Data/CDataStream.h"
#include "Level/CWayPointObject.h"
#include "Player/CGameCamera.h"
#include "Player/IPlayerHost.h"
#include "Sound/SMotionSoundCommand.h"

#include "tests/src/Physics/PlayerBikeLevel.h"
#include "tests/src/Player/ControlsRecordingHost.h"

#include "vantor/scene/CCameraSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::quaternion;
using vantor::core::vector3df;
using vantor::scene::CCameraSceneNode;
using vantor::scene::ISceneNode;

// A camera node of a model's rig, as scenes bring them (type "daec").
class BikeRigCameraNode : public CCameraSceneNode {
public:
    BikeRigCameraNode() : CCameraSceneNode(-1, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}) {}
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'c'); }
};

class PlayerBikeRideTest : public tests::PlayerBikeTest {
protected:
    // Rides straight on until the bike holds its maximum speed.
    void ReachFullSpeed() {
        Ride(30);
        ASSERT_FLOAT_EQ(bike->GetSpeed(), bike->GetMaxSpeed());
    }
    // A road of waypoints of the zone, from (0, 0) along +Y every 1000 units; its first waypoint.
    CWayPointObject* MakeRoad(int32_t count = 2) {
        for (int32_t i = 0; i < count; ++i) {
            zone.AddWaypoint(new CWayPointObject(60 + i, {0.0f, 1000.0f * static_cast<float>(i), 0.0f}));
        }
        // The links are made in a second pass, when the next waypoint is already in the zone for
        // Init to find. The last waypoint gets no next id. The ids start at 60 on each call, so a
        // zone takes one road.
        for (int32_t i = 0; i + 1 < count; ++i) {
            zone.FindWaypoint(60 + i)->SetNextId(61 + i);
            zone.FindWaypoint(60 + i)->Init(&zone);
        }
        return zone.FindWaypoint(60);
    }
};

TEST_F(PlayerBikeRideTest, OutsideBikeLevelsTheBikeStaysOffAndMakesNothing) {
    MakeRider(tests::TestBikeSettings(), false);
    EXPECT_FALSE(bike->IsEnabled());
    EXPECT_EQ(bike->GetModel(), nullptr);
    EXPECT_EQ(bike->GetEngineLayers(), nullptr);
}

TEST_F(PlayerBikeRideTest, InBikeLevelsTheBikeRidesWithItsModel) {
    MakeRider();
    EXPECT_TRUE(bike->IsEnabled());
    EXPECT_NE(bike->GetModel(), nullptr);
    EXPECT_FLOAT_EQ(bike->GetMaxSpeed(), 1.0f) << "36 units per 36 ms";
    Ride(3);
    EXPECT_GT(player->GetPosition().Y, 0.0f) << "the bike rides along its facing";
    EXPECT_EQ(bike->GetModel()->GetPosition(), player->GetPosition());
}

// Getting on hands the game camera to the camera of the bike model and the controls to the bike's (the walker's
// saved, the move and shoot controls on); getting off hands both back, once each, and stops the engine sound.
TEST_F(PlayerBikeRideTest, GettingOnAndOffHandsTheCameraAndTheControlsOverAndBack) {
    tests::ControlsRecordingHost host;
    SetPlayerHost(&host);
    MakeRider();
    // MakeRider leaves the bike enabled. It is switched off so that the first SetEnabled(true)
    // below is a real change, made once the camera, the rig and the walker's view are in place.
    bike->SetEnabled(false);
    Ptr<ISceneNode> holder(new vantor::scene::CEmptySceneNode(0));
    holder->setName("camera");
    Ptr<BikeRigCameraNode> bikeView(new BikeRigCameraNode);
    holder->addChild(bikeView);
    bike->GetModel()->GetSceneNode()->addChild(holder);
    bike->OnNodesChanged();
    Ptr<CCameraSceneNode> walkerView(new CCameraSceneNode(3, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
    CGameCamera camera;
    camera.SetSceneNode(Ptr<ISceneNode>(new vantor::scene::CEmptySceneNode(4)));
    camera.FollowNode(walkerView, false, false);
    bike->SetCamera(&camera);
    // The setup has already switched the bike on and off, so the counts start again from zero. The
    // two flags are set to the opposite of what getting on must leave.
    host.pushes = 0;
    host.pops = 0;
    host.shootControl = false;
    host.controlsShown = true;

    // The second round asks for a state the bike is already in. The counts must stay at one,
    // because a second push or pop would leave the saved controls out of balance.
    for (int twice = 0; twice < 2; ++twice) {
        bike->SetEnabled(true);
        EXPECT_EQ(camera.GetCameraNode().get(), bikeView.get());
        EXPECT_EQ(host.pushes, 1) << "the walker's controls saved once";
        EXPECT_EQ(host.pops, 0);
        EXPECT_TRUE(host.shootControl);
        EXPECT_FALSE(host.controlsShown);
        EXPECT_TRUE(bike->GetModel()->GetSceneNode()->isVisible());
        EXPECT_EQ(bike->GetSoundMode(), SMotionSoundCommand::kUpdate);
    }
    for (int twice = 0; twice < 2; ++twice) {
        bike->SetEnabled(false);
        EXPECT_EQ(camera.GetCameraNode().get(), walkerView.get());
        EXPECT_EQ(host.pops, 1) << "the walker's controls restored once";
        EXPECT_FALSE(bike->GetModel()->GetSceneNode()->isVisible());
        EXPECT_EQ(bike->GetSoundMode(), SMotionSoundCommand::kStop);
    }
    // The host lives on this test's stack, while the fixture's TearDown runs after the body, so
    // the pointer is cleared first.
    SetPlayerHost(nullptr);
}

// A strafe of -30 asks for steer -0.3, and one frame can move the steer by 0.01 x 33 = 0.33. From
// -0.3 the first frame to the right would reach only 0.03; the snap to the middle makes it 0.33.
// The second would reach 0.66 and is held at the limit of 0.6, where the third stays.
TEST_F(PlayerBikeRideTest, SteeringAcrossTheMiddleSnapsToItThenRisesAtTheRateToTheLimit) {
    MakeRider();
    Ride(1, -30.0f);
    ASSERT_FLOAT_EQ(bike->GetSteer(), -0.3f);
    std::vector<float> steer;
    for (int frame = 0; frame < 3; ++frame) {
        Ride(1, 100.0f);
        steer.push_back(bike->GetSteer());
    }
    EXPECT_FLOAT_EQ(steer[0], 0.33f) << "from 0, not from -0.3";
    EXPECT_FLOAT_EQ(steer[1], 0.6f);
    EXPECT_FLOAT_EQ(steer[2], 0.6f);
}

// A turn counts as hard above half the limit, 0.5 x 0.6 = 0.3. Steering from 0, the first frame
// already reaches 0.33, so the speed has to fall from frame 0 on. Once at the minimum it may stay
// there, which is why the strict fall is asked only above it.
TEST_F(PlayerBikeRideTest, AHardTurnSlowsEveryFrameButNeverBelowTheMinimumSpeed) {
    MakeRider();
    ReachFullSpeed();
    float previous = bike->GetSpeed();
    bool reachedMinimum = false;
    for (int frame = 0; frame < 150; ++frame) {
        Ride(1, 100.0f);
        const float speed = bike->GetSpeed();
        EXPECT_GE(speed, settings.hardTurnMinSpeed);
        if (previous > settings.hardTurnMinSpeed) {
            EXPECT_LT(speed, previous) << frame;
        }
        reachedMinimum = reachedMinimum || speed == settings.hardTurnMinSpeed;
        previous = speed;
    }
    EXPECT_TRUE(reachedMinimum);
}

TEST_F(PlayerBikeRideTest, AHardLandingShakesTheCameraAndASoftOneDoesNot) {
    struct Case {
        float fallSpeed; // v.z at the landing
        float springVelocity;
    };
    // Damping takes 0.007 x 33 = 0.231 off within the landing frame, so the spring's kick of -0.4
    // is read as about -0.308.
    constexpr float kDamping = 1.0f - 0.007f * static_cast<float>(kFrameMs);
    for (const Case& c : {Case{-5.0f, -0.4f * kDamping}, Case{-1.0f, 0.0f}}) {
        CComponentPlayerBikeComponent data = tests::TestBikeSettings();
        // One airborne frame's gravity gives the fall speed.
        data.gravity = -c.fallSpeed / (static_cast<float>(kFrameMs) * 0.001f);
        MakeRider(data);
        mover->airborne = true;
        Ride(1);
        ASSERT_TRUE(bike->IsAirborne());
        mover->airborne = false;
        Ride(1);
        EXPECT_FALSE(bike->IsAirborne());
        // The landing frame leaves the fall speed in the velocity, so it can still be read after
        // touching down. For -5 the gravity was 5 / 0.033, about 151.5.
        ASSERT_NEAR(bike->GetVelocity().Z, c.fallSpeed, 1e-4f);
        EXPECT_NEAR(bike->GetSpringVelocity().Z, c.springVelocity, 1e-4f) << c.fallSpeed;
        EXPECT_EQ(bike->GetSpringVelocity().X, 0.0f);
        level.SetPlayer(nullptr);
    }
}

// The mover stops the bike at its plane in both cases, so only the wall's normal decides: (0, -1,
// 0) is upright and crashes, while a normal rising by 0.7 counts as a slope.
TEST_F(PlayerBikeRideTest, WallsCrashTheBikeButSlopesNever) {
    struct Case {
        vector3df wallNormal;
        bool crash;
    };
    const Case cases[] = {{{0.0f, -1.0f, 0.0f}, true}, {{0.0f, -0.714f, 0.7f}, false}};
    for (const Case& c : cases) {
        MakeRider();
        ReachFullSpeed();
        // At full speed a frame covers about 33 units, so the plane 100 ahead is met on the fourth
        // frame, well within the 20 tried.
        mover->wallY = player->GetPosition().Y + 100.0f;
        mover->wallNormal = c.wallNormal;
        bool crashed = false;
        for (int frame = 0; frame < 20 && !crashed; ++frame) {
            Ride(1);
            crashed = bike->IsSpinning();
        }
        EXPECT_EQ(crashed, c.crash) << c.wallNormal.Z;
        if (crashed) {
            EXPECT_LT(bike->GetVelocity().Y, 0.0f) << "pushed off the wall";
            EXPECT_NE(bike->GetSpringVelocity(), vector3df()) << "the camera shakes";
        }
        level.SetPlayer(nullptr);
    }
}

TEST_F(PlayerBikeRideTest, AResetMidCrashRidesOnTheWayTheOwnerFaces) {
    MakeRider();
    ReachFullSpeed();
    mover->wallY = player->GetPosition().Y + 50.0f;
    for (int frame = 0; frame < 10 && !bike->IsSpinning(); ++frame) {
        Ride(1);
    }
    ASSERT_TRUE(bike->IsSpinning());
    // The owner comes back to life in the middle of the spin.
    mover->wallY = std::numeric_limits<float>::max();
    player->SetPosition({0.0f, 0.0f, 0.0f});
    player->SetDirection({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    bike->Reset();
    EXPECT_FALSE(bike->IsSpinning());
    Ride(10);
    // A heading built from a half-finished spin could come out short or not a number; a NaN would
    // spread into the position, which the last check catches.
    EXPECT_NEAR(bike->GetForward().getLength(), 1.0f, 1e-5f);
    EXPECT_GT(player->GetPosition().Y, 0.0f) << "the ride goes on along the owner's facing";
    EXPECT_TRUE(std::isfinite(player->GetPosition().X));
}

TEST_F(PlayerBikeRideTest, TheRoadStopsTurningFurtherAwayFromIt) {
    MakeRider();
    const float angle = 20.0f * 0.017453292f;
    const vector3df rightOfRoad(std::sin(angle), std::cos(angle), 0.0f);
    Face(rightOfRoad);
    bike->SetRoad(MakeRoad());
    ASSERT_NE(bike->GetRoadWaypoint(), nullptr);
    // The right of the road is +X, so this product is the sine of the 20 degrees between bike and
    // road.
    ASSERT_NEAR(bike->GetForward().dotProduct({1.0f, 0.0f, 0.0f}), 0.342f, 1e-3f);
    Ride(1, 100.0f);
    EXPECT_NEAR(bike->GetForward().X, rightOfRoad.X, 1e-6f) << "steering right turns no further";
    EXPECT_NEAR(bike->GetForward().Y, rightOfRoad.Y, 1e-6f);
    Ride(1, -100.0f);
    EXPECT_LT(bike->GetForward().X, rightOfRoad.X - 0.01f) << "steering left turns back towards the road";
}

TEST_F(PlayerBikeRideTest, TheRoadAdvancesPastItsPlaneAndEndsAtItsLastWaypoint) {
    MakeRider();
    CWayPointObject* start = MakeRoad(3);
    const CWayPointObject* last = zone.FindWaypoint(62);
    bike->SetRoad(start);
    // SetRoad takes a waypoint as already reached and aims at its next one: handing over 60 makes
    // 61 the target.
    EXPECT_EQ(bike->GetRoadWaypoint(), zone.FindWaypoint(61));
    player->SetPosition({0.0f, 1001.0f, 0.0f});
    bike->Update(kFrameMs);
    EXPECT_EQ(bike->GetRoadWaypoint(), last);
    player->SetPosition({0.0f, 2001.0f, 0.0f});
    bike->Update(kFrameMs);
    EXPECT_EQ(bike->GetRoadWaypoint(), nullptr) << "the last waypoint leads nowhere";
}

// The road's zone is unloaded while the bike rides it: the bike drops the road, rides on, saves no road, and a
// save taken while the road was there finds no waypoint to go on from.
TEST_F(PlayerBikeRideTest, ARoadWhoseZoneGoesAwayIsLeftSafely) {
    MakeRider();
    auto* roadZone = new CZone;
    level.GetZoneManager()->AddZone(roadZone);
    auto* start = new CWayPointObject(70, {0.0f, 0.0f, 0.0f});
    auto* next = new CWayPointObject(71, {0.0f, 500.0f, 0.0f});
    auto* last = new CWayPointObject(72, {0.0f, 1000.0f, 0.0f});
    for (CWayPointObject* waypoint : {start, next, last}) {
        roadZone->AddWaypoint(waypoint);
    }
    start->SetNextId(71);
    next->SetNextId(72);
    start->Init(roadZone);
    next->Init(roadZone);
    bike->SetRoad(level.GetZoneManager()->FindWaypoint(70));
    ASSERT_EQ(bike->GetRoadWaypoint(), next);
    // Ten frames at no more than 33 units each cover at most 330, so the waypoint at 500 is still
    // ahead when the state is saved.
    for (int frame = 0; frame < 10; ++frame) {
        bike->Update(kFrameMs);
    }
    ASSERT_EQ(bike->GetRoadWaypoint(), next) << "the bike rides the road towards its next waypoint";
    CDataStream onRoad(256);
    bike->SaveState(onRoad);

    delete roadZone;
    ASSERT_EQ(level.GetZoneManager()->FindWaypoint(71), nullptr);
    EXPECT_EQ(bike->GetRoadWaypoint(), nullptr);
    for (int frame = 0; frame < 20; ++frame) {
        bike->Update(kFrameMs);
    }
    EXPECT_GT(player->GetPosition().Y, 500.0f) << "the bike rode past where the road's plane was";
    CDataStream offRoad(256);
    bike->SaveState(offRoad);
    // The road's id is the fourteenth four-byte value of the record, at byte 52; -1 stands for no
    // road.
    offRoad.SetPosition(13 * 4);
    EXPECT_EQ(offRoad.ReadInt(), -1) << "no road saved";

    // The record holds the waypoint's id and not its address, so loading looks it up again and
    // ends with no road when the lookup fails.
    CDataStream loaded(onRoad.GetData(), onRoad.GetSize(), false);
    bike->LoadState(loaded);
    EXPECT_EQ(bike->GetRoadWaypoint(), nullptr) << "the saved waypoint's zone is gone";
    bike->Update(kFrameMs);
}

// The time of a blend is the angle over the rate, counted in whole seconds. 0.2 radians at 1 a
// second make 0.2 seconds, which counts as none, and the tilt stays level; at 0.1 a second they
// make 2 seconds and the blend runs.
TEST_F(PlayerBikeRideTest, AGroundTiltBlendsOnlyOverWholeSeconds) {
    const float slope = 0.2f;
    const vector3df normal(0.0f, -std::sin(slope), std::cos(slope));
    struct Case {
        float tiltRate; // radians per second
        bool tilts;
    };
    for (const Case& c : {Case{1.0f, false}, Case{0.1f, true}}) {
        CComponentPlayerBikeComponent data = tests::TestBikeSettings();
        data.tiltRate = c.tiltRate;
        MakeRider(data);
        Ride(1);
        mover->groundNormal = normal;
        Ride(2);
        EXPECT_EQ(!bike->GetTilt().isIdentity(), c.tilts) << c.tiltRate;
        if (c.tilts) {
            // 2000 / 33 + 1 = 61 frames last 2013 ms, just over the blend's 2 seconds. A rotation
            // by 0.2 about X has sin(0.1), about 0.0998, as its X part; the sign is dropped.
            Ride(2000 / kFrameMs + 1);
            const quaternion& tilt = bike->GetTilt();
            EXPECT_NEAR(std::fabs(tilt.X), std::sin(slope / 2.0f), 1e-4f) << "the blend ends on the ground's tilt";
        }
        level.SetPlayer(nullptr);
    }
}

TEST_F(PlayerBikeRideTest, NoElapsedTimeChangesNothing) {
    MakeRider();
    Ride(10, 40.0f);
    const vector3df position = player->GetPosition();
    const vector3df velocity = bike->GetVelocity();
    const vector3df forward = bike->GetForward();
    const float steer = bike->GetSteer();
    const int32_t rpm = bike->GetEngine().GetRpm();
    bike->strafe = -100.0f;
    bike->tapShot = true;
    const CPlayerBikeComponent::SRideDeltas deltas = bike->UpdateRide(0);
    EXPECT_EQ(player->GetPosition(), position);
    EXPECT_EQ(bike->GetVelocity(), velocity);
    EXPECT_EQ(bike->GetForward(), forward);
    EXPECT_EQ(bike->GetSteer(), steer);
    EXPECT_EQ(bike->GetEngine().GetRpm(), rpm);
    EXPECT_EQ(deltas.turnClip, 0);
    EXPECT_EQ(deltas.dial, 0);
}

TEST_F(PlayerBikeRideTest, EachTapFiresOneShotFromTheNextMuzzleAlongTheFacing) {
    MakeRider();
    std::vector<float> sides;
    for (int shot = 0; shot < 3; ++shot) {
        bike->tapShot = true;
        Ride(1);
        EXPECT_FALSE(bike->tapShot) << "one shot per tap";
        // The rider faces +Y with the muzzles at x -1 and +1, so the sign of the shot's X offset
        // tells which one fired.
        sides.push_back(bike->GetShotStart().X - player->GetPosition().X);
        const vector3df along = bike->GetAimPoint() - bike->GetShotStart();
        // Length and projection on the facing both equal the reach, which is only possible when
        // the aim lies straight ahead of the muzzle.
        EXPECT_NEAR(along.getLength(), CPlayerBikeComponent::kShotReach, 0.01f);
        EXPECT_NEAR(along.dotProduct(player->GetForwardAxis()), CPlayerBikeComponent::kShotReach, 0.01f);
        EXPECT_EQ(bike->GetShotTarget(), nullptr);
    }
    EXPECT_LT(sides[0], 0.0f) << "muzzle_L first";
    EXPECT_GT(sides[1], 0.0f) << "then muzzle_R";
    EXPECT_LT(sides[2], 0.0f);
    // After left, right, left the right muzzle is next, and two frames without a tap must not
    // change that.
    Ride(2);
    EXPECT_FALSE(bike->IsLeftMuzzleNext()) << "no tap, no shot";
    bike->SetLeftMuzzleNext(false);
    bike->tapShot = true;
    Ride(1);
    EXPECT_GT(bike->GetShotStart().X - player->GetPosition().X, 0.0f) << "the flag starts from the right";
}

TEST(PlayerBikeAim, APickedTargetIsTakenUnlessLevelGeometryHidesIt) {
    const vector3df muzzle(0.0f, 0.0f, 0.0f);
    const vector3df facing(0.0f, 1.0f, 0.0f);
    const vector3df picked(10.0f, 100.0f, 0.0f);
    const vector3df along = muzzle + facing * CPlayerBikeComponent::kShotReach;
    struct Case {
        bool picked;
        bool blocked;
        vector3df blockPoint;
        bool taken;
        vector3df aim;
    };
    const Case cases[] = {
        {false, false, {}, false, along},
        {true, false, {}, true, picked},
        {true, true, {5.0f, 50.0f, 0.0f}, false, along}, // a wall before the target
        {true, true, {11.0f, 110.0f, 0.0f}, true, picked},
    };
    for (const Case& c : cases) {
        vector3df aim;
        EXPECT_EQ(CPlayerBikeComponent::ChooseAim(muzzle, facing, c.picked, picked, c.blocked, c.blockPoint, aim),
                  c.taken);
        EXPECT_EQ(aim, c.aim);
    }
}

TEST_F(PlayerBikeRideTest, AScriptedMoveSamplesItsCurveAndArrivesAtItsPoint) {
    struct Case {
        float distance;
        float step;
    };
    // The step is 500 over the distance: 500 / 1000 = 0.5, and a shorter move takes larger steps.
    for (const Case& c : {Case{1000.0f, 0.5f}, Case{300.0f, 500.0f / 300.0f}}) {
        MakeRider();
        const vector3df end(0.0f, c.distance, 0.0f);
        bike->MoveTo(end, {1.0f, 0.0f, 0.0f}, "jump");
        EXPECT_EQ(bike->GetState(), CPlayerBikeComponent::STATE_SCRIPTED_MOVE);
        EXPECT_FLOAT_EQ(bike->GetCurveStep(), c.step);
        std::vector<float> parameters;
        for (int frame = 0; frame < 60; ++frame) {
            bike->Update(kFrameMs);
            if (parameters.empty() || parameters.back() != bike->GetCurveParameter()) {
                parameters.push_back(bike->GetCurveParameter());
            }
        }
        // The 60 frames outlast the move, so this also shows that the bike rests on the point
        // after arriving.
        EXPECT_EQ(player->GetPosition(), end) << "the move ends on its point";
        if (c.distance == 1000.0f) {
            // 1.5 is the last value: the next step would make 2, and the bike arrives instead.
            // These halves are exact as floats, so a plain comparison works.
            EXPECT_EQ(parameters, (std::vector<float>{0.5f, 1.0f, 1.5f}));
        }
        level.SetPlayer(nullptr);
    }
}

TEST_F(PlayerBikeRideTest, TheSavedStateComesBackAndACutShortOneIsRefused) {
    MakeRider();
    bike->SetRoad(MakeRoad(3));
    // Twelve frames cover at most 12 x 33 = 396 units, so waypoint 61 at 1000 is still the target
    // and is the one saved. Loading then goes on to 62.
    Ride(12, 30.0f);
    CDataStream saved(256);
    bike->SaveState(saved);
    ASSERT_EQ(saved.GetSize(), 97);
    const vector3df position = player->GetPosition();
    const vector3df rotation = player->GetRotation();
    const vector3df velocity = bike->GetVelocity();
    const vector3df forward = bike->GetForward();
    Ride(20, -60.0f);
    ASSERT_NE(player->GetPosition(), position);

    // One byte short of the 97, the record has to be refused before a first value is applied, not
    // partway through.
    CDataStream cut(saved.GetData(), saved.GetSize() - 1, false);
    bike->LoadState(cut);
    EXPECT_NE(player->GetPosition(), position) << "a record cut short changes nothing";
    EXPECT_NE(bike->GetVelocity(), velocity);

    CDataStream whole(saved.GetData(), saved.GetSize(), false);
    bike->LoadState(whole);
    EXPECT_EQ(player->GetPosition(), position);
    EXPECT_NEAR(player->GetRotation().Z, rotation.Z, 1e-3f);
    EXPECT_EQ(bike->GetVelocity(), velocity);
    EXPECT_EQ(bike->GetForward(), forward);
    EXPECT_FALSE(bike->IsAirborne());
    EXPECT_EQ(bike->GetSettings().hardTurnThreshold, 50);
    // The saved waypoint leads on: the road goes on from it.
    EXPECT_EQ(bike->GetRoadWaypoint(), zone.FindWaypoint(62));
}

} // namespace
