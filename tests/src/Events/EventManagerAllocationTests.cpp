// A steady frame of an event manager allocates nothing: posting, sending, queued removals and
// re-subscriptions, and the update reuse storage that earlier frames sized.
//
// Allocations are counted at the engine's allocation hook (tests/support/AllocationCounter.h);
// builds that send every allocation to the system heap bypass that hook, and there the test is skipped.
#include "Events/EventManager.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Events/IEventRecv.h"

#include "tests/support/AllocationCounter.h"
#include "vantor/memory/VantorAlloc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int32_t kAllocationEventId = EVENT_TARGET_HIT;

// Posts one event back to the delivering manager for each event it gets, and sends one on.
class BusyReceiver : public IEventRecv {
public:
    void OnEvent(const EventRecord* event, EventManager* sender) override {
        const int32_t payload = static_cast<const EvObjectId*>(event)->objectId;
        if (payload < 100) {
            sender->PostEvent(EvTargetHit(payload + 100));
            sender->SendEvent(EvTargetDead(payload));
        }
    }
};

class CountingReceiver : public IEventRecv {
public:
    void OnEvent(const EventRecord* /*event*/, EventManager* /*sender*/) override { ++count; }
    int count = 0;
};

TEST(EventManagerAllocation, SteadyFrameAllocatesNothing) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends allocations to the system heap, past the counted hook";
    }
    EventManager manager;
    std::array<BusyReceiver, 4> busy;
    std::array<CountingReceiver, 16> counting;
    for (BusyReceiver& receiver : busy) {
        manager.AddReceiver(kAllocationEventId, &receiver);
    }
    for (CountingReceiver& receiver : counting) {
        manager.AddReceiver(kAllocationEventId, &receiver);
        manager.AddReceiver(EVENT_TARGET_DEAD, &receiver);
    }
    const auto frame = [&] {
        for (int i = 0; i < 8; ++i) {
            manager.PostEvent(EvTargetHit(i));
        }
        // Two receivers leave and come back within the frame: removals queued while events are sent.
        for (int i = 0; i < 2; ++i) {
            manager.RemoveReceiver(kAllocationEventId, &counting[static_cast<size_t>(i)]);
        }
        manager.SendEvent(EvTargetHit(200));
        for (int i = 0; i < 2; ++i) {
            manager.AddReceiver(kAllocationEventId, &counting[static_cast<size_t>(i)]);
        }
        manager.Update();
    };
    // The first frames size the tables, the queues and both posted-event buffers.
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    const std::uint64_t before = tests::CountedAllocations();
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_EQ(tests::CountedAllocations() - before, 0u);
    EXPECT_GT(counting[5].count, 0);
}

// The program-wide manager has room for its reserved count of posted events from the start: the first frame
// that posts that many (the trigger's, the shots' and a death's events in one frame) takes nothing from the heap.
TEST(EventManagerAllocation, GlobalManagerPostsItsReservedCountFromTheFirstFrame) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends allocations to the system heap, past the counted hook";
    }
    GlobalEventManager manager;
    CountingReceiver receiver;
    manager.AddReceiver(kAllocationEventId, &receiver);
    manager.Update();
    const std::uint64_t before = tests::CountedAllocations();
    for (int frame = 0; frame < 2; ++frame) {
        for (std::size_t i = 0; i < GlobalEventManager::kReservedPostedEvents; ++i) {
            manager.PostEvent(EvTargetHit(static_cast<int32_t>(i)));
        }
        manager.Update();
    }
    EXPECT_EQ(tests::CountedAllocations() - before, 0u);
    EXPECT_EQ(receiver.count, 2 * static_cast<int>(GlobalEventManager::kReservedPostedEvents));
}

} // namespace
