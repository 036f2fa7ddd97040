/*
 * Exercises event delivery from the receivers' side: receivers write their name and the event's
 * type into a shared log, and the order of the entries shows who was offered what and when. An
 * event goes out at once through SendEvent, or is copied into a queue by PostEvent and goes out in
 * DispatchEvents. Both paths meet the same receiver list, which the later tests change in the
 * middle of a delivery, from the delivering thread and from another one. Each test builds its own
 * manager, so queue and receivers start empty.
 */
#include "bkf/EventManager.h"

#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using bkf::CoreEvent;

// Records what it is offered into a shared log and answers as told.
class LoggingReceiver : public bkf::EventReceiver {
public:
    // The log is held by reference and must outlive the receiver. Several receivers share one
    // vector, which is what makes their relative order visible.
    LoggingReceiver(std::string name, std::vector<std::string>& log, bool consume = false)
        : m_name(std::move(name)), m_log(log), m_consume(consume) {}

    // The entry is written before the hook runs, so whatever a nested send logs comes after it. It
    // holds the type number, not the code: a system event offered to "A" gives "A:101" whatever
    // its code is.
    bool OnEvent(CoreEvent::DataType& event) override {
        m_log.push_back(m_name + ":" + std::to_string(event.type));
        lastFlags = event.flags;
        // Calling an empty std::function throws, and a receiver without a hook must still log and
        // answer.
        if (onEvent) {
            onEvent(event);
        }
        return m_consume;
    }

    std::function<void(CoreEvent::DataType&)> onEvent;
    // Starts at a value other than the 0 expected of a sent event, so a delivery that did not
    // happen cannot pass for one without flags.
    uint16_t lastFlags = 0xFFFF;

private:
    std::string m_name;
    // Not locked. Where threads are involved, a single thread delivers to the receivers that log.
    std::vector<std::string>& m_log;
    bool m_consume;
};

// The code ends up in payload.code, which hooks use to tell apart events of the same type.
CoreEvent::DataType System(int code) {
    return CoreEvent::MakeSystemEvent(code);
}

// The larger priority number is offered the event first: 300, then the two at 200 in the order
// they were added, then 100.
TEST(EventManager, ReceiversAreOfferedEventsByPriorityThenByArrival) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver a("A", log), b("B", log), low("low", log), high("high", log);
    manager.AddEventReceiver(&a, 200);
    manager.AddEventReceiver(&b, 200);
    manager.AddEventReceiver(&low, 100);
    manager.AddEventReceiver(&high, 300);
    auto event = System(1);
    // False means that no receiver consumed the event.
    EXPECT_FALSE(manager.SendEvent(event));
    EXPECT_EQ(log, (std::vector<std::string>{"high:101", "A:101", "B:101", "low:101"}));

    // Adding A again moves it behind the others of its priority.
    log.clear();
    manager.AddEventReceiver(&a, 200);
    manager.SendEvent(event);
    EXPECT_EQ(log, (std::vector<std::string>{"high:101", "B:101", "A:101", "low:101"}));
    // Still four after five additions: adding a listed receiver moves its entry and makes no
    // second one.
    EXPECT_EQ(manager.GetReceiverCount(), 4);
}

// A receiver added without a list is offered both types; one with a list is offered just the types
// in it.
TEST(EventManager, TypeListsSelectWhatAReceiverSees) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver all("all", log), systemOnly("system", log), disabled("disabled", log);
    const int systemType[] = {CoreEvent::AET_SYSTEM};
    manager.AddEventReceiver(&all, 1);
    manager.AddEventReceiver(&systemOnly, 2, systemType);
    // Added with the highest priority, so it would head the log if being disabled did not keep it
    // out.
    manager.AddEventReceiver(&disabled, 3);
    disabled.SetEnabled(false);

    auto system = System(2);
    CoreEvent::DataType display;
    display.type = CoreEvent::AET_DISPLAY;
    manager.SendEvent(system);
    manager.SendEvent(display);
    // The system event passes the listing receiver (priority 2) before the general one (priority
    // 1); the display event, type 102, reaches the general one alone.
    EXPECT_EQ(log, (std::vector<std::string>{"system:101", "all:101", "all:102"}));
}

// A receiver that answers true stops the event there: SendEvent returns true and the receiver with
// priority 5 is not offered it.
TEST(EventManager, ConsumingReceiverEndsDelivery) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver first("first", log, true), second("second", log);
    manager.AddEventReceiver(&first, 10);
    manager.AddEventReceiver(&second, 5);
    auto event = System(6);
    EXPECT_TRUE(manager.SendEvent(event));
    EXPECT_EQ(log, std::vector<std::string>{"first:101"});
}

TEST(EventManager, QueuedCopiesAreMarkedAndDeliveredOldestFirst) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver receiver("r", log);
    manager.AddEventReceiver(&receiver, 1);

    auto sent = System(1);
    manager.SendEvent(sent);
    EXPECT_EQ(receiver.lastFlags, 0); // a sent event keeps the sender's flags

    CoreEvent::DataType orientation = CoreEvent::MakeOrientationEvent(CoreEvent::kFaceUp);
    CoreEvent::DataType seen;
    // Overwritten on every delivery, so after the dispatch it holds the last event. Code 3 there
    // confirms that the orientation event, posted first, went out first.
    receiver.onEvent = [&](CoreEvent::DataType& event) { seen = event; };
    manager.PostEvent(orientation);
    manager.PostEvent(System(3));
    EXPECT_EQ(manager.GetQueuedCount(), 2u);
    // Drops the entry of the direct send above, leaving the log to the two queued events.
    log.clear();
    manager.DispatchEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"r:100", "r:101"}));
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
    // The same receiver saw 0 for the sent event, so the mark comes from the queue and not from
    // the sender.
    EXPECT_EQ(receiver.lastFlags, CoreEvent::kQueuedFlag);
    EXPECT_EQ(seen.payload.code, 3);
}

// The queue copies as many bytes as the type's record size says, and a receiver sees zeros behind
// them, not leftovers.
TEST(EventManager, OnlyTheRecordSizeIsCopiedIntoTheQueue) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver receiver("r", log);
    manager.AddEventReceiver(&receiver, 1);
    CoreEvent::DataType delivered;
    receiver.onEvent = [&](CoreEvent::DataType& event) { delivered = event; };

    CoreEvent::DataType orientation = CoreEvent::MakeOrientationEvent(CoreEvent::kFaceDown);
    orientation.payload.bytes[4] = 0x5A; // beyond the 8 bytes of the type
    manager.PostEvent(orientation);
    manager.DispatchEvents();
    EXPECT_EQ(delivered.type, CoreEvent::AET_ORIENTATION);
    // The code lies inside the 8 copied bytes and survives, while bytes[4] lies behind them and
    // arrives as 0 instead of 0x5A.
    EXPECT_EQ(delivered.payload.code, CoreEvent::kFaceDown);
    EXPECT_EQ(delivered.payload.bytes[4], 0);
    EXPECT_EQ(manager.GetTypeInfo(CoreEvent::AET_ORIENTATION)->recordSize, 8);
    EXPECT_EQ(manager.GetTypeInfo(CoreEvent::AET_DISPLAY)->recordSize, 72);
}

TEST(EventManager, EventsPostedDuringDispatchAreDeliveredBeforeItReturns) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver receiver("r", log);
    receiver.onEvent = [&](CoreEvent::DataType& event) {
        // The condition ends the chain. Posting again for code 2 as well would keep the queue
        // filled, and DispatchEvents would not return.
        if (event.payload.code == 1) {
            manager.PostEvent(System(2));
        }
    };
    manager.AddEventReceiver(&receiver, 1);
    manager.PostEvent(System(1));
    // Event 1 is delivered and posts event 2, which the same call delivers too: two log entries
    // and an empty queue after one dispatch.
    manager.DispatchEvents();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

TEST(EventManager, ReceiverRemovedDuringDeliveryIsNotOfferedTheEvent) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver first("first", log), second("second", log), added("added", log);
    // Changes the list while it is being walked: it removes a receiver still to come, then the
    // running one, and adds one with a lower priority than both.
    first.onEvent = [&](CoreEvent::DataType&) {
        manager.RemoveEventReceiver(&second);
        manager.RemoveEventReceiver(&first);
        manager.AddEventReceiver(&added, 1);
    };
    manager.AddEventReceiver(&first, 10);
    manager.AddEventReceiver(&second, 5);
    auto event = System(4);
    manager.SendEvent(event);
    // Neither the removed second receiver nor the newly added one is offered the event under way;
    // the addition counts from the next send.
    EXPECT_EQ(log, std::vector<std::string>{"first:101"});
    EXPECT_EQ(manager.GetReceiverCount(), 1);
    log.clear();
    manager.SendEvent(event);
    EXPECT_EQ(log, std::vector<std::string>{"added:101"});
}

// Adding and removing on one thread must neither disturb nor lose deliveries on another.
TEST(EventManager, ReceiversChangeFromAnotherThreadWhileEventsAreDelivered) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver steady("steady", log);
    manager.AddEventReceiver(&steady, 1);

    // Keeps out of the shared log, since how often it is caught on the list depends on timing. For
    // the same reason its count is not compared with a number.
    struct Counter : bkf::EventReceiver {
        bool OnEvent(CoreEvent::DataType&) override {
            ++count;
            return false;
        }
        std::atomic<int> count{0};
    } churn;
    std::atomic<bool> done{false};
    std::thread changer([&] {
        while (!done) {
            manager.AddEventReceiver(&churn, 2);
            manager.RemoveEventReceiver(&churn);
        }
    });
    // Each round queues one event and drains it, so the steady receiver logs exactly one entry a
    // round, 2000 in all.
    for (int i = 0; i < 2000; ++i) {
        manager.PostEvent(System(1));
        manager.DispatchEvents();
    }
    done = true;
    // The changer checks the flag only after a removal, so once it is joined the churning receiver
    // is off the list and one receiver remains.
    changer.join();
    EXPECT_EQ(log.size(), 2000u);
    EXPECT_EQ(manager.GetReceiverCount(), 1);
}

// After RemoveEventReceiver returns, the receiver is never called again: a removal from another thread
// waits for a delivery to it that is under way.
TEST(EventManager, RemovalFromAnotherThreadWaitsForADeliveryInProgress) {
    bkf::EventManager manager;
    // The flags put the threads in order: the receiver sets "entered", the remover then starts and
    // sets "removing", and "removed" may follow only after the delivery has ended.
    std::atomic<bool> entered{false};
    std::atomic<bool> removing{false};
    std::atomic<bool> removed{false};
    std::atomic<bool> returnedDuringDelivery{false};
    struct Receiver : bkf::EventReceiver {
        // A separate void function, because ASSERT_TRUE expands to a plain return and cannot stand
        // in OnEvent, which returns bool.
        std::function<void()> body;
        bool OnEvent(CoreEvent::DataType&) override {
            body();
            return false;
        }
    } receiver;
    receiver.body = [&] {
        entered = true;
        // Set just before the removal is called. Without this wait the delivery could end before
        // the remover had started, and the test would prove nothing.
        ASSERT_TRUE(vesk::testing::eventually([&] { return removing.load(); }));
        // The removal must still be waiting when the delivery ends.
        returnedDuringDelivery =
            vesk::testing::eventually([&] { return removed.load(); }, std::chrono::milliseconds(200));
    };
    // The hook must be in place before the receiver is listed and the sender starts, as it is
    // called from the sender's thread.
    manager.AddEventReceiver(&receiver, 1);
    std::thread sender([&] {
        auto event = System(1);
        manager.SendEvent(event);
    });
    ASSERT_TRUE(vesk::testing::eventually([&] { return entered.load(); }));
    std::thread remover([&] {
        removing = true;
        manager.RemoveEventReceiver(&receiver);
        removed = true;
    });
    // The sender ends first: its delivery has to finish before the removal can return and the
    // remover can be joined.
    sender.join();
    remover.join();
    // False means that the 200 ms ran out with the removal still waiting, so a passing run takes
    // at least that long.
    EXPECT_FALSE(returnedDuringDelivery.load());
    EXPECT_TRUE(removed.load());
    EXPECT_EQ(manager.GetReceiverCount(), 0);
}

// Removals made on the delivering thread itself cannot wait for that delivery: a receiver removed from
// inside its own delivery, also from a nested send, returns at once.
TEST(EventManager, RemovalInsideTheReceiversOwnDeliveryDoesNotWait) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver outer("outer", log), inner("inner", log);
    outer.onEvent = [&](CoreEvent::DataType& event) {
        // Just code 1 sends again. The nested event carries code 2 and is offered to this receiver
        // too, which would otherwise recurse without end.
        if (event.payload.code == 1) {
            auto nested = System(2);
            manager.SendEvent(nested);
        }
    };
    inner.onEvent = [&](CoreEvent::DataType& event) {
        if (event.payload.code == 2) {
            // Two deliveries to the outer receiver are under way on this thread here, so waiting
            // for them would be a deadlock.
            manager.RemoveEventReceiver(&outer);
            manager.RemoveEventReceiver(&inner);
        }
    };
    manager.AddEventReceiver(&outer, 10);
    manager.AddEventReceiver(&inner, 5);
    auto event = System(1);
    manager.SendEvent(event);
    // Event 1 reaches outer, which sends event 2; that reaches outer again and then inner, which
    // removes both. When event 1 resumes, inner is no longer listed and gets no second entry.
    EXPECT_EQ(log, (std::vector<std::string>{"outer:101", "outer:101", "inner:101"}));
    EXPECT_EQ(manager.GetReceiverCount(), 0);
}

TEST(EventManager, RegisteredTypesTakeIdsFrom1000AndRegisterOnce) {
    bkf::EventManager manager;
    // Registration stores the new id here as well as returning it.
    int resizeId = 0;
    EXPECT_EQ(manager.RegisterEventType(&resizeId, "vantor::CDeviceResizeEvent", 20), 1000);
    EXPECT_EQ(resizeId, 1000);
    EXPECT_EQ(manager.RegisterEventType(&resizeId, "vantor::CDeviceResizeEvent", 20), 1000);
    int guiId = 0;
    // The repeated registration used up no id, so the next type gets 1001 and not 1002.
    EXPECT_EQ(manager.RegisterEventType(&guiId, "vantor::GUIEvent", 16), 1001);

    const auto* resize = manager.GetTypeInfo(1000);
    ASSERT_NE(resize, nullptr);
    // Registered types continue the bit numbers of the built-in ones: IET_TOUCHPAD_ENDED has bit
    // 19, so the first new type gets 20 and the second 21.
    EXPECT_EQ(resize->bitIndex, 20);
    EXPECT_EQ(resize->recordSize, 20);
    EXPECT_EQ(resize->name, "vantor::CDeviceResizeEvent");
    EXPECT_EQ(manager.GetTypeInfo(1001)->bitIndex, 21);
    EXPECT_EQ(manager.GetTypeInfo(CoreEvent::AET_ORIENTATION)->name, "bkf::AET_ORIENTATION#100");
    EXPECT_EQ(manager.GetTypeInfo(CoreEvent::IET_TOUCHPAD_ENDED)->bitIndex, 19);
    EXPECT_EQ(manager.GetTypeInfo(1002), nullptr);

    // A record size beyond the 128-byte record is kept to the record.
    int oversizeId = 0;
    // Were 500 kept, queueing such an event would copy far past the end of its 128-byte record.
    manager.RegisterEventType(&oversizeId, "oversize", 500);
    EXPECT_EQ(manager.GetTypeInfo(oversizeId)->recordSize, 128);
    CoreEvent::DataType oversize;
    oversize.type = static_cast<uint16_t>(oversizeId);
    manager.PostEvent(oversize);
    EXPECT_EQ(manager.GetQueuedCount(), 1u);
    // No receiver is listed yet; the dispatch just empties the queue.
    manager.DispatchEvents();

    // A receiver listing the new type gets it; one listing only built-ins does not.
    std::vector<std::string> log;
    LoggingReceiver listing("listing", log), other("other", log);
    const int types[] = {resizeId};
    const int builtIn[] = {CoreEvent::AET_SYSTEM};
    manager.AddEventReceiver(&listing, 1, types);
    manager.AddEventReceiver(&other, 1, builtIn);
    CoreEvent::DataType resizeEvent;
    resizeEvent.type = static_cast<uint16_t>(resizeId);
    manager.SendEvent(resizeEvent);
    EXPECT_EQ(log, std::vector<std::string>{"listing:1000"});
}

TEST(EventManager, UnregisteredTypesAreNotQueuedAndReachOnlyReceiversOfEveryType) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver all("all", log), listing("listing", log);
    // Listing the unregistered type 4242 gives no claim to it: despite its higher priority this
    // receiver logs nothing.
    const int types[] = {CoreEvent::AET_SYSTEM, 4242};
    manager.AddEventReceiver(&all, 1);
    manager.AddEventReceiver(&listing, 2, types);
    CoreEvent::DataType unknown;
    unknown.type = 4242;
    // Posting drops the event, while sending it directly below still offers it to the receiver
    // without a list.
    manager.PostEvent(unknown);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
    manager.SendEvent(unknown);
    EXPECT_EQ(log, std::vector<std::string>{"all:4242"});
}

// Removing an unknown receiver is harmless: the listed one stays and is still offered events.
TEST(EventManager, RemovingAReceiverThatIsNotListedChangesNothing) {
    bkf::EventManager manager;
    std::vector<std::string> log;
    LoggingReceiver listed("listed", log), stranger("stranger", log);
    manager.AddEventReceiver(&listed, 1);
    manager.RemoveEventReceiver(&stranger);
    EXPECT_EQ(manager.GetReceiverCount(), 1);
    auto event = System(1);
    EXPECT_FALSE(manager.SendEvent(event));
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
