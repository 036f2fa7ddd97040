#include "Events/EventManager.h"

#include "Events/IEventRecv.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Receivers are ordered by address; std::less gives pointers of unrelated objects a total order.
bool Before(const IEventRecv* a, const IEventRecv* b) {
    return std::less<const IEventRecv*>()(a, b);
}

// The first slot of a list whose receiver is not below the receiver. A binary search whose steps
// pick the next half with a conditional move rather than a branch: receiver addresses are random,
// so a branch would be mispredicted every other step.
template <class List> auto SlotPosition(List& list, const IEventRecv* receiver) {
    auto first = list.begin();
    std::size_t count = list.size();
    if (count == 0) {
        return first;
    }
    while (count > 1) {
        const std::size_t half = count / 2;
        first = Before(first[half].receiver, receiver) ? first + half : first;
        count -= half;
    }
    return Before(first->receiver, receiver) ? first + 1 : first;
}

} // namespace

EventManager::~EventManager() {
    UnlinkAllReceivers();
}

void EventManager::UnlinkAllReceivers() {
    for (const ReceiverList& list : m_receiverLists) {
        for (const ReceiverSlot& slot : list.slots) {
            slot.receiver->Unlink(this);
        }
    }
    for (const EventOperation& operation : m_operations) {
        if (operation.operation != OP_DONE && operation.receiver != nullptr) {
            operation.receiver->Unlink(this);
        }
    }
}

// --- Receiver table --------------------------------------------------------------------------------

EventManager::ReceiverList& EventManager::ReceiversOf(int32_t eventId) {
    const auto id = static_cast<uint32_t>(eventId);
    const auto it = std::lower_bound(m_eventIds.begin(), m_eventIds.end(), id);
    const auto index = it - m_eventIds.begin();
    if (it == m_eventIds.end() || *it != id) {
        m_eventIds.insert(it, id);
        m_receiverLists.insert(m_receiverLists.begin() + index, ReceiverList());
        // The lists behind it moved: remembered positions are out of date.
        ++m_listChanges;
    }
    return m_receiverLists[static_cast<std::size_t>(index)];
}

EventManager::SlotLookup EventManager::SearchSlot(int32_t eventId, IEventRecv* receiver,
                                                   IEventRecv::ManagerLink* link) {
    ReceiverList* list = FindReceivers(eventId);
    if (list == nullptr) {
        return {nullptr, nullptr};
    }
    const auto it = SlotPosition(list->slots, receiver);
    if (it == list->slots.end() || it->receiver != receiver) {
        return {list, nullptr};
    }
    RememberSlot(link, eventId, *list, *it);
    return {list, &*it};
}

void EventManager::RememberSlot(IEventRecv::ManagerLink* link, int32_t eventId, const ReceiverList& list,
                                const ReceiverSlot& slot) const {
    if (link != nullptr) {
        link->slotEventId = eventId;
        link->slotList = static_cast<uint32_t>(&list - m_receiverLists.data());
        link->slotIndex = static_cast<uint32_t>(&slot - list.slots.data());
        link->slotLayout = m_listChanges;
    }
}

bool EventManager::HasReceiver(int32_t eventId, const IEventRecv* receiver) const {
    const ReceiverList* list = FindReceivers(eventId);
    if (list == nullptr) {
        return false;
    }
    const auto it = SlotPosition(list->slots, receiver);
    return it != list->slots.end() && it->receiver == receiver && !it->removed;
}

// --- Queued operations -----------------------------------------------------------------------------

void EventManager::AddReceiver(int32_t eventId, IEventRecv* receiver) {
    if (receiver == nullptr) {
        return;
    }
    ++receiver->LinkTo(this).references;
    m_operations.push_back({OP_ADD, eventId, receiver});
}

void EventManager::ReserveReceivers(int32_t eventId, std::size_t receivers) {
    ReceiverList& list = ReceiversOf(eventId);
    if (list.slots.capacity() < receivers) {
        list.slots.reserve(receivers);
    }
}

void EventManager::RemoveReceiver(int32_t eventId, IEventRecv* receiver) {
    if (receiver == nullptr) {
        return;
    }
    IEventRecv::ManagerLink& link = receiver->LinkTo(this);
    ++link.references;
    m_operations.push_back({OP_REMOVE, eventId, receiver});
    if (ReceiverSlot* slot = FindSlot(eventId, receiver, &link).slot) {
        ++slot->queuedRemovals;
    }
}

inline void EventManager::ApplyAddition(EventOperation operation) {
    IEventRecv* receiver = operation.receiver;
    // The operation holds a reference: the link is there.
    IEventRecv::ManagerLink* link = receiver->FindLink(this);
    const SlotLookup found = FindSlot(operation.eventId, receiver, link);
    if (found.slot == nullptr) {
        AddSlot(operation.eventId, receiver, link, found.list);
        return;
    }
    ReceiverList& list = *found.list;
    const bool isFirst = !list.HasReceivers();
    if (found.slot->removed) {
        // Removed earlier in this pass and back again: the slot stays, with the operation's reference.
        *found.slot = {receiver, 0, false};
        --list.removed;
        --m_removedSlots;
    } else if (link != nullptr) {
        receiver->ReleaseReferences(*link, 1);
    }
    OnReceiverAdded(operation.eventId, isFirst);
}

void EventManager::AddSlot(int32_t eventId, IEventRecv* receiver, IEventRecv::ManagerLink* link, ReceiverList* found) {
    ReceiverList& list = found != nullptr ? *found : ReceiversOf(eventId);
    const bool isFirst = !list.HasReceivers();
    // The new slot takes over the operation's reference. It starts unmarked: removals queued behind
    // this addition are applied in the same pass, before anything is delivered (hooks act on the
    // manager above, never on this one).
    const auto it = list.slots.insert(SlotPosition(list.slots, receiver), {receiver, 0, false});
    ++m_listChanges;
    RememberSlot(link, eventId, list, *it);
    OnReceiverAdded(eventId, isFirst);
}

inline void EventManager::ApplyRemoval(EventOperation operation) {
    IEventRecv* receiver = operation.receiver;
    // A receiver destroyed since the removal was queued has no slot left.
    IEventRecv::ManagerLink* link = receiver != nullptr ? receiver->FindLink(this) : nullptr;
    const SlotLookup found = receiver != nullptr ? FindSlot(operation.eventId, receiver, link)
                                                 : SlotLookup{FindReceivers(operation.eventId), nullptr};
    uint32_t released = 1;
    if (found.slot != nullptr && !found.slot->removed) {
        // Erased at the end of the pass; until then deliveries skip it.
        found.slot->removed = true;
        found.slot->queuedRemovals = std::max(found.slot->queuedRemovals, 1u);
        ++found.list->removed;
        ++m_removedSlots;
        ++released;
    }
    if (link != nullptr) {
        receiver->ReleaseReferences(*link, released);
    }
    if (found.list != nullptr) {
        OnReceiverRemoved(operation.eventId, !found.list->HasReceivers());
    }
}

void EventManager::EraseRemovedSlots() {
    if (m_removedSlots == 0) {
        return;
    }
    for (ReceiverList& list : m_receiverLists) {
        if (list.removed != 0) {
            std::erase_if(list.slots, [](const ReceiverSlot& slot) { return slot.removed; });
            list.removed = 0;
        }
    }
    m_removedSlots = 0;
    ++m_listChanges;
}

void EventManager::Update() {
    // The end is read again after each entry: a hook may queue operations here too.
    for (std::size_t i = 0; i < m_operations.size(); ++i) {
        const EventOperation operation = m_operations[i];
        m_operations[i] = {OP_DONE, operation.eventId, nullptr};
        if (operation.operation == OP_ADD) {
            ApplyAddition(operation);
        } else if (operation.operation == OP_REMOVE) {
            ApplyRemoval(operation);
        }
    }
    m_operations.clear();
    EraseRemovedSlots();

    // Only what was posted before this update; what receivers post meanwhile waits for the next one.
    m_deliveringEvents.swap(m_postedEvents);
    m_deliveryEnd = m_deliveringEvents.size();
    // Ids are added only by the pass above, so a list found for one event stays valid for the next
    // of the same id.
    const ReceiverList* list = nullptr;
    int32_t listId = 0;
    for (std::size_t i = 0; i < m_deliveryEnd; ++i) {
        const auto& event = *reinterpret_cast<const EventRecord*>(m_deliveringEvents[i].bytes);
        if (list == nullptr || event.id != listId) {
            list = FindReceivers(event.id);
            listId = event.id;
        }
        if (list != nullptr) {
            Deliver(*list, event);
        }
    }
    m_deliveringEvents.clear();
    m_deliveryEnd = 0;
}

void EventManager::ApplyQueuedRemovals() {
    for (std::size_t i = 0; i < m_operations.size(); ++i) {
        const EventOperation operation = m_operations[i];
        if (operation.operation != OP_REMOVE) {
            continue;
        }
        m_operations[i] = {OP_DONE, operation.eventId, nullptr};
        ApplyRemoval(operation);
    }
    EraseRemovedSlots();
}

// --- Delivery --------------------------------------------------------------------------------------

void EventManager::Deliver(const ReceiverList& receivers, const EventRecord& event) {
    // Additions only reach the queue during a delivery, so the list neither grows nor moves; it
    // loses slots only when a receiver is destroyed or removals are applied under the walk, and then
    // the walk resumes behind the receiver just called.
    const ReceiverSlot* slot = receivers.slots.data();
    const ReceiverSlot* end = slot + receivers.slots.size();
    uint64_t changes = m_listChanges;
    while (slot != end) {
        const ReceiverSlot* current = slot++;
        if (current->queuedRemovals != 0) {
            continue;
        }
        IEventRecv* receiver = current->receiver;
        receiver->OnEvent(&event, this);
        if (changes != m_listChanges) [[unlikely]] {
            changes = m_listChanges;
            slot = SlotBehind(receivers, receiver);
            end = receivers.slots.data() + receivers.slots.size();
        }
    }
}

const EventManager::ReceiverSlot* EventManager::SlotBehind(const ReceiverList& receivers, const IEventRecv* receiver) {
    const std::vector<ReceiverSlot>& list = receivers.slots;
    return std::upper_bound(list.data(), list.data() + list.size(), receiver,
                            [](const IEventRecv* r, const ReceiverSlot& other) { return Before(r, other.receiver); });
}

void EventManager::ReservePostedEvents(std::size_t count) {
    m_postedEvents.reserve(count);
    m_deliveringEvents.reserve(count);
}

void EventManager::ClearPostedEvents() {
    m_postedEvents.clear();
    m_deliveryEnd = 0;
}

void EventManager::Clear() {
    UnlinkAllReceivers();
    m_eventIds.clear();
    m_receiverLists.clear();
    m_postedEvents.clear();
    m_deliveringEvents.clear();
    m_deliveryEnd = 0;
    m_operations.clear();
    m_removedSlots = 0;
    ++m_listChanges;
}

// --- Receivers that are destroyed ------------------------------------------------------------------

void EventManager::ForgetReceiver(IEventRecv* receiver) {
    for (EventOperation& operation : m_operations) {
        if (operation.receiver != receiver) {
            continue;
        }
        if (operation.operation == OP_ADD) {
            operation.operation = OP_DONE;
        }
        operation.receiver = nullptr;
    }
    for (ReceiverList& list : m_receiverLists) {
        const auto slot = SlotPosition(list.slots, receiver);
        if (slot != list.slots.end() && slot->receiver == receiver) {
            if (slot->removed) {
                --list.removed;
                --m_removedSlots;
            }
            list.slots.erase(slot);
            ++m_listChanges;
        }
    }
}
