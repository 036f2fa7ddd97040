#include "Events/EventManager.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Events/IEventRecv.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One delivery as a receiver saw it.
struct Delivery {
    const IEventRecv* receiver;
    int32_t eventId;
    int32_t payload;
};

// Records every delivery into a shared log and runs an optional action from inside OnEvent.
class RecordingReceiver : public IEventRecv {
public:
    explicit RecordingReceiver(std::vector<Delivery>& log) : m_log(log) {}

    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        const int32_t payload =
            event->GetSize() >= sizeof(EvObjectId) ? static_cast<const EvObjectId*>(event)->objectId : -1;
        m_log.push_back({this, event->GetId(), payload});
        if (onEvent) {
            onEvent(*event);
        }
    }

    std::function<void(const EventRecord&)> onEvent;

private:
    std::vector<Delivery>& m_log;
};

// Records the hooks it gets.
class HookRecordingManager : public EventManager {
public:
    struct Hook {
        bool added;
        int32_t eventId;
        bool flag; // isFirst or isLast
        bool operator==(const Hook&) const = default;
    };

    void OnReceiverAdded(int32_t eventId, bool isFirst) override { hooks.push_back({true, eventId, isFirst}); }
    void OnReceiverRemoved(int32_t eventId, bool isLast) override { hooks.push_back({false, eventId, isLast}); }

    std::vector<Hook> hooks;
};

constexpr int32_t kId = EVENT_TARGET_HIT;

class EventManagerTest : public ::testing::Test {
protected:
    std::vector<Delivery> log;
    HookRecordingManager manager;

    std::unique_ptr<RecordingReceiver> MakeReceiver() { return std::make_unique<RecordingReceiver>(log); }
};

TEST_F(EventManagerTest, SubscriptionsTakeEffectAtTheNextUpdate) {
    auto receiver = MakeReceiver();
    manager.AddReceiver(kId, receiver.get());
    manager.SendEvent(EvTargetHit(1));
    EXPECT_TRUE(log.empty());

    manager.Update();
    manager.SendEvent(EvTargetHit(2));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].payload, 2);
}

TEST_F(EventManagerTest, AddedThenRemovedBeforeUpdateNeverHearsAndHooksRunInOrder) {
    auto first = MakeReceiver();
    auto other = MakeReceiver();
    manager.AddReceiver(kId, first.get());
    manager.SendEvent(EvTargetHit(1));
    manager.RemoveReceiver(kId, first.get());
    manager.Update();
    manager.SendEvent(EvTargetHit(2));
    EXPECT_TRUE(log.empty());
    using Hook = HookRecordingManager::Hook;
    EXPECT_EQ(manager.hooks, (std::vector<Hook>{{true, kId, true}, {false, kId, true}}));

    // With another receiver staying, the removal is not the last one.
    manager.hooks.clear();
    manager.AddReceiver(kId, other.get());
    manager.AddReceiver(kId, first.get());
    manager.RemoveReceiver(kId, first.get());
    manager.Update();
    EXPECT_EQ(manager.hooks, (std::vector<Hook>{{true, kId, true}, {true, kId, false}, {false, kId, false}}));
}

TEST_F(EventManagerTest, HookFlagsFollowTheReceiverCount) {
    auto a = MakeReceiver();
    auto b = MakeReceiver();
    using Hook = HookRecordingManager::Hook;
    manager.AddReceiver(kId, a.get());
    manager.AddReceiver(kId, a.get()); // twice: one subscription, two hooks
    manager.AddReceiver(kId, b.get());
    manager.RemoveReceiver(kId, a.get());
    manager.RemoveReceiver(kId, b.get());
    manager.RemoveReceiver(kId, b.get());     // the entry stays: a later removal again says isLast
    manager.RemoveReceiver(kId + 1, b.get()); // no entry for that id: no hook
    manager.Update();
    EXPECT_EQ(manager.hooks, (std::vector<Hook>{{true, kId, true},
                                                {true, kId, false},
                                                {true, kId, false},
                                                {false, kId, false},
                                                {false, kId, true},
                                                {false, kId, true}}));
    EXPECT_FALSE(manager.HasReceiver(kId, a.get()));
}

TEST_F(EventManagerTest, QueuedRemovalIsSkippedEvenWithAnAdditionBehindIt) {
    auto receiver = MakeReceiver();
    manager.AddReceiver(kId, receiver.get());
    manager.Update();

    manager.RemoveReceiver(kId, receiver.get());
    manager.AddReceiver(kId, receiver.get());
    manager.SendEvent(EvTargetHit(1));
    manager.PostEvent(EvTargetHit(2)); // delivered after the queue is applied
    manager.Update();
    manager.SendEvent(EvTargetHit(3));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].payload, 2);
    EXPECT_EQ(log[1].payload, 3);
}

TEST_F(EventManagerTest, ReceiversAreCalledInAddressOrderNotSubscriptionOrder) {
    std::array<RecordingReceiver, 4> receivers{RecordingReceiver(log), RecordingReceiver(log), RecordingReceiver(log),
                                               RecordingReceiver(log)};
    for (int i : {2, 0, 3, 1}) {
        manager.AddReceiver(kId, &receivers[i]);
    }
    manager.Update();
    manager.SendEvent(EvTargetHit(7));
    ASSERT_EQ(log.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(log[i].receiver, &receivers[i]);
    }
}

TEST_F(EventManagerTest, SubscriptionMadeDuringDeliveryMissesThatEventAndItsUpdate) {
    auto first = MakeReceiver();
    auto late = MakeReceiver();
    manager.AddReceiver(kId, first.get());
    manager.Update();
    first->onEvent = [&](const EventRecord&) { manager.AddReceiver(kId, late.get()); };

    manager.PostEvent(EvTargetHit(1));
    manager.PostEvent(EvTargetHit(2));
    manager.Update();
    for (const Delivery& delivery : log) {
        EXPECT_EQ(delivery.receiver, first.get());
    }
    first->onEvent = nullptr;
    log.clear();
    manager.Update(); // applies the subscription queued during delivery
    manager.SendEvent(EvTargetHit(3));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventManagerTest, RemovalDuringAWalkSkipsThatReceiverInTheSameWalk) {
    std::array<RecordingReceiver, 2> receivers{RecordingReceiver(log), RecordingReceiver(log)};
    manager.AddReceiver(kId, &receivers[0]);
    manager.AddReceiver(kId, &receivers[1]);
    manager.Update();
    receivers[0].onEvent = [&](const EventRecord&) { manager.RemoveReceiver(kId, &receivers[1]); };
    manager.SendEvent(EvTargetHit(1));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].receiver, &receivers[0]);
}

TEST_F(EventManagerTest, PostedEventsArriveInOrderAndThosePostedDuringDeliveryAreDropped) {
    auto receiver = MakeReceiver();
    manager.AddReceiver(kId, receiver.get());
    manager.Update();
    receiver->onEvent = [&](const EventRecord& event) {
        // Posted while this manager delivers its posted events: never delivered.
        if (static_cast<const EvObjectId&>(event).objectId < 100) {
            manager.PostEvent(EvTargetHit(100));
        }
    };
    for (int i = 1; i <= 3; ++i) {
        manager.PostEvent(EvTargetHit(i));
    }
    manager.Update();
    manager.Update();
    ASSERT_EQ(log.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i].payload, i + 1);
    }
    EXPECT_EQ(manager.GetPostedEventCount(), 0u);
}

TEST_F(EventManagerTest, EventsPostedToAnotherManagerDuringUpdateArriveAtItsNextUpdate) {
    HookRecordingManager other;
    auto receiver = MakeReceiver();
    auto downstream = MakeReceiver();
    manager.AddReceiver(kId, receiver.get());
    manager.Update();
    other.AddReceiver(EVENT_TARGET_DEAD, downstream.get());
    other.Update();
    receiver->onEvent = [&](const EventRecord&) { other.PostEvent(EvTargetDead(9)); };

    manager.PostEvent(EvTargetHit(1));
    manager.Update();
    EXPECT_EQ(log.size(), 1u);
    other.Update();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].receiver, downstream.get());
    EXPECT_EQ(log[1].payload, 9);
}

TEST_F(EventManagerTest, LargestEventsArePostedWholeAndOversizedOnesRefused) {
    struct Captured : IEventRecv {
        EvGrenadeExplode copy;
        void OnEvent(const EventRecord* event, EventManager*) override {
            copy = *static_cast<const EvGrenadeExplode*>(event);
        }
    } receiver;
    manager.AddReceiver(EVENT_GRENADE_EXPLODE, &receiver);
    manager.Update();

    EvGrenadeExplode explosion;
    explosion.centre[0] = 1.5f;
    explosion.floatValue = 42.0f; // the last field of the record
    manager.PostEvent(explosion);
    explosion.floatValue = 0.0f; // the caller's record may change right after posting
    manager.Update();
    EXPECT_EQ(receiver.copy.centre[0], 1.5f);
    EXPECT_EQ(receiver.copy.floatValue, 42.0f);

    EventRecord oversized(EventRecord::kEventSlotSize + 4, EVENT_GRENADE_EXPLODE);
    EventRecord undersized(4, EVENT_GRENADE_EXPLODE);
    manager.PostEvent(oversized);
    manager.PostEvent(undersized);
    EXPECT_EQ(manager.GetPostedEventCount(), 0u);
}

TEST_F(EventManagerTest, ApplyQueuedRemovalsLeavesAdditionsQueued) {
    auto staying = MakeReceiver();
    auto leaving = MakeReceiver();
    auto joining = MakeReceiver();
    manager.AddReceiver(kId, staying.get());
    manager.AddReceiver(kId, leaving.get());
    manager.Update();

    manager.RemoveReceiver(kId, leaving.get());
    manager.AddReceiver(kId, joining.get());
    manager.ApplyQueuedRemovals();
    EXPECT_FALSE(manager.HasReceiver(kId, leaving.get()));
    EXPECT_FALSE(manager.HasReceiver(kId, joining.get()));
    manager.hooks.clear();
    manager.Update(); // the applied removal is done and not applied again
    EXPECT_TRUE(manager.HasReceiver(kId, joining.get()));
    ASSERT_EQ(manager.hooks.size(), 1u);
    EXPECT_TRUE(manager.hooks[0].added);
}

TEST_F(EventManagerTest, ClearEmptiesEverythingWithoutHooks) {
    auto receiver = MakeReceiver();
    manager.AddReceiver(kId, receiver.get());
    manager.Update();
    manager.AddReceiver(kId + 1, receiver.get());
    manager.PostEvent(EvTargetHit(1));
    manager.hooks.clear();
    manager.Clear();
    manager.Update();
    manager.SendEvent(EvTargetHit(2));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(manager.hooks.empty());
}

// A receiver destroyed while subscribed or queued is taken out of every table, so no manager calls it
// afterwards; an id it leaves empty tells the hook, as a removal would.
TEST_F(EventManagerTest, DestroyedReceiverLeavesEveryTableAndQueue) {
    auto subscribed = MakeReceiver();
    auto pending = MakeReceiver();
    const IEventRecv* subscribedAddress = subscribed.get();
    manager.AddReceiver(kId, subscribed.get());
    manager.Update();
    manager.AddReceiver(kId, pending.get());
    manager.RemoveReceiver(kId, subscribed.get());
    manager.hooks.clear();

    subscribed.reset();
    pending.reset();
    using Hook = HookRecordingManager::Hook;
    EXPECT_EQ(manager.hooks, (std::vector<Hook>{{false, kId, true}}));
    EXPECT_FALSE(manager.HasReceiver(kId, subscribedAddress));
    manager.Update();
    manager.SendEvent(EvTargetHit(1));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventManagerTest, ReceiverDestroyedDuringDeliveryIsNotCalledAndTheWalkGoesOn) {
    std::array<std::unique_ptr<RecordingReceiver>, 3> receivers{MakeReceiver(), MakeReceiver(), MakeReceiver()};
    std::sort(receivers.begin(), receivers.end()); // address order, the order of delivery
    for (const auto& receiver : receivers) {
        manager.AddReceiver(kId, receiver.get());
    }
    manager.Update();
    const IEventRecv* last = receivers[2].get();
    // The first receiver destroys the second (and itself is kept); the third still hears the event.
    receivers[0]->onEvent = [&](const EventRecord&) { receivers[1].reset(); };
    manager.SendEvent(EvTargetHit(1));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].receiver, last);
}

TEST_F(EventManagerTest, ReceiverThatDestroysItselfDuringDeliveryEndsCleanly) {
    auto self = MakeReceiver();
    auto next = MakeReceiver();
    manager.AddReceiver(kId, self.get());
    manager.AddReceiver(kId, next.get());
    manager.Update();
    self->onEvent = [&](const EventRecord&) { self.reset(); };
    manager.SendEvent(EvTargetHit(1));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventManagerTest, ManagerDestroyedBeforeItsReceiversLeavesThemUnharmed) {
    auto receiver = MakeReceiver();
    {
        EventManager shortLived;
        shortLived.AddReceiver(kId, receiver.get());
        shortLived.Update();
        shortLived.RemoveReceiver(kId, receiver.get());
    }
    receiver.reset(); // must not reach the destroyed manager
    SUCCEED();
}

TEST(GlobalEventManager, PublishesItselfWhileItLives) {
    EXPECT_EQ(GlobalEventManager::Get(), nullptr);
    {
        GlobalEventManager global;
        EXPECT_EQ(GlobalEventManager::Get(), &global);
    }
    EXPECT_EQ(GlobalEventManager::Get(), nullptr);
}

} // namespace
