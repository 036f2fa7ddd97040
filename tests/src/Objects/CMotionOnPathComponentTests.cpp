// Motion along a path: starting, speed limits, braking for a stop, curves, stopping and resuming, keeping
// pace, all driven through the owner's state set.
#include "Objects/CMotionOnPathComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Math/GameMath.h"
#include "Objects/CPathComponent.h"
#include "Objects/Records/CComponentMotionOnPath.h"
#include "Objects/Records/CComponentPath.h"

#include "ZoneWorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::core::vector3df;

// Runs an object along waypoint chains and checks its speed, position and state row after frames
// of a chosen length. Each test lays a chain from waypoint 10, makes the path object 900 over it
// and then the mover. StartMove and Stop switch the row of the owner's state set, and Frame lets
// the time pass in which the motion component changes the speed and moves the owner. The tests end
// a row's clip by hand to get to the row after it. The enum's values are indices into the list of
// states that MakeMover passes, so the two orders have to match.
enum EMotionRow {
    MOTION_IDLE,
    MOTION_MOVE_START,
    MOTION_MOVE,
    MOTION_MOVE_STOP,
    MOTION_MOVE_STOP_AT,
    MOTION_MOVE_STOP_END
};

class CMotionOnPathComponentTest : public tests::ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        global.AddReceiver(EVENT_DYNAMIC_OBJECT_MOVED, &moves);
        global.Update();
    }
    // The path object 900 over the waypoints from 10 to 999 (the chain's end).
    CPathComponent* MakePath(int32_t kind) {
        // Added with id 0: the path takes its id from the record's objectId, which is the number
        // the mover's record refers to.
        CGameObject& object = AddZoneObject(0);
        // The component is handed the record's address, so the record has to outlive this
        // function. Keep holds it for the fixture, and the fields are filled in afterwards through
        // the reference.
        CComponentPath& record = Keep(CComponentPath{});
        record.objectId = 900;
        record.pathKind = kind;
        record.firstWaypointId = 10;
        record.lastWaypointId = 999;
        auto* path = AddComponent<CPathComponent>(object, CPathComponent::kTypeId, &record);
        path->Init();
        return path;
    }
    // The mover at the position, with the six states; MoveStart leads to Move, MoveStop and MoveStopEnd
    // to Idle, MoveStopAt to MoveStopEnd.
    CMotionOnPathComponent* MakeMover(const vector3df& position, float maxSpeed = 5.0f, float acceleration = 5.0f,
                                      float deceleration = 2.5f, bool orient = false) {
        mover = &AddZoneObject(5);
        mover->SetPosition(position);
        // The last list names the row that follows when a row's clip ends. Idle and Move have -1
        // and so no follower: they last until something else sets the state.
        states = AddComponent<CStatesSetComponent>(
            *mover, COMPONENT_STATE_SET,
            &Keep(States({"Idle", "MoveStart", "Move", "MoveStop", "MoveStopAt", "MoveStopEnd"}, {},
                         {-1, MOTION_MOVE, -1, MOTION_IDLE, MOTION_MOVE_STOP_END, MOTION_IDLE})));
        CComponentMotionOnPath& record = Keep(CComponentMotionOnPath{});
        record.pathObjectId = 900;
        record.maxSpeed = maxSpeed;
        record.acceleration = acceleration;
        record.deceleration = deceleration;
        record.orientAlongPath = orient;
        auto* motion = AddComponent<CMotionOnPathComponent>(*mover, CMotionOnPathComponent::kTypeId, &record);
        // Both components are attached before the owner is initialised, because the motion
        // component works through the state set of the same owner.
        mover->Init(zone);
        mover->SetActive(true);
        return motion;
    }
    // One frame for the owner and with it for both components. PreUpdate comes before Update, and
    // the tests read speed, velocity and position only after both.
    void Frame(int ms) {
        mover->PreUpdate();
        mover->Update(ms);
    }
    int Row() const { return states->GetCurrentState(0); }
    vector3df Velocity() const {
        vector3df velocity;
        mover->GetVelocity(velocity);
        return velocity;
    }
    static void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-4f) {
        EXPECT_NEAR(actual.X, expected.X, tolerance);
        EXPECT_NEAR(actual.Y, expected.Y, tolerance);
        EXPECT_NEAR(actual.Z, expected.Z, tolerance);
    }

    tests::EventLog moves;
    CGameObject* mover = nullptr;
    CStatesSetComponent* states = nullptr;
};

// Uses the default limits: at most 5 units per second, gained at 5 per second squared. A start on
// the first waypoint makes the first segment, 10 to 11, the current one at once.
TEST_F(CMotionOnPathComponentTest, AnOwnerOnTheFirstWaypointStartsThereAndAcceleratesToItsLimit) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false);
    MakePath(CPathComponent::kKindStraight);
    CMotionOnPathComponent* motion = MakeMover({0, 0, 5e-7f});
    EXPECT_EQ(motion->GetPath()->GetOwner()->GetId(), 900);

    ASSERT_TRUE(motion->StartMove());
    EXPECT_EQ(motion->GetFromWaypoint()->GetId(), 10) << "within 1e-6 of the first waypoint";
    EXPECT_EQ(motion->GetToWaypoint()->GetId(), 11);
    EXPECT_EQ(Row(), MOTION_MOVE_START);
    EXPECT_FALSE(motion->StartMove()) << "already moving";
    EXPECT_EQ(Row(), MOTION_MOVE_START);

    Frame(500); // 2.5 units per second after half a second
    EXPECT_FLOAT_EQ(motion->GetSpeed(), 2.5f);
    // The speed reached in a frame counts for the whole frame: 2.5 x 0.5 s = 1.25 units, not the
    // 0.625 that the mean of 0 and 2.5 would give.
    ExpectNear(mover->GetPosition(), {1.25f, 0, 5e-7f});
    ExpectNear(Velocity(), {2.5f, 0, 0});
    // Another second at 5 per second squared would make 7.5, so the result shows the cap and not
    // just the acceleration.
    Frame(1000);
    EXPECT_FLOAT_EQ(motion->GetSpeed(), 5.0f) << "held at the maximum";
    EXPECT_EQ(moves.ids.size(), 2u) << "one move report per frame for an owner without collision bodies";
}

// The owner stands 4 units from waypoint 10. The way there is a leg with a target but no waypoint
// behind it, and it accelerates like any segment: 5 x 0.4 s = 2 units per second.
TEST_F(CMotionOnPathComponentTest, AnOwnerElsewhereFirstTravelsToTheFirstWaypoint) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}}, false);
    MakePath(CPathComponent::kKindStraight);
    CMotionOnPathComponent* motion = MakeMover({0, -4, 0});
    ASSERT_TRUE(motion->StartMove());
    EXPECT_EQ(motion->GetFromWaypoint(), nullptr);
    EXPECT_EQ(motion->GetToWaypoint()->GetId(), 10);
    Frame(400); // 2 units per second: 0.8 units towards (0, 0, 0)
    ExpectNear(mover->GetPosition(), {0, -3.2f, 0});
}

// The path is 30 units long. At the full speed of 5 and a deceleration of 2.5 the braking distance
// is 25 / 5 = 5 units, well inside the last segment of 20.
TEST_F(CMotionOnPathComponentTest, AnOpenPathEndsOnItsLastWaypointBrakingInTime) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}}, false);
    MakePath(CPathComponent::kKindStraight);
    CMotionOnPathComponent* motion = MakeMover({0, 0, 0});
    ASSERT_TRUE(motion->StartMove());
    // Ends MoveStart's clip by hand, which leads to Move.
    states->OnClipEnd(0);
    EXPECT_EQ(Row(), MOTION_MOVE);
    bool braked = false;
    // At most 400 frames of 50 ms, 20 seconds, for a trip of 30 units at up to 5 per second. The
    // bound keeps a mover that never arrives from hanging the test.
    for (int frame = 0; frame < 400 && Row() != MOTION_MOVE_STOP_END; ++frame) {
        const float speed = motion->GetSpeed();
        // The straight line to the end equals the way left only on the last segment. On the first
        // one it is shorter than the path, but still at least 20 units and so far outside the
        // braking distance.
        const float left = (vector3df(10, 20, 0) - mover->GetPosition()).getLength();
        // Decided from the speed and place before the frame, then compared with the speed after
        // it. The factor 0.99 leaves out frames that begin right at the edge of the braking
        // distance, where rounding could decide either way.
        const bool braking =
            Row() == MOTION_MOVE_STOP_AT && speed > 0.0f && left < 0.99f * speed * speed / (2.0f * 2.5f);
        Frame(50);
        if (braking) {
            braked = true;
            EXPECT_LT(motion->GetSpeed(), speed) << "slows inside v^2 / (2 d) of the end";
        }
    }
    EXPECT_TRUE(braked);
    EXPECT_EQ(Row(), MOTION_MOVE_STOP_END);
    EXPECT_EQ(mover->GetPosition(), vector3df(10, 20, 0));
    // A further frame after the arrival must neither move the owner off the last waypoint nor
    // leave it any speed.
    Frame(50);
    EXPECT_EQ(motion->GetSpeed(), 0.0f);
    EXPECT_EQ(mover->GetPosition(), vector3df(10, 20, 0));
    states->OnClipEnd(0);
    EXPECT_EQ(Row(), MOTION_IDLE);
    EXPECT_FALSE(motion->StartMove()) << "nowhere to go past the end of an open path";
}

// 3000 frames of 33 ms are 99 seconds, at 20 units per second up to about 49 rounds of the 40-unit
// square. That is long enough for small errors at the corners to add up if there were any.
TEST_F(CMotionOnPathComponentTest, AClosedPathNeverEndsByItselfAndStaysOnItsLine) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    const CPathComponent* path = MakePath(CPathComponent::kKindStraight);
    CMotionOnPathComponent* motion = MakeMover({0, 0, 0}, 20.0f, 10.0f);
    ASSERT_TRUE(motion->StartMove());
    states->OnClipEnd(0);
    for (int frame = 0; frame < 3000; ++frame) {
        Frame(33);
        ASSERT_EQ(Row(), MOTION_MOVE) << "frame " << frame;
        vector3df direction;
        float distance = 0.0f;
        int segment = 0;
        // Only the distance matters here; the direction and the segment are outputs the call
        // requires.
        path->GetPolyline()->GetClosestPoint(mover->GetPosition(), direction, distance, segment);
        ASSERT_LT(distance, 1e-3f) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(motion->GetSpeed(), 20.0f);
}

// A deceleration of 10 takes the speed from 5 to 0 in half a second. After the first second the
// owner is at x = 5, so it comes to rest before the corner at x = 10.
TEST_F(CMotionOnPathComponentTest, AStopInMidSegmentBrakesAndAResumeJumpsToTheSegmentsEnd) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, false);
    MakePath(CPathComponent::kKindStraight);
    CMotionOnPathComponent* motion = MakeMover({0, 0, 0}, 5.0f, 5.0f, 10.0f);
    ASSERT_TRUE(motion->StartMove());
    Frame(1000);
    // With -1 no waypoint is named: the owner brakes where it is instead of going on to a stopping
    // place.
    motion->Stop(-1);
    EXPECT_EQ(Row(), MOTION_MOVE_STOP);
    EXPECT_FALSE(motion->StartMove()) << "still moving while it brakes";
    // Ten frames of 100 ms are twice the half second the braking needs, so the speed has also
    // stayed at 0 for a while.
    for (int frame = 0; frame < 10; ++frame) {
        Frame(100);
    }
    EXPECT_EQ(motion->GetSpeed(), 0.0f);
    const vector3df stopped = mover->GetPosition();
    EXPECT_LT(stopped.X, 10.0f);
    states->OnClipEnd(0); // MoveStop's clip ends: Idle
    EXPECT_EQ(Row(), MOTION_IDLE);
    // A velocity set from outside must not carry the owner away: the next frame in Idle clears it
    // before it moves anything.
    mover->SetVelocity({1, 2, 3});
    Frame(100);
    EXPECT_EQ(Velocity(), vector3df()) << "Idle holds the owner still";
    EXPECT_EQ(mover->GetPosition(), stopped);

    // A resume does not finish the segment broken off. The owner is put on that segment's end,
    // waypoint 11, and sets out for 12.
    ASSERT_TRUE(motion->StartMove());
    EXPECT_EQ(mover->GetPosition(), vector3df(10, 0, 0));
    EXPECT_EQ(motion->GetFromWaypoint()->GetId(), 11);
    EXPECT_EQ(motion->GetToWaypoint()->GetId(), 12);
}

// The path is closed, so only the requested stop can end the motion. The deceleration is 0, for
// which the braking distance v^2 / (2 d) has no value; the owner must still arrive exactly on
// waypoint 12.
TEST_F(CMotionOnPathComponentTest, AStopAtAWaypointEndsOnIt) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    MakePath(CPathComponent::kKindStraight);
    CMotionOnPathComponent* motion = MakeMover({0, 0, 0}, 5.0f, 5.0f, 0.0f);
    ASSERT_TRUE(motion->StartMove());
    motion->Stop(12); // an id, not a step count
    for (int frame = 0; frame < 200 && Row() != MOTION_MOVE_STOP_END; ++frame) {
        Frame(50);
        ASSERT_FALSE(std::isnan(motion->GetSpeed())) << "a deceleration of 0 divides by nothing";
    }
    EXPECT_EQ(Row(), MOTION_MOVE_STOP_END);
    EXPECT_EQ(motion->GetStopWaypoint()->GetId(), 12);
    EXPECT_EQ(mover->GetPosition(), vector3df(10, 10, 0));
}

TEST_F(CMotionOnPathComponentTest, ACurvedPathRunsThroughEveryWaypointAndFacesItsWay) {
    const vector3df points[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 20, 0}};
    AddChain(10, {points[0], points[1], points[2], points[3], points[4]}, false);
    MakePath(CPathComponent::kKindCurve);
    CMotionOnPathComponent* motion = MakeMover({0, 0, 0}, 8.0f, 8.0f, 4.0f, true);
    ASSERT_TRUE(motion->StartMove());
    ExpectNear(motion->CurvePoint(0.0f), points[0]);
    ExpectNear(motion->CurvePoint(1.0f), points[1]);
    int segmentsStarted = 0;
    // The first segment is current before the loop, so the loop counts only the later changes: 11,
    // 12 and 13 as starting waypoints make 3 for four segments. Reaching 14 ends the motion
    // instead of starting another.
    const CWayPointObject* from = motion->GetFromWaypoint();
    for (int frame = 0; frame < 2000 && Row() != MOTION_MOVE_STOP_END; ++frame) {
        Frame(20);
        if (motion->GetFromWaypoint() != from) {
            from = motion->GetFromWaypoint();
            ++segmentsStarted;
            // A new segment starts on its first waypoint, and its curve ends on the next one.
            EXPECT_EQ(mover->GetPosition(), from->GetPosition());
            ExpectNear(motion->CurvePoint(1.0f), motion->GetToWaypoint()->GetPosition());
        }
        ASSERT_FALSE(std::isnan(mover->GetPosition().X));
    }
    EXPECT_EQ(segmentsStarted, 3);
    EXPECT_EQ(Row(), MOTION_MOVE_STOP_END);
    EXPECT_EQ(mover->GetPosition(), points[4]);
    // The last segment heads along +Y: the owner, whose model faces +Y, turned towards it.
    vantor::core::quaternion rotation;
    mover->GetRotationQuat(rotation);
    vector3df forward(0, 1, 0);
    RotateVectorByQuaternion(forward, rotation);
    // The Y part of a unit vector above 0.9 means the owner faces within about 26 degrees of +Y.
    EXPECT_GT(forward.Y, 0.9f);
}

// A maximum speed of 0 or below is ignored and the old limit stays; a positive one replaces it.
TEST_F(CMotionOnPathComponentTest, SpeedLimitsAFrameOfNoTimeAndMissingPartners) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}}, false);
    MakePath(CPathComponent::kKindStraight);
    CMotionOnPathComponent* motion = MakeMover({0, 0, 0});
    motion->SetMaxSpeed(0.0f);
    motion->SetMaxSpeed(-3.0f);
    EXPECT_EQ(motion->GetMaxSpeed(), 5.0f);
    motion->SetMaxSpeed(7.0f);
    EXPECT_EQ(motion->GetMaxSpeed(), 7.0f);
    ASSERT_TRUE(motion->StartMove());
    // Gives the owner a speed first, so that the zero velocity after the next frame comes from the
    // frame without time and not from standing still.
    Frame(200);
    Frame(0);
    EXPECT_EQ(Velocity(), vector3df()) << "a frame of no time moves nothing and divides by nothing";

    // A path object that is not there, or one whose chain has no second waypoint: nothing moves.
    AddWaypoint(30, {5, 5, 5});
    LinkWaypoints();
    CGameObject& lone = AddZoneObject(0);
    CComponentPath& loneRecord = Keep(CComponentPath{});
    loneRecord.objectId = 901;
    loneRecord.firstWaypointId = 30;
    AddComponent<CPathComponent>(lone, CPathComponent::kTypeId, &loneRecord)->Init();
    for (const int32_t pathId : {901, 902}) {
        CGameObject& other = AddZoneObject(6);
        CComponentMotionOnPath& record = Keep(CComponentMotionOnPath{});
        record.pathObjectId = pathId;
        // These objects have no state set either. Init, StartMove and Update must all get by
        // without a path and leave the object at its starting place.
        auto* inert = AddComponent<CMotionOnPathComponent>(other, CMotionOnPathComponent::kTypeId, &record);
        inert->Init();
        EXPECT_FALSE(inert->StartMove()) << pathId;
        inert->Update(100);
        EXPECT_EQ(other.GetPosition(), vector3df());
    }
}

// The segments are 1000 units long and the limit is 20, so neither a corner nor the cap shapes the
// speeds here: they come from the leader alone.
TEST_F(CMotionOnPathComponentTest, AFollowerKeepsPaceAndCarriesOnWhenTheLeaderIsGone) {
    AddChain(10, {{0, 0, 0}, {0, 1000, 0}, {0, 2000, 0}}, false);
    MakePath(CPathComponent::kKindStraight);
    CMotionOnPathComponent* motion = MakeMover({0, 0, 0}, 20.0f, 4.0f, 4.0f);
    CGameObject& leader = AddZoneObject(40);
    leader.SetPosition({0, 3, 0});
    leader.SetVelocity({0, 6, 0});
    // An id without an object leaves no target; the later call with 40 replaces it.
    motion->SetFollowTarget(41, 2.0f);
    EXPECT_EQ(motion->GetFollowTarget(), nullptr) << "no object of that id";
    motion->SetFollowTarget(40, 2.0f);
    ASSERT_EQ(motion->GetFollowTarget(), &leader);
    ASSERT_TRUE(motion->StartMove());

    Frame(500); // 3 units ahead, beyond 2: speed up
    EXPECT_FLOAT_EQ(motion->GetSpeed(), 2.0f);
    // Within the distance: towards the leader's 6 units per second, then held there.
    for (int frame = 0; frame < 20; ++frame) {
        leader.SetPosition(mover->GetPosition() + vector3df(0, 1, 0));
        Frame(100);
    }
    EXPECT_FLOAT_EQ(motion->GetSpeed(), 6.0f);
    // The gap is now 0.1 and a step would be 0.4: without the clamp the speed would swing around
    // the leader's.
    leader.SetVelocity({0, 5.9f, 0});
    leader.SetPosition(mover->GetPosition() + vector3df(0, 1, 0));
    Frame(100);
    EXPECT_FLOAT_EQ(motion->GetSpeed(), 5.9f) << "a step larger than the gap lands on the leader's speed";
    leader.SetPosition(mover->GetPosition() - vector3df(0, 3, 0));
    // 4 x 0.5 s = 2 off: 5.9 becomes 3.9.
    Frame(500); // 3 behind: slow down
    EXPECT_FLOAT_EQ(motion->GetSpeed(), 3.9f);

    // From here on the reference is dead. The component has to notice that its target is gone, and
    // it then speeds up by 2 again, from 3.9 to 5.9.
    delete &leader;
    EXPECT_EQ(motion->GetFollowTarget(), nullptr);
    Frame(500);
    EXPECT_FLOAT_EQ(motion->GetSpeed(), 5.9f) << "no leader: plain acceleration";
}

} // namespace
