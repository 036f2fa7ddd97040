#pragma once

#include "Events/EventRecord.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class IEventRecv;

// The game's event bus. Receivers subscribe per event id; subscriptions and removals are queued and
// applied at the next Update, so that a delivery never meets a changing receiver table. SendEvent
// delivers at once; PostEvent copies the event and Update delivers it.
//
// Managers form a tree: GlobalEventManager at the top, zones and game objects below it. Their
// OnReceiverAdded and OnReceiverRemoved hooks subscribe them with the manager above.
//
// Game thread only. A receiver may send, post, add and remove on any manager while it is being
// delivered to, also on the delivering one; it must not Update or Clear the delivering manager.
class EventManager {
public:
    enum EOperation : uint32_t { OP_DONE = 0, OP_ADD = 1, OP_REMOVE = 2 };

    // One posted event: a byte copy of the record's first GetSize() bytes.
    struct EventHolder {
        // Left uninitialised: PostEvent overwrites the bytes it needs and nothing reads the rest.
        EventHolder() {}
        alignas(8) unsigned char bytes[EventRecord::kEventSlotSize];
    };

    struct EventOperation {
        uint32_t operation;
        int32_t eventId;
        IEventRecv* receiver;
    };

    EventManager() = default;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;
    // Frees the tables without calling the hooks.
    virtual ~EventManager();

    // Hooks of the tree of managers; they do nothing here. isFirst: the id had no receiver before
    // this addition. isLast: the id has no receiver after this removal.
    virtual void OnReceiverAdded(int32_t /*eventId*/, bool /*isFirst*/) {}
    virtual void OnReceiverRemoved(int32_t /*eventId*/, bool /*isLast*/) {}

    // Queue a subscription or a removal for the next Update. From a removal on, SendEvent skips
    // that receiver for that id.
    void AddReceiver(int32_t eventId, IEventRecv* receiver);
    void RemoveReceiver(int32_t eventId, IEventRecv* receiver);

    // Delivers at once to the id's receivers, in ascending order of their addresses. Copies and
    // allocates nothing.
    void SendEvent(const EventRecord& event);
    // Copies the event into a slot for the next Update. A record whose size does not fit a slot
    // (or is smaller than the event head) is refused; no event type is that large.
    void PostEvent(const EventRecord& event);

    // Applies the queued operations, then delivers the events posted before this call.
    void Update();
    // Applies only the queued removals (each as Update would, hook included); additions stay queued.
    void ApplyQueuedRemovals();
    void ClearPostedEvents();
    // Empties the receiver table, the posted events and the operation queue; calls no hook.
    void Clear();

    // Each event id of the receiver table, ascending (as unsigned), also ids whose receivers all went.
    template <class Visit> void ForEachEventId(Visit&& visit) const {
        for (const auto& entry : m_receivers) {
            visit(static_cast<int32_t>(entry.first));
        }
    }
    // The subscribed receivers of an id (queued operations not applied).
    bool HasReceiver(int32_t eventId, const IEventRecv* receiver) const;
    std::size_t GetPostedEventCount() const { return m_postedEvents.size(); }
    std::size_t GetQueuedOperationCount() const { return m_operations.size(); }

private:
    friend class IEventRecv;

    // Removes a receiver that is being destroyed from every set and every queued operation. An id
    // that it leaves without receivers gets OnReceiverRemoved (isLast), as an applied removal would.
    void ForgetReceiver(IEventRecv* receiver);
    // Tells every receiver in the tables and the queue that this manager no longer holds it.
    void UnlinkAllReceivers();
    void ApplyOperation(EventOperation& operation);
    bool IsRemovalQueued(int32_t eventId, const IEventRecv* receiver) const;
    void Deliver(const EventRecord& event);

    // Keyed by the id as unsigned, so the table walks ids in unsigned order.
    std::map<uint32_t, std::set<IEventRecv*>> m_receivers;
    std::vector<EventHolder> m_postedEvents;
    std::vector<EventOperation> m_operations;
    // Queued removals not yet applied; SendEvent scans the queue only while there are some.
    uint32_t m_queuedRemovals = 0;
    // Counts erasures from the receiver sets, so that a delivery notices a receiver destroyed under it.
    uint32_t m_setErasures = 0;
};
