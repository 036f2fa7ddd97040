// Riding on another object: the place in the target's frame, following its moves, telling the listeners, and
// neither side outliving the other.
#include "Objects/CLinkObjectComponent.h"

#include "AI/CNPCComponent.h"
#include "Events/GameEvents.h"
#include "Objects/Records/CComponentLinkObject.h"
#include "Physics/SPhysicsUserData.h"

#include "ZoneWorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::core::vector3df;

// A component that records the movements of message 35.
class MoveListener : public IComponent {
public:
    explicit MoveListener(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return 141; }
    void OnMessage(int message, void* parameter) override {
        if (message == CLinkObjectComponent::kMessageMoved) {
            // The message's parameter points to three floats, the movement on X, Y and Z; they are
            // copied so that they can be checked after the call.
            const auto* movement = static_cast<const float*>(parameter);
            moves.emplace_back(movement[0], movement[1], movement[2]);
        }
    }
    std::vector<vector3df> moves;
};

class CLinkObjectComponentTest : public tests::ZoneWorldTest {
protected:
    // The rider (id 5) at the position with the record's target id, active and listened to.
    CLinkObjectComponent* MakeRider(const vector3df& position, int32_t targetId = -1, bool npc = false) {
        rider = &AddZoneObject(5);
        rider->SetPosition(position);
        if (npc) {
            this->npc = new CNPCComponent(rider);
            rider->AddComponent(this->npc);
        }
        // With the default target id of -1 the rider starts unlinked, and the test calls LinkTo
        // itself.
        CComponentLinkObject& record = Keep(CComponentLinkObject{});
        record.linkTargetId = targetId;
        auto* link = AddComponent<CLinkObjectComponent>(*rider, CLinkObjectComponent::kTypeId, &record);
        listener = new MoveListener(rider);
        rider->AddComponent(listener);
        // The listener hangs on the link's own list, so it hears the rider's movement and not the
        // target's.
        link->GetListeners().Add(listener);
        rider->Init(zone);
        rider->SetActive(true);
        return link;
    }
    CGameObject& MakeTarget(int32_t id, const vector3df& position) {
        CGameObject& target = AddZoneObject(id);
        target.SetPosition(position);
        return target;
    }
    // The target reports a move, as its motion or collision does.
    void Moved(CGameObject& object) {
        // Subscribing and unsubscribing are queued in the event manager. Without this update, a
        // link made just before would not receive the event yet.
        global.Update();
        // The user data and the event are locals, which is enough because SendEvent delivers
        // before it returns.
        const SPhysicsUserData user{SPhysicsUserData::KIND_GAME_OBJECT, &object};
        EvDynamicObjectMoved moved;
        moved.userData = &user;
        global.SendEvent(moved);
    }
    static void ExpectNear(const vector3df& actual, const vector3df& expected) {
        EXPECT_NEAR(actual.X, expected.X, 1e-4f);
        EXPECT_NEAR(actual.Y, expected.Y, 1e-4f);
        EXPECT_NEAR(actual.Z, expected.Z, 1e-4f);
    }

    CGameObject* rider = nullptr;
    CNPCComponent* npc = nullptr;
    MoveListener* listener = nullptr;
};

TEST_F(CLinkObjectComponentTest, TheRiderKeepsItsPlaceInTheTargetsFrameAndTellsItsListeners) {
    CGameObject& platform = MakeTarget(6, {10, 0, 0});
    CLinkObjectComponent* link = MakeRider({12, 0, 1}, -1, true);
    link->LinkTo(&platform);
    // The offset is the rider's place seen from the target at the time of linking: (12, 0, 1) -
    // (10, 0, 0).
    ExpectNear(link->GetOffset(), {2, 0, 1});
    EXPECT_TRUE(npc->IsLinked());

    platform.SetPosition({20, 5, 0});
    platform.SetVelocity({3, 0, 0});
    Moved(platform);
    // The kept offset is added to the new place: (20, 5, 0) + (2, 0, 1). The rider also takes over
    // the target's velocity.
    ExpectNear(rider->GetPosition(), {22, 5, 1});
    vector3df velocity;
    rider->GetVelocity(velocity);
    EXPECT_EQ(velocity, vector3df(3, 0, 0));
    ASSERT_EQ(listener->moves.size(), 1u);
    // The listener is told the difference from the rider's last position, (22, 5, 1) - (12, 0, 1),
    // not the new position.
    ExpectNear(listener->moves[0], {10, 5, 0});

    platform.SetRotation(0, 0, 90); // a quarter turn about Z carries the rider round
    Moved(platform);
    // The offset is turned with the target's absolute transformation. A quarter turn moves its 2
    // units from X to the Y axis, so Y can't stay at 5.
    ExpectNear(rider->GetPosition(), platform.GetSceneNode()->getAbsoluteTransformation().transformVect({2, 0, 1}));
    EXPECT_NE(rider->GetPosition().Y, 5.0f);
    EXPECT_EQ(listener->moves.size(), 2u);

    // The shift is half the tolerance on two axes. It filters out jitter, so listeners aren't told
    // about a move that is none.
    platform.SetPosition(platform.GetPosition() + vector3df(5e-6f, -5e-6f, 0));
    Moved(platform);
    EXPECT_EQ(listener->moves.size(), 2u) << "a move within 1e-5 on every axis is none";

    CGameObject& other = MakeTarget(7, {0, 0, 0});
    other.SetPosition({50, 50, 50});
    // The event reaches all subscribers, so the link has to compare the moved object with its own
    // target.
    Moved(other);
    EXPECT_EQ(listener->moves.size(), 2u) << "another object's move";
}

TEST_F(CLinkObjectComponentTest, AHiddenRiderStaysBehindAndJumpsToItsPlaceOnceShown) {
    CGameObject& platform = MakeTarget(6, {0, 0, 0});
    CLinkObjectComponent* link = MakeRider({1, 0, 0});
    link->LinkTo(&platform);
    // Only the node is hidden; the link and its subscription stay in place.
    rider->SetNodeVisible(false);
    platform.SetPosition({4, 0, 0});
    Moved(platform);
    EXPECT_EQ(rider->GetPosition(), vector3df(1, 0, 0));
    rider->SetNodeVisible(true);
    platform.SetPosition({6, 0, 0});
    Moved(platform);
    ExpectNear(rider->GetPosition(), {7, 0, 0});
    ASSERT_EQ(listener->moves.size(), 1u);
    // The missed move isn't lost: the rider goes from 1 to 7 in one step, and the listener hears
    // the whole 6 units at once.
    ExpectNear(listener->moves[0], {6, 0, 0});
}

TEST_F(CLinkObjectComponentTest, TheRecordsTargetIsRiddenOnFromTheNodesLoadAndUnlinkLetsGo) {
    CGameObject& platform = MakeTarget(6, {0, 0, 0});
    CLinkObjectComponent* link = MakeRider({0, 0, 2}, 6, true);
    // The record's id alone doesn't link. The target is looked up when the rider's node loads, so
    // it must exist in the zone by then.
    EXPECT_EQ(link->GetTarget(), nullptr);
    rider->LoadSceneNode();
    EXPECT_EQ(link->GetTarget(), &platform);
    global.Update();
    EXPECT_TRUE(global.HasReceiver(EVENT_DYNAMIC_OBJECT_MOVED, link));

    link->Unlink();
    EXPECT_FALSE(npc->IsLinked());
    EXPECT_EQ(link->GetTarget(), nullptr);
    // Unlink clears the target at once, but the subscription goes only when the queue is
    // processed.
    global.Update();
    EXPECT_FALSE(global.HasReceiver(EVENT_DYNAMIC_OBJECT_MOVED, link)) << "the subscription is withdrawn";
    platform.SetPosition({3, 0, 0});
    Moved(platform);
    EXPECT_EQ(rider->GetPosition(), vector3df(0, 0, 2));

    // Linking to null is allowed and leaves the rider without a target.
    link->LinkTo(nullptr);
    EXPECT_EQ(link->GetTarget(), nullptr);
}

TEST_F(CLinkObjectComponentTest, EitherSideMayGoFirst) {
    CGameObject& platform = MakeTarget(6, {0, 0, 0});
    CLinkObjectComponent* link = MakeRider({1, 0, 0});
    link->LinkTo(&platform);
    global.Update();
    // The target dies while the rider is still subscribed. The link must clear its pointer, or the
    // next event would compare with a deleted object.
    delete &platform;
    EXPECT_EQ(link->GetTarget(), nullptr);
    CGameObject& stranger = MakeTarget(8, {0, 0, 0});
    Moved(stranger); // delivered to the rider, whose target is gone
    EXPECT_EQ(rider->GetPosition(), vector3df(1, 0, 0));

    CGameObject& second = MakeTarget(9, {0, 0, 0});
    link->LinkTo(&second);
    global.Update();
    // Now the rider goes first, with its subscription already active, so its destruction has to
    // withdraw it from the event manager.
    delete rider;
    Moved(second); // the destroyed rider is no longer subscribed
    // The update inside Moved has worked off the withdrawal, and the event itself queued nothing
    // new.
    EXPECT_EQ(global.GetQueuedOperationCount(), 0u);
}

} // namespace
