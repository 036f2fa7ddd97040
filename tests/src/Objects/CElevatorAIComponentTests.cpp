/*
 * Rides an elevator platform between two waypoints and checks it through its position, its
 * destination and the current row of its state tree. A ride begins when the player stands inside
 * the platform's box or when a command calls the platform. The fixture supplies the waypoints, a
 * player with a collision capsule and a log of movement reports, while MakeElevator builds the
 * platform. Time passes only through Frame, and the tests end door clips by hand with OnClipEnd,
 * so every step of a ride is under their control.
 */
#include "Objects/CElevatorAIComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Level/CWayPointObject.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentElevatorAI.h"
#include "Player/PlayerComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// Rows of the elevator's state tree: "Closing" leads on to "InUse", "Opening" to "DestEnd".
enum EElevatorRow {
    // The values are indices into the list of state names in MakeElevator, so both must keep the
    // same order.
    ELEVATOR_IDLE,
    ELEVATOR_CLOSING,
    ELEVATOR_IN_USE,
    ELEVATOR_CALLED,
    ELEVATOR_OPENING,
    ELEVATOR_DEST_END,
    ELEVATOR_LOCK
};

class CElevatorAIComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        level.GetZoneManager()->AddWaypoint(&start);
        level.GetZoneManager()->AddWaypoint(&end);
        global.AddReceiver(EVENT_DYNAMIC_OBJECT_MOVED, &moves);
        // Receivers are added at the manager's update, so the log would miss the reports without
        // it.
        global.Update();
        // The player: a capsule of radius 0.5 and height 2 standing far from the platform.
        player = &MakeObject(7);
        playerComponent = new PlayerComponent(player);
        player->AddComponent(playerComponent);
        // A new player falls until its first walk finds ground; this one stands from the start.
        playerComponent->SetMovementState(PlayerComponent::kMovementGround);
        CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        AddComponent(*player, COMPONENT_ACTORS_COLLISION, &capsule)->Init();
        player->SetPosition({50.0f, 0.0f, 0.0f});
        MakePlayer(*player);
    }
    void TearDown() override {
        // The level must let go of the player before the base class tears the world down.
        level.SetPlayer(nullptr);
        ComponentWorldTest::TearDown();
    }
    // A platform of box (-1, -1, 0) to (1, 1, 1) at the position, riding at the speed.
    CElevatorAIComponent* MakeElevator(const vector3df& position, float speed) {
        platform = &MakeObject(24, {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}});
        platform->SetPosition(position);
        // The last list names the row that follows when a clip ends, with -1 for none. Row 1,
        // "Closing", leads to "InUse" and row 4, "Opening", to "DestEnd"; the other rows stay
        // until the component changes them.
        states = AddComponent<CStatesSetComponent>(
            *platform, COMPONENT_STATE_SET,
            &Keep(States({"Idle", "Closing", "InUse", "Called", "Opening", "DestEnd", "Lock"}, {},
                         {-1, ELEVATOR_IN_USE, -1, -1, ELEVATOR_DEST_END, -1, -1})));
        CComponentElevatorAI& record = Keep(CComponentElevatorAI{});
        record.startWaypointId = start.GetId();
        record.endWaypointId = end.GetId();
        record.speed = speed;
        auto* elevator = AddComponent<CElevatorAIComponent>(*platform, CElevatorAIComponent::kTypeId, &record);
        platform->Init(nullptr);
        platform->SetActive(true);
        platform->LoadSceneNode();
        return elevator;
    }
    // One frame of the platform as the zone runs it.
    void Frame(int ms) {
        platform->PreUpdate();
        platform->Update(ms);
    }
    int Row() const { return states->GetCurrentState(0); }

    // The level's from SetUp on.
    CWayPointObject& start = *new CWayPointObject{501, {0.0f, 0.0f, 0.0f}};
    // Ten units straight above the start, so a ride at speed 5 takes two seconds.
    CWayPointObject& end = *new CWayPointObject{502, {0.0f, 0.0f, 10.0f}};
    tests::EventLog moves;
    CGameObject* player = nullptr;
    PlayerComponent* playerComponent = nullptr;
    CGameObject* platform = nullptr;
    CStatesSetComponent* states = nullptr;
};

TEST_F(CElevatorAIComponentTest, ARideRunsFromThePlayerSteppingInToTheOtherEnd) {
    CElevatorAIComponent* elevator = MakeElevator({0.0f, 0.0f, 0.0f}, 5.0f);
    EXPECT_EQ(platform->GetUpdatePass(), 1);
    EXPECT_EQ(elevator->GetDestination(), &end); // the farther end
    // The platform's own top is at 1, so the box in which a player counts as aboard reaches 200
    // units higher. That is why a player at z = 150 can start a ride below.
    EXPECT_EQ(elevator->GetBox().MaxEdge.Z, 201.0f);

    Frame(16);
    EXPECT_EQ(Row(), ELEVATOR_IDLE);
    // The player is put inside the box while flying, which shows that position alone does not
    // start a ride.
    playerComponent->SetMovementState(PlayerComponent::kJetpackFlight); // no ride
    player->SetPosition({0.5f, 0.0f, 150.0f});
    Frame(16);
    EXPECT_EQ(Row(), ELEVATOR_IDLE);
    playerComponent->SetMovementState(0);
    Frame(16);
    EXPECT_EQ(Row(), ELEVATOR_CLOSING);
    EXPECT_FALSE(elevator->IsMoving());

    states->OnClipEnd(0); // the doors are shut: the ride starts and the tree goes on to "InUse"
    EXPECT_TRUE(elevator->IsMoving());
    EXPECT_EQ(Row(), ELEVATOR_IN_USE);
    // One second at speed 5 covers half the way. The velocity is the distance of the step divided
    // by its time, here 5 units in 1 second.
    Frame(1000);
    EXPECT_EQ(platform->GetPosition(), vector3df(0.0f, 0.0f, 5.0f));
    vector3df velocity;
    platform->GetVelocity(velocity);
    EXPECT_EQ(velocity, vector3df(0.0f, 0.0f, 5.0f));
    Frame(0); // a frame of no time moves nothing and divides by nothing
    platform->GetVelocity(velocity);
    EXPECT_EQ(velocity, vector3df());
    // At speed 5 this step would cover 7.5 units and end at 12.5, so the platform has to be held
    // at the waypoint's 10.
    Frame(1500);
    EXPECT_EQ(platform->GetPosition(), vector3df(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(Row(), ELEVATOR_OPENING);
    EXPECT_FALSE(elevator->IsMoving());
    // The frames of 1000, 0 and 1500 ms each report, including the one that moved nothing.
    EXPECT_EQ(moves.ids.size(), 3u); // one report per step of the ride

    states->OnClipEnd(0);
    EXPECT_EQ(Row(), ELEVATOR_DEST_END);
    // The platform stands at z = 10 with its top at 11, so this puts the player on it.
    player->SetPosition({0.5f, 0.0f, 11.0f});
    Frame(16);
    EXPECT_EQ(Row(), ELEVATOR_DEST_END); // the player is still on board
    // Leaving the box returns the platform to "Idle" and swaps the destination.
    player->SetPosition({50.0f, 0.0f, 0.0f});
    Frame(16);
    EXPECT_EQ(Row(), ELEVATOR_IDLE);
    EXPECT_EQ(elevator->GetDestination(), &start); // the next ride goes back
}

TEST_F(CElevatorAIComponentTest, ACalledPlatformStopsForThePlayersBodyAndGoesOnAfterwards) {
    CElevatorAIComponent* elevator = MakeElevator({0.0f, 0.0f, 0.0f}, 2.0f);
    // A called platform moves without the closing clip, so no OnClipEnd is needed before the first
    // frame.
    Command(*platform, "MoveToEnd");
    EXPECT_EQ(Row(), ELEVATOR_CALLED);
    Frame(1000);
    EXPECT_EQ(platform->GetPosition(), vector3df(0.0f, 0.0f, 2.0f));
    // With a radius of 0.5 the capsule reaches from x = 1.3 to 0.8, inside the box's edge at 1,
    // although the player's own position lies outside.
    player->SetPosition({1.3f, 0.0f, 3.0f}); // beside the box, its capsule reaching into it
    Frame(1000);
    EXPECT_EQ(platform->GetPosition(), vector3df(0.0f, 0.0f, 2.0f)); // the step was taken back
    EXPECT_FALSE(elevator->IsMoving());
    player->SetPosition({50.0f, 0.0f, 0.0f});
    Frame(16); // a new leg towards the destination
    EXPECT_TRUE(elevator->IsMoving());
    // From z = 2, four seconds at speed 2 cover the remaining 8 units exactly.
    Frame(4000);
    EXPECT_EQ(platform->GetPosition(), vector3df(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(Row(), ELEVATOR_OPENING);
}

TEST_F(CElevatorAIComponentTest, CallsToWhereItStandsAndRidesWithoutSpeedGoNowhere) {
    // The platform stands 0.05 beside the start. That is near enough to count as being there, so a
    // call to the start is ignored and does not pull it onto the waypoint.
    CElevatorAIComponent* elevator = MakeElevator({0.05f, 0.0f, 0.0f}, 0.0f);
    Command(*platform, "MoveToStart");
    EXPECT_EQ(Row(), ELEVATOR_IDLE);
    EXPECT_FALSE(elevator->IsMoving());
    Command(*platform, "MoveToEnd");
    EXPECT_EQ(Row(), ELEVATOR_CALLED);
    // With speed 0 the call is accepted, but no frame brings the platform nearer, so it stays in
    // "Called" and never reports an arrival.
    Frame(1000);
    Frame(1000);
    EXPECT_EQ(platform->GetPosition(), vector3df(0.05f, 0.0f, 0.0f));
    EXPECT_EQ(Row(), ELEVATOR_CALLED);
}

TEST_F(CElevatorAIComponentTest, AMoveOfNoDistanceArrivesInItsFirstStep) {
    MakeElevator({0.0f, 0.0f, 0.0f}, 1.0f);
    // Moved after the destination was chosen, so the ride has start and target in the same place
    // and no direction to travel in. It must still pass through "InUse" and arrive on the next
    // frame.
    end.SetPosition({0.0f, 0.0f, 0.0f});
    player->SetPosition({0.0f, 0.0f, 1.0f});
    Frame(16);
    states->OnClipEnd(0);
    EXPECT_EQ(Row(), ELEVATOR_IN_USE);
    Frame(16);
    EXPECT_EQ(Row(), ELEVATOR_OPENING);
    EXPECT_EQ(platform->GetPosition(), end.GetPosition());
}

TEST_F(CElevatorAIComponentTest, ALockWaitsForTheRideToEndAndUnlockFreesIt) {
    CElevatorAIComponent* elevator = MakeElevator({0.0f, 0.0f, 0.0f}, 5.0f);
    // No ride is under way, so the lock takes hold at once.
    elevator->Lock();
    EXPECT_EQ(Row(), ELEVATOR_LOCK);
    elevator->Unlock();
    EXPECT_EQ(Row(), ELEVATOR_IDLE);
    Command(*platform, "MoveToEnd");
    // The platform has been called, so the lock is only remembered for now.
    elevator->Lock();
    EXPECT_TRUE(elevator->IsLockPending());
    // Jumps straight to the end of the ride. The player is far away, so the next frame is free to
    // finish the ride and apply the waiting lock instead of going to "Idle".
    states->SetState(0, ELEVATOR_DEST_END, 0, -1);
    Frame(16);
    EXPECT_EQ(Row(), ELEVATOR_LOCK);
    EXPECT_FALSE(elevator->IsLockPending());
}

TEST_F(CElevatorAIComponentTest, ASaveAtOneEndRestoresItThereHeadingForTheOther) {
    CElevatorAIComponent* elevator = MakeElevator({0.0f, 0.0f, 10.0f}, 5.0f);
    EXPECT_EQ(elevator->GetDestination(), &start);
    CDataStream stream(16);
    elevator->SaveState(stream);
    // From z = 4 the farther waypoint would be the end, so choosing by distance after loading
    // would give the wrong destination. The load must also put the platform back at the waypoint
    // opposite its destination.
    platform->SetPosition({0.0f, 0.0f, 4.0f});
    stream.SetPosition(0);
    elevator->LoadState(stream);
    EXPECT_EQ(elevator->GetDestination(), &start);
    EXPECT_EQ(platform->GetPosition(), end.GetPosition());
}

} // namespace
