// The ground navigation component: its query from the pool through the scene node's life, planning to
// reachable and unreachable points, stops and links told to its listeners (one leaving from its handler),
// move modes, facings and their commands for the peers, the mesh questions, the ground ray, and owners
// that go back to their pool or lose their mesh while they move.
#include "Navigation/GroundNavigationComponent.h"
#include "Player/CTargetableComponent.h"

#include "Level/CGameObjectPool.h"
#include "Level/CZone.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CNavMesh.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "tests/src/Multiplayer/QueuedNpcCommands.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include "NavMeshShapes.h"
#include "StaticWorld.h"
#include "tests/support/MathExpectations.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using vantor::core::vector3df;
using vesk::test::expectNear;

constexpr int32_t kAgentTemplate = 610;
// The surface type given to the floor in the ground ray test. It differs from -1, the value an
// object has when no ground was found.
constexpr int8_t kFloorSurface = 5;

// A listener of its own type id that records the messages it hears (and the link of a message 7).
class NavigationListener : public IComponent {
public:
    // The listener has no owning object, so a test can keep it on the stack and register it with
    // the agent under test.
    explicit NavigationListener(int32_t typeId) : IComponent(nullptr), m_typeId(typeId) {}
    void Update(int) override {}
    int32_t GetTypeId() const override { return m_typeId; }
    // The message is recorded before the handler runs, so a listener that removes itself from
    // within the handler has still noted what it was told.
    void OnMessage(int message, void* parameter) override {
        messages.push_back(message);
        // The parameter is cast only for this message, the one whose parameter type is known here.
        // The structure is copied because the pointer need not outlive the call; its linkData is
        // copied as a pointer, not as bytes.
        if (message == GroundNavigationComponent::kMessageLinkReached && parameter != nullptr) {
            link = *static_cast<const GroundNavigationComponent::SLinkReached*>(parameter);
        }
        // Calling an empty std::function throws, and most listeners set no handler.
        if (onMessage) {
            onMessage();
        }
    }

    std::vector<int> messages;
    GroundNavigationComponent::SLinkReached link;
    std::function<void()> onMessage;

private:
    int32_t m_typeId;
};

// Gives each test a level with two zones, one with an L-shaped corridor as its mesh and one with a
// mesh that no portal joins to it. Tests add agents with MakeAgent and move them by hand with
// SetPosition, since the component's own calls here plan, steer and report but do not place the
// object.
class GroundNavigationTest : public tests::StaticWorld<tests::ComponentWorldTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        for (CZone* made : {&zone, &other}) {
            // The ids are 4 for the agent's zone and 5 for the separate one; they must be set
            // before the zone is registered with the manager.
            made->SetId(made == &zone ? 4 : 5);
            level.GetZoneManager()->AddZone(made);
        }
        zone.SetNavMesh(navshapes::Resolved(navshapes::LCorridor()));
        other.SetNavMesh(navshapes::Resolved(navshapes::Strip()));
        // These values are set before any component exists because components are given the
        // address of this record. The tests count on them: an arrival distance of 1 makes the link
        // reach 2, and the acceleration of 3 comes back as the steer rate.
        data.arrivalDistance = 1.0f;
        data.acceleration = 3.0f;
        data.turnSpeed = 90.0f;
    }
    // The order matters. Objects leave their zones first, then the pools go while the library
    // their objects came from still exists. The level is pointed back at its own object library
    // before the test's one is destroyed, so it is not left with a dangling manager.
    void TearDown() override {
        for (auto& object : objects) {
            object->SetZone(nullptr);
        }
        level.DestroyPools();
        if (library != nullptr) {
            level.SetObjectManager(level.GetObjectLibrary());
            library.reset();
        }
        StaticWorld::TearDown();
    }

    // An agent in the zone at the position, its behaviours initialised and its node loaded.
    GroundNavigationComponent& MakeAgent(const vector3df& position = {1, 5, 0}) {
        // The zone and position are set before Init, and the scene node is loaded last. That last
        // step is what takes a query from the pool, so without it the agent could not plan.
        CGameObject& object = MakeObject(7);
        object.SetZone(&zone);
        object.SetPosition(position);
        auto* navigation = AddComponent<GroundNavigationComponent>(object, COMPONENT_GROUND_NAVIGATION, &data);
        object.Init(&zone);
        object.LoadSceneNode();
        return *navigation;
    }

    CZone& zone = *new CZone;
    // A second zone whose mesh no portal joins to the first
    CZone& other = *new CZone;
    // Shared by every agent of a test and handed over by address, so it lives in the fixture and
    // not in MakeAgent.
    CComponentGroundNavigation data;
    std::unique_ptr<CGameObjectManager> library;
};

// Follows one component from creation through loading, disabling and enabling to Reset, watching
// both its query pointer and the pool's free count.
TEST_F(GroundNavigationTest, TheQueryIsHeldWhileTheSceneNodeIsLoadedOrTheComponentEnabled) {
    CGameObject& object = MakeObject(7);
    object.SetZone(&zone);
    object.SetRotation(0, 0, 45);
    auto* navigation = AddComponent<GroundNavigationComponent>(object, COMPONENT_GROUND_NAVIGATION, &data);
    // Set while there is no query yet. The component has to remember the mask and give it to the
    // query it takes later.
    navigation->SetAllowedLinks(0x6);
    object.Init(&zone);
    EXPECT_EQ(navigation->GetMoveMode(), GroundNavigationComponent::kInitialMoveMode);
    // The target starts as the object's own rotation, so a fresh agent has nothing to turn
    // towards.
    EXPECT_EQ(navigation->GetTargetRotation(), vector3df(0, 0, 45));
    EXPECT_EQ(navigation->GetQuery(), nullptr);
    // The goal is reachable on the zone's mesh, so the refusal comes from the missing query alone.
    EXPECT_FALSE(navigation->MoveTo({25, 28, 0}, &zone));

    CPool<CNavMeshQuery>& pool = GetNavMeshQueryPool();
    object.LoadSceneNode();
    ASSERT_NE(navigation->GetQuery(), nullptr);
    EXPECT_EQ(navigation->GetQuery()->GetLinkMask(), 0x6);
    // Twice the arrival distance of 1 set in the fixture.
    EXPECT_EQ(navigation->GetQuery()->GetLinkReach(), 2.0f);
    // With a query in hand the new mask must reach it at once, not at the next load.
    navigation->SetAllowedLinks(0x1);
    EXPECT_EQ(navigation->GetQuery()->GetLinkMask(), 0x1);

    // The count is taken while the agent holds its query, so disabling must raise it by exactly
    // one and enabling must bring it back. A query that leaked or was returned twice would show
    // here.
    const size_t held = pool.GetFreeCount();
    navigation->SetEnabled(false);
    EXPECT_EQ(navigation->GetQuery(), nullptr);
    EXPECT_FALSE(navigation->IsEnabled());
    EXPECT_EQ(pool.GetFreeCount(), held + 1);
    navigation->SetEnabled(true);
    EXPECT_NE(navigation->GetQuery(), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), held);

    // Reset brings back the facing and steering defaults; the move mode and the query stay.
    navigation->SetFaceMoveDirection(false);
    navigation->SetAlignToGround(true);
    navigation->SetMoveDir({1, 0, 0});
    navigation->SetFirstMove(true);
    navigation->SetGroundNormal({0, 1, 0});
    navigation->SetOverrideDir({0, 1, 0});
    navigation->SetMoveMode(1);
    // Each setting was moved away from its default just before, so the values checked below can
    // only come from this call.
    navigation->Reset();
    EXPECT_TRUE(navigation->GetFaceMoveDirection());
    EXPECT_FALSE(navigation->GetAlignToGround());
    EXPECT_EQ(navigation->GetMoveDir(), vector3df());
    EXPECT_FALSE(navigation->GetFirstMove());
    EXPECT_EQ(navigation->GetGroundNormal(), vector3df(0, 0, 1));
    EXPECT_EQ(navigation->GetMoveMode(), 1);
    EXPECT_NE(navigation->GetQuery(), nullptr);
}

// The same goal is asked for in four zones, so the zone alone decides the answer. Planning and
// moving are separate: a plan sets a path, and StartMotion is needed before the agent counts as
// moving.
TEST_F(GroundNavigationTest, MoveToPlansToReachablePointsOnlyAndDoesNotStartMotion) {
    CZone bare;
    struct Case {
        const char* what;
        CZone* zone;
        bool planned;
    };
    const Case cases[] = {
        {"a reachable point", &zone, true},
        {"no zone", nullptr, false},
        {"a zone without a mesh", &bare, false},
        {"a zone no portal leads to", &other, false},
    };
    GroundNavigationComponent& navigation = MakeAgent();
    const vector3df goal(25, 28, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A path left from before goes whatever the answer.
        ASSERT_TRUE(navigation.MoveTo(goal, &zone));
        // The path planned just before leads to the same goal. If a refused request left it in
        // place, the agent could go on walking to a point it was told it can't reach.
        EXPECT_EQ(navigation.MoveTo(goal, c.zone), c.planned);
        EXPECT_EQ(navigation.QueryPath(goal, c.zone), c.planned);
        EXPECT_EQ(navigation.GetQuery()->GetPath().IsEmpty(), !c.planned);
        EXPECT_FALSE(navigation.IsMoving());
        vector3df end;
        EXPECT_EQ(navigation.GetPathEnd(end), c.planned);
        // An agent without a path gets a special value and not 0, which would read as having
        // arrived.
        EXPECT_EQ(navigation.GetPathLength({1, 5, 0}, nullptr) == CNavMeshQuery::kNoPathLength, !c.planned);
    }

    ASSERT_TRUE(navigation.MoveTo(goal, &zone));
    // Motion is started by hand after the plan, and the steer rate then equals the configured
    // acceleration.
    navigation.StartMotion();
    EXPECT_TRUE(navigation.IsMoving());
    EXPECT_EQ(navigation.GetSteerRate(), 3.0f);
    std::vector<vector3df> points;
    // The shortest way runs from (1, 5) to the corridor's inner corner at (20, 10) and on to (25,
    // 28). The legs are (19, 5) and (5, 18), about 19.65 and 18.68 long, so the total is about
    // 38.33 over three points.
    EXPECT_NEAR(navigation.GetPathLength({1, 5, 0}, &points),
                vector3df(19, 5, 0).getLength() + vector3df(5, 18, 0).getLength(), 1e-3f);
    EXPECT_EQ(points.size(), 3u);
    vector3df direction;
    // The final direction is that of the last leg, whereas the move direction below follows the
    // first leg from where the agent stands.
    navigation.GetFinalDirection(direction);
    expectNear(direction, vector3df(5, 18, 0).normalize());
    ASSERT_TRUE(navigation.UpdateMoveDirFromPath());
    expectNear(navigation.GetMoveDir(), vector3df(19, 5, 0).normalize());
    // An override direction wins over the one worked out from the path.
    navigation.SetOverrideDir({0, -1, 0});
    navigation.GetFinalDirection(direction);
    EXPECT_EQ(direction, vector3df(0, -1, 0));

    // Going on from the end: a stop there, then the new end; a direct point replaces the end.
    ASSERT_TRUE(navigation.ContinuePathTo({25, 5, 0}, &zone, true));
    vector3df end;
    ASSERT_TRUE(navigation.GetPathEnd(end));
    expectNear(end, {25, 5, 0});
    navigation.AppendPathTo({22, 3, 0}, &zone, false);
    ASSERT_TRUE(navigation.GetPathEnd(end));
    EXPECT_EQ(end, vector3df(22, 3, 0));
    // Dropping the path leaves no end to ask for, so the call answers false.
    navigation.ResetPathQuery();
    EXPECT_FALSE(navigation.GetPathEnd(end));
}

// The list of listeners changes while the stop is being told. The listener that leaves is neither
// first nor last, so an entry moved into its place would be skipped by a loop that simply went on
// to the next index.
TEST_F(GroundNavigationTest, StopTellsEachEnabledListenerOnceAndAListenerMayLeave) {
    GroundNavigationComponent& navigation = MakeAgent();
    NavigationListener first(91);
    NavigationListener disabled(92);
    NavigationListener leaving(93);
    NavigationListener last(94);
    disabled.SetEnabled(false);
    // Removes the listener from inside its own handler, while the component is still going through
    // the list.
    leaving.onMessage = [&] { navigation.RemoveListener(&leaving); };
    for (NavigationListener* listener : {&first, &disabled, &leaving, &last}) {
        navigation.AddListener(listener);
    }
    // Not moving: nothing to tell.
    navigation.Stop();
    EXPECT_TRUE(first.messages.empty());

    // No path was planned. Being in motion is a state of its own, and leaving it is what triggers
    // the message.
    navigation.StartMotion();
    navigation.Stop();
    EXPECT_FALSE(navigation.IsMoving());
    const std::vector<int> once{GroundNavigationComponent::kMessageStopped};
    EXPECT_EQ(first.messages, once);
    EXPECT_TRUE(disabled.messages.empty());
    EXPECT_EQ(leaving.messages, once);
    // The last listener took the leaving one's place and was told all the same.
    EXPECT_EQ(last.messages, once);
    // The agent already stands still, so this adds nothing. The next start and stop bring the last
    // listener to two messages, while the one that left stays at one.
    navigation.Stop();
    navigation.StartMotion();
    navigation.Stop();
    EXPECT_EQ(leaving.messages, once);
    EXPECT_EQ(last.messages.size(), 2u);
}

// Two squares with a gap between them are joined by a single cell link, so a path from one to the
// other has to use it. The test places the agent at chosen points and asks for its progress after
// each step.
TEST_F(GroundNavigationTest, AReachedCellLinkAndTheEndOfThePathAreToldToTheListeners) {
    NavMeshBuilder apart;
    apart.AddPolygon(navshapes::Square(0, 0));
    apart.AddPolygon(navshapes::Square(20, 0));
    std::unique_ptr<CNavMesh> mesh = navshapes::Resolved(apart);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    mesh->AddCellLink({8, 2, 0}, {24, 1, 0}, 5.0f, 2, bytes, 4);
    // Replaces the corridor from SetUp before the agent is made and plans.
    zone.SetNavMesh(std::move(mesh));
    GroundNavigationComponent& navigation = MakeAgent({2, 1, 0});
    CGameObject& owner = *navigation.GetOwner();
    NavigationListener listener(91);
    navigation.AddListener(&listener);
    // The mask has one bit for each link type, so type 2 needs bit 2. Without that bit the second
    // square could not be reached.
    navigation.SetAllowedLinks(1u << 2);
    ASSERT_TRUE(navigation.MoveTo({28, 1, 0}, &zone));
    navigation.StartMotion();

    CNavMeshQuery::SMoveTarget target;
    // From (2, 1) the link's start at (8, 2) is about 6.1 away, well beyond the reach of 2, so
    // nothing is told yet.
    EXPECT_EQ(navigation.UpdatePathProgress(target), CNavMeshQuery::kProgressMore);
    EXPECT_TRUE(listener.messages.empty());
    // Within the link reach (twice the arrival distance) of its start: message 7, and the agent goes on.
    owner.SetPosition({7, 2, 0});
    EXPECT_EQ(navigation.UpdatePathProgress(target), CNavMeshQuery::kProgressMore);
    // At (7, 2) the link's start is 1 away, inside the reach. The listener is told once and the
    // agent keeps moving, as the crossing is not the end of the path.
    ASSERT_EQ(listener.messages, std::vector<int>{GroundNavigationComponent::kMessageLinkReached});
    EXPECT_EQ(listener.link.linkType, 2);
    ASSERT_NE(listener.link.linkData, nullptr);
    // The link's data arrives with the bytes it was given when the link was added to the mesh.
    EXPECT_EQ(std::memcmp(listener.link.linkData, bytes, 4), 0);
    EXPECT_TRUE(navigation.IsMoving());
    // Taken across and past the end: the path runs out and the agent stops.
    owner.SetPosition({24, 1, 0});
    // Across the link, nothing but the goal at (28, 1) remains.
    EXPECT_EQ(navigation.UpdatePathProgress(target), CNavMeshQuery::kProgressLast);
    owner.SetPosition({28.5f, 1, 0});
    // At x = 28.5 the agent is 0.5 from the goal, within the arrival distance of 1. Asking for
    // progress is what ends the motion here; the test does not call Stop itself.
    EXPECT_EQ(navigation.UpdatePathProgress(target), CNavMeshQuery::kProgressNone);
    EXPECT_FALSE(navigation.IsMoving());
    EXPECT_EQ(listener.messages, (std::vector<int>{GroundNavigationComponent::kMessageLinkReached,
                                                   GroundNavigationComponent::kMessageStopped}));
}

// The agent has to be a registered network object in a hosted session before it faces anything, or
// there would be no commands to read back. Eight facing calls are made in all, and three of them
// may queue a command.
TEST_F(GroundNavigationTest, FacingsTurnTheAgentAndNetworkedNpcsTellThePeers) {
    GroundNavigationComponent& navigation = MakeAgent();
    CGameObject& owner = *navigation.GetOwner();
    tests::HostedSession manager(true);
    owner.AddComponent(new CTargetableComponent(&owner));
    manager.RegisterNetObject(&owner);

    // At the turn speed, or over a time.
    navigation.SetTargetFacing({1, 0, 0}, 0);
    EXPECT_EQ(navigation.GetFacingState(), GroundNavigationComponent::kFacingEuler);
    // Yaw 0 looks along +y, so +x is a yaw of -90. The remainder by 360 makes 270 pass as well,
    // since both are the same facing.
    EXPECT_NEAR(std::remainder(navigation.GetTargetRotation().Z + 90.0f, 360.0f), 0.0f, 1e-3f);
    navigation.SetTargetFacing({1, 0, 0}, 500);
    // A time of 0 turns at the turn speed towards Euler angles; a time above 0 uses a target
    // quaternion and counts the milliseconds down.
    EXPECT_EQ(navigation.GetFacingState(), GroundNavigationComponent::kFacingTimed);
    EXPECT_EQ(navigation.GetFacingTimeLeft(), 500);
    const vantor::core::quaternion& quat = navigation.GetTargetQuat();
    EXPECT_NEAR(std::fabs(quat.Z), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(std::fabs(quat.W), std::sqrt(0.5f), 1e-4f);
    // A turn of -90 about z has a half angle of -45, so Z and W are both about 0.707 in size with
    // opposite signs. A quaternion and its negative are the same rotation, so the test checks the
    // sizes and the sign of the product, not the single signs.
    EXPECT_LT(quat.Z * quat.W, 0.0f);

    // At once, level whatever the vertical part, told to the peers with -1.
    navigation.FaceDirection({1, 0, 5}, true, true);
    EXPECT_EQ(navigation.GetFacingState(), GroundNavigationComponent::kFacingIdle);
    EXPECT_NEAR(owner.GetRotation().X, 0.0f, 1e-4f);
    EXPECT_NEAR(owner.GetRotation().Y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::remainder(owner.GetRotation().Z + 90.0f, 360.0f), 0.0f, 1e-3f);
    // Nothing to face: ignored, and nothing is told.
    navigation.FaceDirection({0, 0, 1}, true, true);
    // A zero vector has no direction, just as a vertical one has no level part. Both must leave
    // the state and the rotation alone, since normalising them would give no usable yaw.
    navigation.SetTargetFacing({}, 0);
    EXPECT_EQ(navigation.GetFacingState(), GroundNavigationComponent::kFacingIdle);
    EXPECT_NEAR(std::remainder(owner.GetRotation().Z + 90.0f, 360.0f), 0.0f, 1e-3f);
    navigation.FaceDirectionSynced({0, -1, 0}, 300);
    // With both flags false the agent turns gradually and tells no one. This replaces the timed
    // turn of the line before, so it is the facing that the state checks further down see.
    navigation.FacePoint({1, 9, 0}, false, false);
    navigation.SetFaceMoveDirection(false);
    navigation.SetFaceMoveDirection(false);

    // The queue holds the turn made at once, the synced turn and the first change of the
    // move-facing setting. The second identical change queues nothing, and neither did the two
    // SetTargetFacing calls.
    const std::vector<tests::QueuedNpcCommand> commands = tests::QueuedNpcCommands(manager);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].type, GroundNavigationComponent::kNpcCommandFace);
    EXPECT_EQ(commands[0].parameters.i1, -1);
    // The direction is sent as it was given, with its vertical part of 5; flattening it is left to
    // whoever applies it.
    EXPECT_EQ(commands[0].parameters.A.Z, 5.0f);
    EXPECT_EQ(commands[1].type, GroundNavigationComponent::kNpcCommandFace);
    // For a timed turn the same field carries the milliseconds, which is why a turn at once needs
    // a value such as -1 that no time can have.
    EXPECT_EQ(commands[1].parameters.i1, 300);
    EXPECT_EQ(commands[1].parameters.A.Y, -1.0f);
    EXPECT_EQ(commands[2].type, GroundNavigationComponent::kNpcCommandFaceMoveDirection);
    EXPECT_EQ(commands[2].parameters.i1, 0);
    EXPECT_FALSE(navigation.GetFaceMoveDirection());
    // The point straight north: a turn at the turn speed to yaw 0.
    EXPECT_EQ(navigation.GetFacingState(), GroundNavigationComponent::kFacingEuler);
    EXPECT_NEAR(std::remainder(navigation.GetTargetRotation().Z, 360.0f), 0.0f, 1e-3f);

    // Move modes: the same mode changes nothing; the path and motion stay with any other.
    ASSERT_TRUE(navigation.MoveTo({25, 28, 0}, &zone));
    navigation.StartMotion();
    // Goes through the modes out of order and ends at 0, checking after each change that neither
    // the path nor the motion was lost.
    for (const int32_t mode : {3, 1, 2, 4, 0}) {
        navigation.SetMoveMode(mode);
        EXPECT_EQ(navigation.GetMoveMode(), mode);
        EXPECT_TRUE(navigation.IsMoving());
        EXPECT_FALSE(navigation.GetQuery()->GetPath().IsEmpty());
    }
}

// The questions fall into groups: being on the mesh, projecting onto it, walking straight across
// it, and sliding along it. They are asked on the corridor, whose south side lies at y = 0 and
// whose inner corner is at (20, 10).
TEST_F(GroundNavigationTest, MeshQuestionsAnswerOnTheAgentsOrTheGivenZonesMesh) {
    GroundNavigationComponent& navigation = MakeAgent({5, 5, 0});
    // Beside the corridor's south side, in the plane.
    struct OnCase {
        vector3df point;
        bool on;
    };
    // Height does not count against a point 3 above the mesh. In the plane the margin is 0.2: 0.19
    // beyond the edge is still on the mesh and 0.21 is not.
    for (const OnCase c : {OnCase{{5, 5, 3}, true}, OnCase{{5, -0.19f, 0}, true}, OnCase{{5, -0.21f, 0}, false}}) {
        EXPECT_EQ(navigation.IsOnNavMesh(c.point), c.on) << c.point.Y;
    }
    vector3df out;
    // The nearest point may lie sideways as well as below, so a point 3 south of the corridor
    // lands on its edge.
    EXPECT_TRUE(navigation.ProjectOnNavMesh({5, -3, 2}, out));
    EXPECT_EQ(out, vector3df(5, 0, 0));
    EXPECT_TRUE(navigation.ProjectOnNavMeshVertical({5, 3, 2}, out));
    EXPECT_EQ(out, vector3df(5, 3, 0));
    // The vertical form looks straight up and down only. At (5, 15) there is no mesh, so it fails
    // and hands back the point it was given; callers must check the result and not the output.
    EXPECT_FALSE(navigation.ProjectOnNavMeshVertical({5, 15, 2}, out));
    EXPECT_EQ(out, vector3df(5, 15, 2));
    EXPECT_TRUE(navigation.ProjectReachable({5, -3, 0}, {1, 1, 0}, &zone, out));
    EXPECT_EQ(out, vector3df(5, 0, 0));
    CZone bare;
    // A zone without a mesh gives the same answer as a miss: false, with the input point in the
    // output.
    EXPECT_FALSE(navigation.ProjectOnZoneNavMesh({1, 2, 3}, &bare, out));
    EXPECT_EQ(out, vector3df(1, 2, 3));
    EXPECT_FALSE(navigation.ProjectReachable({1, 2, 3}, {1, 2, 3}, nullptr, out));
    EXPECT_TRUE(GroundNavigationComponent::ZoneHasNavMesh(&zone));
    EXPECT_FALSE(GroundNavigationComponent::ZoneHasNavMesh(&bare));

    // Straight walks: round the corner is no straight way.
    EXPECT_TRUE(navigation.IsReachableFromAgent({25, 5, 0}));
    // The line from (5, 5) to (25, 25) passes (15, 15), which is outside the corridor, though a
    // path around the corner exists.
    EXPECT_FALSE(navigation.IsReachableFromAgent({25, 25, 0}));
    EXPECT_FALSE(navigation.IsReachable({5, 5, 0}, nullptr, {6, 5, 0}));
    CZone* walkZone = &zone;
    vector3df from(5, 5, 0);
    // The start and the zone are passed by reference and changed by the walk. Going north from (5,
    // 5) it stops at the corridor's edge at y = 10, so the call answers false and leaves the start
    // at (5, 10), the last point it reached.
    EXPECT_FALSE(navigation.FindPathNear(walkZone, from, {5, 25, 0}));
    expectNear(from, {5, 10, 0});
    EXPECT_EQ(walkZone, &zone);

    // A first slide brings an outside position onto the mesh and is used up.
    navigation.SetFirstMove(true);
    vector3df position(-5, 5, 0);
    navigation.MoveOnMesh(position, {5, 7, 0});
    expectNear(position, {5, 7, 0});
    EXPECT_FALSE(navigation.GetFirstMove());
    vector3df clear;
    // The point is 0.1 from the corridor's end at x = 0, closer than the clearance of 0.5, so it
    // has to be pushed to x = 0.5 or more.
    ASSERT_TRUE(navigation.FindClearPoint({0.1f, 5, 0}, 0.5f, clear));
    EXPECT_GE(clear.X, 0.5f - 1e-3f);
}

TEST_F(GroundNavigationTest, TheGroundRayFindsTheLevelAndItsSurface) {
    BuildWorld(50.0f, kFloorSurface, {});
    GroundNavigationComponent& navigation = MakeAgent();
    CGameObject& owner = *navigation.GetOwner();
    vector3df hit;
    vector3df normal;
    // The floor is 0.5 below the point, within the ray's 1.2. From a height of 5 the same ray
    // falls short.
    ASSERT_TRUE(navigation.RaycastGround({3, 4, 0.5f}, hit, normal, 1.2f));
    expectNear(hit, {3, 4, 0});
    expectNear(normal, {0, 0, 1});
    EXPECT_EQ(owner.GetGroundSurface(), kFloorSurface);
    EXPECT_FALSE(navigation.RaycastGround({3, 4, 5}, hit, normal, 1.2f));
    // A miss must clear the surface. If the old value stayed, an agent in the air would still seem
    // to stand on the floor it left.
    EXPECT_EQ(owner.GetGroundSurface(), -1);
}

// Pooling must end the motion without a message and return the query at once. The same object is
// then taken out again to show that it shares nothing with the agent that got its query in the
// meantime.
TEST_F(GroundNavigationTest, AnOwnerPooledWhileMovingGivesItsQueryBackSilently) {
    CObjectLibraryWriter writer;
    // Pooled objects are made from a template, so this test needs a library holding one with the
    // fixture's navigation data.
    writer.AddTemplate(kAgentTemplate).Add(data, false);
    library = writer.BuildManager();
    level.SetObjectManager(library.get());
    // Brings an agent from the pool into the zone. Zone and position come before the scene node,
    // as in MakeAgent, because loading the node takes the query.
    const auto take = [&] {
        CGameObject* agent = level.AcquireObject(kAgentTemplate);
        EXPECT_NE(agent, nullptr);
        agent->SetZone(&zone);
        agent->SetPosition({1, 5, 0});
        agent->LoadSceneNode();
        return static_cast<GroundNavigationComponent*>(agent->GetComponent(COMPONENT_GROUND_NAVIGATION));
    };
    GroundNavigationComponent* navigation = take();
    ASSERT_NE(navigation, nullptr);
    NavigationListener listener(91);
    navigation->AddListener(&listener);
    ASSERT_TRUE(navigation->MoveTo({25, 28, 0}, &zone));
    navigation->StartMotion();
    // Kept to compare addresses later; after the object is pooled this query no longer belongs to
    // the agent.
    CNavMeshQuery* held = navigation->GetQuery();

    navigation->GetOwner()->ReturnToPool();
    EXPECT_FALSE(navigation->IsMoving());
    EXPECT_EQ(navigation->GetQuery(), nullptr);
    // Going back to the pool is no arrival, so listeners are not told that the agent stopped.
    EXPECT_TRUE(listener.messages.empty());
    CNavMeshQuery::SMoveTarget target;
    // Without a query there is no progress to report, and asking must be harmless.
    EXPECT_EQ(navigation->UpdatePathProgress(target), CNavMeshQuery::kProgressNone);

    // Another agent takes the query and plans with it; the pooled one, back in the world, plans anew.
    GroundNavigationComponent& second = MakeAgent({25, 25, 0});
    EXPECT_EQ(second.GetQuery(), held);
    ASSERT_TRUE(second.MoveTo({1, 5, 0}, &zone));
    GroundNavigationComponent* again = take();
    // The pool hands out the same object, so its component is the same one and any state left from
    // its first life would still be there.
    ASSERT_EQ(again, navigation);
    ASSERT_NE(again->GetQuery(), nullptr);
    EXPECT_NE(again->GetQuery(), held);
    ASSERT_TRUE(again->MoveTo({25, 5, 0}, &zone));
    vector3df end;
    ASSERT_TRUE(second.GetPathEnd(end));
    // The two agents have planned to different goals by now. The second one's path still ends
    // where it asked, so the reused agent did not write into the query it used to hold.
    EXPECT_EQ(end, vector3df(1, 5, 0));
}

TEST_F(GroundNavigationTest, AMeshDestroyedUnderAPathLeavesTheAgentWithoutOne) {
    GroundNavigationComponent& navigation = MakeAgent();
    NavigationListener listener(91);
    navigation.AddListener(&listener);
    ASSERT_TRUE(navigation.MoveTo({25, 28, 0}, &zone));
    navigation.StartMotion();
    // The path refers to this mesh. The query stays with the agent, but its path has to be emptied
    // when the mesh goes, or later calls would follow polygons that no longer exist.
    zone.SetNavMesh(nullptr);
    EXPECT_TRUE(navigation.GetQuery()->GetPath().IsEmpty());
    EXPECT_EQ(navigation.GetPathLength({1, 5, 0}, nullptr), CNavMeshQuery::kNoPathLength);
    CNavMeshQuery::SMoveTarget target;
    // The lost path is noticed at the next progress update, which ends the motion. Unlike a return
    // to the pool, this stop is told to the listeners, so they can react to an agent that stands
    // still short of its goal.
    EXPECT_EQ(navigation.UpdatePathProgress(target), CNavMeshQuery::kProgressNone);
    EXPECT_FALSE(navigation.IsMoving());
    EXPECT_EQ(listener.messages, std::vector<int>{GroundNavigationComponent::kMessageStopped});
}

} // namespace
