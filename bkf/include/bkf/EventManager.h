#pragma once

#include "bkf/CoreEvent.h"
#include "bkf/EventReceiver.h"
#include "bkf/SpinLock.h"

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace bkf {

// The framework's event bus: registered event types, a queue of posted events, and receivers
// ordered by priority. Events are sent at once (SendEvent) or posted and delivered in order by
// DispatchEvents. Registration, posting, receiver changes and taking a record off the queue hold
// the spin lock; delivery runs outside it on a snapshot of the receivers, so a receiver may post,
// send, add or remove receivers (itself included) during delivery, from any thread. Once
// RemoveEventReceiver returns, the receiver is not called again: a removal waits for deliveries to it
// that other threads have under way (not for those of its own thread, which called it from inside them).
// A receiver must not remove, from inside its delivery, a receiver that another thread is delivering to:
// two threads doing so to each other's receivers would wait for each other.
class EventManager {
public:
    struct TypeInfo {
        std::string name;
        int recordSize = 0; // bytes copied by PostEvent, header included
        int bitIndex = 0;   // position in receivers' type masks
    };

    static constexpr int kFirstRegisteredId = 1000;

    EventManager(); // registers the 20 built-in types
    virtual ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Registers a type under the next free id and stores it in *idVariable; an id variable that
    // already holds 1000 or more is answered unchanged and nothing is registered.
    int RegisterEventType(int* idVariable, const char* name, int recordSize);
    // Null for a type that nobody registered.
    const TypeInfo* GetTypeInfo(int id) const;

    // Queues a copy of the type's record size with the queued flag set. A type that nobody
    // registered has no size and is not queued.
    void PostEvent(const CoreEvent::DataType& event);
    // Delivers at once; true when a receiver consumed the event.
    bool SendEvent(CoreEvent::DataType& event) { return SendEventNow(event); }
    bool SendEventNow(CoreEvent::DataType& event);
    // Delivers every queued event, oldest first, including those posted while it runs.
    void DispatchEvents();
    std::size_t GetQueuedCount() const;

    // Adds the receiver, or updates it (it then moves behind the others of its priority). An empty
    // type list accepts every type; ids nobody registered are ignored.
    void AddEventReceiver(EventReceiver* receiver, int priority, std::span<const int> types = {});
    void RemoveEventReceiver(EventReceiver* receiver);
    int GetReceiverCount() const;

    // The check before every delivery; false stops it. The default lets an orientation event
    // through only when the application allows that orientation, and makes it current.
    virtual bool FilterEvent(CoreEvent::DataType& event);

private:
    // Shared by every snapshot that lists the receiver.
    struct ReceiverState {
        // Cleared when the receiver is removed, so that deliveries already under way skip it.
        std::atomic<bool> listed{true};
        // Deliveries to the receiver under way, on all threads.
        std::atomic<int> delivering{0};
    };
    struct ReceiverData {
        EventReceiver* receiver = nullptr;
        int priority = 0;
        int sequence = 0;
        std::vector<bool> mask; // by type bit index; empty accepts every type
        std::shared_ptr<ReceiverState> state;
    };
    using ReceiverList = std::vector<ReceiverData>;

    // Offers the event to one receiver unless it was removed; true when it consumed the event.
    static bool Deliver(const ReceiverData& data, CoreEvent::DataType& event);
    // Waits until no thread but the caller delivers to the receiver.
    static void WaitForDeliveries(const ReceiverState& state);

    // Caller holds the lock.
    int RegisterLocked(int id, const char* name, int recordSize);
    int BitIndexLocked(int id) const;

    mutable SpinLock m_lock;
    std::deque<CoreEvent::DataType> m_queue;
    std::map<int, TypeInfo> m_types;
    // Replaced whole on every change; deliveries keep the list they started with.
    std::shared_ptr<const ReceiverList> m_receivers;
    int m_sequence = 0;
    int m_nextTypeId = kFirstRegisteredId;
};

} // namespace bkf
