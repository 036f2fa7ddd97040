#include "Events/EventManager.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Events/IEventRecv.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A receiver that leaves and comes back within one update stays subscribed; the hooks see the count
// of receivers at each step as though its slot had gone and come back, also when it does so twice.
TEST_F(EventManagerTest, LeavingAndComingBackInOneUpdateKeepsTheSubscription) {
    auto a = MakeReceiver();
    auto b = MakeReceiver();
    manager.AddReceiver(kId, a.get());
    manager.AddReceiver(kId, b.get());
    manager.Update();
    manager.hooks.clear();

    manager.RemoveReceiver(kId, a.get());
    manager.RemoveReceiver(kId, b.get());
    manager.AddReceiver(kId, a.get());
    manager.RemoveReceiver(kId, a.get());
    manager.AddReceiver(kId, a.get());
    manager.SendEvent(EvTargetHit(1)); // both are skipped until the update
    manager.Update();
    using Hook = HookRecordingManager::Hook;
    EXPECT_EQ(manager.hooks,
              (std::vector<Hook>{
                  {false, kId, false}, {false, kId, true}, {true, kId, true}, {false, kId, true}, {true, kId, true}}));
    EXPECT_TRUE(manager.HasReceiver(kId, a.get()));
    EXPECT_FALSE(manager.HasReceiver(kId, b.get()));
    manager.SendEvent(EvTargetHit(2));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].receiver, a.get());
    EXPECT_EQ(log[0].payload, 2);

    // b comes back at a lower or higher address than a: the order holds and a's removal still finds it.
    log.clear();
    manager.AddReceiver(kId, b.get());
    manager.Update();
    manager.RemoveReceiver(kId, a.get());
    manager.SendEvent(EvTargetHit(3));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].receiver, b.get());
    manager.Update();
    EXPECT_FALSE(manager.HasReceiver(kId, a.get()));
    EXPECT_TRUE(manager.HasReceiver(kId, b.get()));
}

// Deliveries skip a receiver with a removal queued, and call every other one, whatever the table went
// through before: comebacks, removals that found no slot, receivers destroyed with removals queued,
// removals applied early, other ids' removals, a cleared table.
TEST_F(EventManagerTest, QueuedRemovalsAreSkippedAfterAnyHistoryOfTheTable) {
    struct Receivers {
        std::unique_ptr<RecordingReceiver> a, b, c;
    };
    const struct Case {
        const char* name;
        std::function<void(EventManager&, Receivers&)> history;
    } cases[] = {
        {"nothing before", [](EventManager&, Receivers&) {}},
        {"left and came back",
         [](EventManager& m, Receivers& r) {
             m.RemoveReceiver(kId, r.a.get());
             m.AddReceiver(kId, r.a.get());
         }},
        {"removed twice, came back once",
         [](EventManager& m, Receivers& r) {
             m.RemoveReceiver(kId, r.b.get());
             m.RemoveReceiver(kId, r.b.get());
             m.AddReceiver(kId, r.b.get());
         }},
        {"removed for good", [](EventManager& m, Receivers& r) { m.RemoveReceiver(kId, r.c.get()); }},
        {"removal without a slot", [](EventManager& m, Receivers& r) { m.RemoveReceiver(kId + 2, r.a.get()); }},
        {"destroyed with a removal queued",
         [](EventManager& m, Receivers& r) {
             m.RemoveReceiver(kId, r.c.get());
             r.c.reset();
         }},
        {"destroyed after its removal was applied early",
         [](EventManager& m, Receivers& r) {
             m.RemoveReceiver(kId, r.c.get());
             m.ApplyQueuedRemovals();
             r.c.reset();
         }},
        {"another id's removal", [](EventManager& m, Receivers& r) { m.RemoveReceiver(kId + 1, r.a.get()); }},
        {"cleared, a and b back",
         [](EventManager& m, Receivers& r) {
             m.RemoveReceiver(kId, r.a.get());
             m.Clear();
             m.AddReceiver(kId, r.a.get());
             m.AddReceiver(kId, r.b.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookRecordingManager m;
        Receivers r{MakeReceiver(), MakeReceiver(), MakeReceiver()};
        m.AddReceiver(kId, r.a.get());
        m.AddReceiver(kId, r.b.get());
        m.AddReceiver(kId, r.c.get());
        m.AddReceiver(kId + 1, r.a.get());
        m.Update();
        c.history(m, r);
        m.Update();
        const std::size_t subscribed = r.c && m.HasReceiver(kId, r.c.get()) ? 3 : 2;
        ASSERT_TRUE(m.HasReceiver(kId, r.a.get()));
        ASSERT_TRUE(m.HasReceiver(kId, r.b.get()));

        log.clear();
        m.SendEvent(EvTargetHit(1));
        EXPECT_EQ(log.size(), subscribed);

        // Queued before the send, and queued by the first receiver called during it.
        log.clear();
        m.RemoveReceiver(kId, r.a.get());
        m.SendEvent(EvTargetHit(2));
        EXPECT_EQ(log.size(), subscribed - 1);
        EXPECT_TRUE(std::none_of(log.begin(), log.end(), [&](const Delivery& d) { return d.receiver == r.a.get(); }));
        m.Update();
        m.AddReceiver(kId, r.a.get());
        m.Update();
        IEventRecv* first = std::min(r.a.get(), r.b.get());
        IEventRecv* second = std::max(r.a.get(), r.b.get());
        RecordingReceiver& caller = first == r.a.get() ? *r.a : *r.b;
        caller.onEvent = [&](const EventRecord&) { m.RemoveReceiver(kId, second); };
        log.clear();
        m.SendEvent(EvTargetHit(3));
        caller.onEvent = nullptr;
        EXPECT_TRUE(std::none_of(log.begin(), log.end(), [&](const Delivery& d) { return d.receiver == second; }));
        EXPECT_EQ(log.size(), subscribed - 1);
    }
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

// Many receivers, subscribed in a scrambled order and partly removed (some of them twice, some never
// subscribed), then some queued for removal: every lookup finds exactly the right slot.
TEST_F(EventManagerTest, ManyReceiversKeepAddressOrderThroughAddsAndRemovals) {
    constexpr size_t kCount = 37;
    std::vector<std::unique_ptr<RecordingReceiver>> receivers;
    for (size_t i = 0; i < kCount; ++i) {
        receivers.push_back(MakeReceiver());
    }
    std::sort(receivers.begin(), receivers.end());
    for (size_t i = 0; i < kCount; ++i) {
        manager.AddReceiver(kId, receivers[(i * 17) % kCount].get()); // 17 is prime to 37: each once
    }
    manager.Update();
    std::vector<bool> subscribed(kCount, true);
    for (size_t i = 0; i < kCount; i += 3) {
        manager.RemoveReceiver(kId, receivers[i].get());
        manager.RemoveReceiver(kId, receivers[i].get());
        subscribed[i] = false;
    }
    manager.Update();
    for (size_t i = 1; i < kCount; i += 5) {
        manager.RemoveReceiver(kId, receivers[i].get()); // queued: skipped, still subscribed
    }
    manager.SendEvent(EvTargetHit(1));

    std::vector<const IEventRecv*> expected;
    for (size_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(manager.HasReceiver(kId, receivers[i].get()), bool(subscribed[i])) << i;
        if (subscribed[i] && i % 5 != 1) {
            expected.push_back(receivers[i].get());
        }
    }
    std::vector<const IEventRecv*> called;
    for (const Delivery& delivery : log) {
        called.push_back(delivery.receiver);
    }
    EXPECT_EQ(called, expected);
}

// A queued removal finds its receiver's slot where it was last seen only while no list has changed
// since: after each kind of change, the removal still marks the right receiver.
TEST_F(EventManagerTest, RemovalFindsItsReceiverAfterTheListsChanged) {
    struct Case {
        const char* name;
        std::function<void(EventManager&, std::vector<std::unique_ptr<RecordingReceiver>>&)> change;
    };
    const Case cases[] = {
        {"a receiver joins ahead", [](EventManager& m, auto& r) { m.AddReceiver(kId, r[0].get()); }},
        {"a receiver ahead leaves", [](EventManager& m, auto& r) { m.RemoveReceiver(kId, r[1].get()); }},
        {"a receiver ahead is destroyed", [](EventManager&, auto& r) { r[1].reset(); }},
        {"a lower id gets its first receiver", [](EventManager& m, auto& r) { m.AddReceiver(kId - 1, r[3].get()); }},
        {"the table is emptied and filled again",
         [](EventManager& m, auto& r) {
             m.Clear();
             m.AddReceiver(kId - 1, r[0].get());
             for (size_t i = 1; i < r.size(); ++i) {
                 m.AddReceiver(kId, r[i].get());
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookRecordingManager fresh;
        std::vector<std::unique_ptr<RecordingReceiver>> receivers;
        for (int i = 0; i < 4; ++i) {
            receivers.push_back(MakeReceiver());
        }
        std::sort(receivers.begin(), receivers.end());
        RecordingReceiver* target = receivers[2].get();
        for (size_t i = 1; i < receivers.size(); ++i) {
            fresh.AddReceiver(kId, receivers[i].get());
        }
        fresh.Update();
        fresh.RemoveReceiver(kId, receivers[3].get()); // looks the slots up once more, then is undone
        fresh.AddReceiver(kId, receivers[3].get());
        fresh.Update();

        c.change(fresh, receivers);
        fresh.Update();
        std::vector<const IEventRecv*> expected;
        for (const auto& receiver : receivers) {
            if (receiver != nullptr && receiver.get() != target && fresh.HasReceiver(kId, receiver.get())) {
                expected.push_back(receiver.get());
            }
        }
        fresh.RemoveReceiver(kId, target);
        log.clear();
        fresh.SendEvent(EvTargetHit(1));
        std::vector<const IEventRecv*> called;
        for (const Delivery& delivery : log) {
            called.push_back(delivery.receiver);
        }
        EXPECT_EQ(called, expected);
        fresh.Update();
        EXPECT_FALSE(fresh.HasReceiver(kId, target));
        for (const IEventRecv* receiver : expected) {
            EXPECT_TRUE(fresh.HasReceiver(kId, receiver));
        }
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

// Events that receivers post to the delivering manager are kept, in posting order, for its next
// update; each update delivers only what was queued when it began.
TEST_F(EventManagerTest, EventsPostedDuringDeliveryArriveAtTheNextUpdate) {
    struct Case {
        const char* name;
        std::vector<std::vector<int32_t>> postedBeforeUpdate; // from outside, before update i
        std::function<int32_t(int32_t)> repost;               // what a receiver posts on an event; 0: nothing
        std::vector<std::vector<int32_t>> deliveredByUpdate;  // the payloads delivered by update i
    };
    const Case cases[] = {
        {"one event posted during delivery arrives once, in the next update",
         {{1}, {}, {}},
         [](int32_t p) { return p == 1 ? 100 : 0; },
         {{1}, {100}, {}}},
        {"a chain of three events arrives over three updates",
         {{1}, {}, {}, {}},
         [](int32_t p) { return p < 3 ? p + 1 : 0; },
         {{1}, {2}, {3}, {}}},
        {"a self-reposting receiver gets one event per update",
         {{1}, {}, {}, {}},
         [](int32_t p) { return p + 1; },
         {{1}, {2}, {3}, {4}}},
        {"kept events come first, then those posted from outside, each in posting order",
         {{1, 2}, {50}, {}},
         [](int32_t p) { return p < 10 ? p * 10 : 0; },
         {{1, 2}, {10, 20, 50}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookRecordingManager events;
        std::vector<Delivery> deliveries;
        RecordingReceiver receiver(deliveries);
        receiver.onEvent = [&](const EventRecord& event) {
            if (const int32_t next = c.repost(static_cast<const EvObjectId&>(event).objectId)) {
                events.PostEvent(EvTargetHit(next));
            }
        };
        events.AddReceiver(kId, &receiver);
        events.Update();
        for (size_t update = 0; update < c.deliveredByUpdate.size(); ++update) {
            for (int32_t payload : c.postedBeforeUpdate[update]) {
                events.PostEvent(EvTargetHit(payload));
            }
            deliveries.clear();
            events.Update();
            std::vector<int32_t> payloads;
            for (const Delivery& delivery : deliveries) {
                payloads.push_back(delivery.payload);
            }
            EXPECT_EQ(payloads, c.deliveredByUpdate[update]) << "update " << update;
        }
    }
}

// Between the update that keeps an event and the one that delivers it, the queued operations apply
// as usual: a receiver added during the walk gets the kept event, a receiver removed during it does not.
TEST_F(EventManagerTest, KeptEventsMeetTheOperationsQueuedDuringTheirWalk) {
    std::array<RecordingReceiver, 3> receivers{RecordingReceiver(log), RecordingReceiver(log), RecordingReceiver(log)};
    RecordingReceiver& poster = receivers[0];
    RecordingReceiver& leaving = receivers[1];
    RecordingReceiver& joining = receivers[2];
    manager.AddReceiver(kId, &poster);
    manager.AddReceiver(kId, &leaving);
    manager.Update();
    poster.onEvent = [&](const EventRecord& event) {
        if (static_cast<const EvObjectId&>(event).objectId == 1) {
            manager.PostEvent(EvTargetHit(2));
            manager.AddReceiver(kId, &joining);
            manager.RemoveReceiver(kId, &leaving);
        }
    };
    manager.PostEvent(EvTargetHit(1));
    manager.Update();
    ASSERT_EQ(log.size(), 1u); // the removal skips `leaving` at once; `joining` waits for the next update
    EXPECT_EQ(log[0].receiver, &poster);

    log.clear();
    manager.Update();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].receiver, &poster);
    EXPECT_EQ(log[1].receiver, &joining);
    EXPECT_EQ(log[1].payload, 2);
}

TEST_F(EventManagerTest, ClearPostedEventsDropsKeptEventsAndTheRestOfTheWalk) {
    auto receiver = MakeReceiver();
    manager.AddReceiver(kId, receiver.get());
    manager.Update();
    receiver->onEvent = [&](const EventRecord&) {
        manager.PostEvent(EvTargetHit(9));
        manager.ClearPostedEvents(); // as a level restart does
    };
    manager.PostEvent(EvTargetHit(1));
    manager.PostEvent(EvTargetHit(2));
    manager.Update();
    manager.Update();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].payload, 1);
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

// Posting copies exactly the record's size, whatever its length: every byte arrives, none beyond.
TEST_F(EventManagerTest, PostedRecordsArriveByteForByte) {
    struct Record : EventRecord {
        unsigned char payload[EventRecord::kEventSlotSize - sizeof(EventRecord)];
        explicit Record(uint32_t size) : EventRecord(size, kId) {
            for (size_t i = 0; i < sizeof payload; ++i) {
                payload[i] = static_cast<unsigned char>(0xA0 + i);
            }
        }
    };
    struct Captured : IEventRecv {
        std::vector<unsigned char> bytes;
        void OnEvent(const EventRecord* event, EventManager*) override {
            const auto* first = reinterpret_cast<const unsigned char*>(event);
            bytes.assign(first, first + event->GetSize());
        }
    } receiver;
    manager.AddReceiver(kId, &receiver);
    manager.Update();
    for (const uint32_t size : {8u, 12u, 13u, 15u, 60u, 64u, 127u, EventRecord::kEventSlotSize}) {
        SCOPED_TRACE(size);
        const Record record(size);
        manager.PostEvent(record);
        manager.Update();
        const auto* first = reinterpret_cast<const unsigned char*>(&record);
        EXPECT_EQ(receiver.bytes, std::vector<unsigned char>(first, first + size));
    }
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

// A receiver destroyed while subscribed or queued is taken out of every table at once, so no manager
// calls it afterwards. Destruction calls no hook (the manager's owner may itself be going); a removal
// it had queued is still applied by the next update, with its hook, as for any absent receiver.
TEST_F(EventManagerTest, DestroyedReceiverLeavesEveryTableAndQueue) {
    auto subscribed = MakeReceiver();
    auto pending = MakeReceiver();
    auto unannounced = MakeReceiver();
    const IEventRecv* subscribedAddress = subscribed.get();
    manager.AddReceiver(kId, subscribed.get());
    manager.AddReceiver(kId + 1, unannounced.get());
    manager.Update();
    manager.AddReceiver(kId, pending.get());
    manager.RemoveReceiver(kId, subscribed.get());
    manager.hooks.clear();

    subscribed.reset();
    pending.reset();
    unannounced.reset(); // subscribed, nothing queued: leaves without any hook
    EXPECT_TRUE(manager.hooks.empty());
    EXPECT_FALSE(manager.HasReceiver(kId, subscribedAddress));
    manager.Update();
    using Hook = HookRecordingManager::Hook;
    EXPECT_EQ(manager.hooks, (std::vector<Hook>{{false, kId, true}}));
    manager.SendEvent(EvTargetHit(1));
    manager.SendEvent(EvTargetDead(1));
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

// A receiver that a manager no longer names (its removal applied, its operations done) forgets that
// manager, so destroying the manager first and the receiver later touches no freed memory. Under
// AddressSanitizer a receiver that kept the link fails here with a use after free.
TEST(EventManagerLifetime, ReceiverOutlivesAManagerThatNoLongerNamesIt) {
    const struct Case {
        const char* name;
        std::function<void(EventManager&, IEventRecv&)> steps;
    } cases[] = {
        {"subscription removed by an update",
         [](EventManager& m, IEventRecv& r) {
             m.AddReceiver(kId, &r);
             m.Update();
             m.RemoveReceiver(kId, &r);
             m.Update();
         }},
        {"added twice, removed once, all applied in one update",
         [](EventManager& m, IEventRecv& r) {
             m.AddReceiver(kId, &r);
             m.AddReceiver(kId, &r);
             m.RemoveReceiver(kId, &r);
             m.Update();
         }},
        {"removal for an id the receiver never had",
         [](EventManager& m, IEventRecv& r) {
             m.AddReceiver(kId, &r);
             m.Update();
             m.RemoveReceiver(kId + 1, &r);
             m.RemoveReceiver(kId, &r);
             m.Update();
         }},
        {"removal applied ahead of the update, then an update",
         [](EventManager& m, IEventRecv& r) {
             m.AddReceiver(kId, &r);
             m.Update();
             m.RemoveReceiver(kId, &r);
             m.ApplyQueuedRemovals();
             m.Update();
         }},
        {"still subscribed when the manager goes",
         [](EventManager& m, IEventRecv& r) {
             m.AddReceiver(kId, &r);
             m.Update();
             m.AddReceiver(kId + 1, &r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Delivery> log;
        auto receiver = std::make_unique<RecordingReceiver>(log);
        auto manager = std::make_unique<HookRecordingManager>();
        c.steps(*manager, *receiver);
        manager.reset();
        receiver.reset(); // must not reach the destroyed manager
    }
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
