#pragma once

#include "Events/EventRecord.h"
#include "Events/IEventRecv.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct EvDynamicObjectMoved;

// The game's event bus. Receivers subscribe per event id; subscriptions and removals are queued and
// applied at the next Update, so that a delivery never meets a changing receiver table. SendEvent
// delivers at once; PostEvent copies the event and Update delivers it.
//
// Managers form a tree: GlobalEventManager at the top, zones and game objects below it. Their
// OnReceiverAdded and OnReceiverRemoved hooks subscribe them with the manager above.
//
// Game thread only. A receiver may send, post, add and remove on any manager while it is being
// delivered to, also on the delivering one; it must not Update or Clear the delivering manager.
// An event posted to a manager while it delivers is kept for its next Update.
class EventManager {
public:
    enum EOperation : uint32_t { OP_DONE = 0, OP_ADD = 1, OP_REMOVE = 2 };

    // One posted event: a byte copy of the record's first GetSize() bytes.
    struct EventHolder {
        // Left uninitialised: PostEvent overwrites the bytes it needs and nothing reads the rest.
        EventHolder() {}
        alignas(8) unsigned char bytes[EventRecord::kEventSlotSize];
    };

    // A queued subscription or removal. A removal whose receiver was destroyed keeps its place with a
    // null receiver: the update still applies it (and runs its hook) as the removal of an absent receiver.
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
    // Makes the id's list with room for that many receivers, so that subscribing while frames run takes
    // nothing from the heap. Not while this manager delivers.
    void ReserveReceivers(int32_t eventId, std::size_t receivers);

    // Delivers at once to the id's receivers, in ascending order of their addresses. Copies and
    // allocates nothing.
    void SendEvent(const EventRecord& event) {
        if (const ReceiverList* list = FindReceivers(event.id)) {
            Deliver(*list, event);
        }
    }
    // Copies the event into a slot for the next Update. A record whose size does not fit a slot
    // (or is smaller than the event head) is refused; no event type is that large. Inline, so that a
    // record built at the call site is copied with its size known.
    void PostEvent(const EventRecord& event) {
        const uint32_t size = event.GetSize();
        if (size < sizeof(EventRecord) || size > EventRecord::kEventSlotSize) {
            return;
        }
        CopyEventBytes(m_postedEvents.emplace_back().bytes, reinterpret_cast<const unsigned char*>(&event), size);
    }
    // A move points to a record that lives only while the event is delivered: it is sent, never posted.
    void PostEvent(const EvDynamicObjectMoved& event) = delete;

    // Applies the queued operations, then delivers the events posted before this call. Events posted
    // during the delivery wait, in posting order, for the next Update.
    void Update();
    // Applies only the queued removals (each as Update would, hook included); additions stay queued.
    void ApplyQueuedRemovals();
    // Drops every posted event not yet delivered, also the rest of a delivery in progress.
    void ClearPostedEvents();
    // Empties the receiver table, the posted events and the operation queue; calls no hook.
    void Clear();

    // Each event id of the receiver table, ascending (as unsigned), also ids whose receivers all went.
    template <class Visit> void ForEachEventId(Visit&& visit) const {
        for (const uint32_t eventId : m_eventIds) {
            visit(static_cast<int32_t>(eventId));
        }
    }
    // The subscribed receivers of an id (queued operations not applied).
    bool HasReceiver(int32_t eventId, const IEventRecv* receiver) const;
    // Posted events waiting for the next Update.
    std::size_t GetPostedEventCount() const { return m_postedEvents.size(); }
    std::size_t GetQueuedOperationCount() const { return m_operations.size(); }

protected:
    // Room for this many posted events in both the posting and the delivering buffer, so that a frame posting
    // up to that many takes nothing from the heap, from the first on.
    void ReservePostedEvents(std::size_t count);

private:
    friend class IEventRecv;

    // One subscription. Queued removals of this receiver for this id mark the slot: deliveries skip
    // it until the update that applies them. An update marks the slots whose removal it applied as
    // removed and erases them at the end of its pass over the operations, so that a receiver that
    // leaves and comes back in one update keeps its slot.
    struct ReceiverSlot {
        IEventRecv* receiver;
        uint32_t queuedRemovals;
        bool removed;
    };
    // The receivers of one id, ascending by address: the order of delivery, and one slot per receiver.
    // Addresses differ from run to run (and under the pools' test shuffle, VESK_POOL_SHUFFLE), so no
    // result may depend on which receiver hears an event first: a receiver answers from the event and its
    // own state, and what it changes for others (posted events, deferred deletions, draws from a shared
    // generator) must come out the same in either order. A run under virtual time repeats exactly only
    // while that holds.
    struct ReceiverList {
        std::vector<ReceiverSlot> slots;
        // Slots marked removed by the pass under way.
        uint32_t removed = 0;

        bool HasReceivers() const { return slots.size() > removed; }
    };

    // Takes a receiver that is being destroyed out of every list at once, drops its queued additions
    // and leaves its queued removals to the next update. Calls no hook: the owners of the managers
    // above may already be gone while objects are destroyed.
    void ForgetReceiver(IEventRecv* receiver);
    // Tells every receiver in the lists and the queue that this manager no longer holds it.
    void UnlinkAllReceivers();

    // Copies a record word by word. Records are built field by field just before they are posted,
    // and a load wider than the fields it covers waits for those stores to retire (a failed store
    // forward); a variable-size memcpy of so few bytes also pays a string instruction's start-up.
    static void CopyEventBytes(unsigned char* destination, const unsigned char* source, uint32_t size) {
        uint32_t i = 0;
        for (; i + 4 <= size; i += 4) {
            uint32_t word;
            std::memcpy(&word, source + i, 4);
            std::memcpy(destination + i, &word, 4);
        }
        for (; i < size; ++i) {
            destination[i] = source[i];
        }
    }

    // The id's list, or null. Inline: every send starts with it.
    const ReceiverList* FindReceivers(int32_t eventId) const {
        const auto id = static_cast<uint32_t>(eventId);
        const auto it = std::lower_bound(m_eventIds.begin(), m_eventIds.end(), id);
        if (it == m_eventIds.end() || *it != id) {
            return nullptr;
        }
        return &m_receiverLists[static_cast<std::size_t>(it - m_eventIds.begin())];
    }
    ReceiverList* FindReceivers(int32_t eventId) {
        return const_cast<ReceiverList*>(static_cast<const EventManager*>(this)->FindReceivers(eventId));
    }
    // The id's list, created empty when the id has none.
    ReceiverList& ReceiversOf(int32_t eventId);
    // Where a receiver stands for one id: the id's list (null when the id has none) and the receiver's
    // slot in it (null when it has none).
    struct SlotLookup {
        ReceiverList* list;
        ReceiverSlot* slot;
    };
    // Looks first where the receiver's link to this manager (null when there is none) says its slot was
    // last found: while no list has changed since, the slot is still there. Else searches, and the link
    // remembers what it finds. Inline: every queued operation starts with it.
    SlotLookup FindSlot(int32_t eventId, IEventRecv* receiver, IEventRecv::ManagerLink* link) {
        if (link != nullptr && link->slotLayout == m_listChanges && link->slotEventId == eventId) {
            ReceiverList& list = m_receiverLists[link->slotList];
            return {&list, &list.slots[link->slotIndex]};
        }
        return SearchSlot(eventId, receiver, link);
    }
    SlotLookup SearchSlot(int32_t eventId, IEventRecv* receiver, IEventRecv::ManagerLink* link);
    void RememberSlot(IEventRecv::ManagerLink* link, int32_t eventId, const ReceiverList& list,
                      const ReceiverSlot& slot) const;
    // Calls the list's receivers that have no removal queued, in address order.
    void Deliver(const ReceiverList& list, const EventRecord& event);
    // The first slot whose receiver lies above the receiver: where a walk resumes after the list changed
    // under it. Out of line, so that the walk keeps its registers for the common case.
    [[gnu::noinline]] static const ReceiverSlot* SlotBehind(const ReceiverList& receivers, const IEventRecv* receiver);
    // Each applies one operation taken out of the queue (already marked done there).
    // Inline into the update's pass: they are its whole work.
    [[gnu::always_inline]] inline void ApplyAddition(EventOperation operation);
    [[gnu::always_inline]] inline void ApplyRemoval(EventOperation operation);
    // An addition of a receiver that has no slot for the id: the slot is inserted in address order,
    // the id's list made when it has none.
    void AddSlot(int32_t eventId, IEventRecv* receiver, IEventRecv::ManagerLink* link, ReceiverList* found);
    // Erases the slots that the pass over the operations marked removed.
    void EraseRemovedSlots();

    // The receiver table: ids ascending as unsigned, and beside them each id's list. An id, once
    // added, stays until Clear, also when its list runs empty.
    std::vector<uint32_t> m_eventIds;
    std::vector<ReceiverList> m_receiverLists;
    // Posted events wait here; Update swaps them into m_deliveringEvents and delivers them from
    // there, so that events posted meanwhile collect for the next update. Both keep their storage.
    std::vector<EventHolder> m_postedEvents;
    std::vector<EventHolder> m_deliveringEvents;
    // How many of m_deliveringEvents the update in progress delivers; ClearPostedEvents cuts it short.
    std::size_t m_deliveryEnd = 0;
    std::vector<EventOperation> m_operations;
    // Counts slots inserted into and erased from the lists, lists added and the table emptied, so that a
    // delivery notices a receiver destroyed under it and a remembered slot position is known to be out
    // of date. 64 bits: it never wraps round to a remembered count.
    uint64_t m_listChanges = 0;
    // Slots marked removed in all lists.
    uint32_t m_removedSlots = 0;
};
