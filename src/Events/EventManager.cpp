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
        for (const ReceiverSlot& slot : list) {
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
    }
    return m_receiverLists[static_cast<std::size_t>(index)];
}

EventManager::ReceiverList::iterator EventManager::FindSlot(ReceiverList& list, const IEventRecv* receiver) {
    const auto it = SlotPosition(list, receiver);
    return it != list.end() && it->receiver == receiver ? it : list.end();
}

bool EventManager::HasReceiver(int32_t eventId, const IEventRecv* receiver) const {
    const ReceiverList* list = FindReceivers(eventId);
    if (list == nullptr) {
        return false;
    }
    const auto it = SlotPosition(*list, receiver);
    return it != list->end() && it->receiver == receiver;
}

// --- Queued operations -----------------------------------------------------------------------------

void EventManager::AddReceiver(int32_t eventId, IEventRecv* receiver) {
    if (receiver == nullptr) {
        return;
    }
    receiver->AddReference(this);
    m_operations.push_back({OP_ADD, eventId, receiver});
}

void EventManager::RemoveReceiver(int32_t eventId, IEventRecv* receiver) {
    if (receiver == nullptr) {
        return;
    }
    receiver->AddReference(this);
    m_operations.push_back({OP_REMOVE, eventId, receiver});
    if (ReceiverList* list = FindReceivers(eventId)) {
        const auto slot = FindSlot(*list, receiver);
        if (slot != list->end()) {
            ++slot->queuedRemovals;
        }
    }
}

void EventManager::ApplyAddition(const EventOperation& operation) {
    IEventRecv* receiver = operation.receiver;
    ReceiverList& list = ReceiversOf(operation.eventId);
    const bool isFirst = list.empty();
    const auto it = SlotPosition(list, receiver);
    if (it != list.end() && it->receiver == receiver) {
        receiver->ReleaseReferences(this, 1);
    } else {
        // The new slot takes over the operation's reference. It starts unmarked: removals queued
        // behind this addition are applied in the same pass, before anything is delivered (hooks act
        // on the manager above, never on this one).
        list.insert(it, {receiver, 0});
        ++m_listChanges;
    }
    OnReceiverAdded(operation.eventId, isFirst);
}

void EventManager::ApplyRemoval(const EventOperation& operation) {
    IEventRecv* receiver = operation.receiver;
    ReceiverList* list = FindReceivers(operation.eventId);
    uint32_t released = 1;
    if (list != nullptr && receiver != nullptr) {
        const auto slot = FindSlot(*list, receiver);
        if (slot != list->end()) {
            list->erase(slot);
            ++m_listChanges;
            ++released;
        }
    }
    if (receiver != nullptr) {
        receiver->ReleaseReferences(this, released);
    }
    if (list != nullptr) {
        OnReceiverRemoved(operation.eventId, list->empty());
    }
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
}

// --- Delivery --------------------------------------------------------------------------------------

void EventManager::SendEvent(const EventRecord& event) {
    if (const ReceiverList* list = FindReceivers(event.id)) {
        Deliver(*list, event);
    }
}

void EventManager::Deliver(const ReceiverList& list, const EventRecord& event) {
    // Additions only reach the queue during a delivery, so the list neither grows nor moves; it
    // loses slots only when a receiver is destroyed or removals are applied under the walk, and then
    // the walk resumes behind the receiver just called.
    const ReceiverSlot* slot = list.data();
    const ReceiverSlot* end = slot + list.size();
    uint32_t changes = m_listChanges;
    while (slot != end) {
        const ReceiverSlot current = *slot++;
        if (current.queuedRemovals != 0) {
            continue;
        }
        current.receiver->OnEvent(&event, this);
        if (changes != m_listChanges) {
            changes = m_listChanges;
            slot = std::upper_bound(
                list.data(), list.data() + list.size(), current.receiver,
                [](const IEventRecv* r, const ReceiverSlot& other) { return Before(r, other.receiver); });
            end = list.data() + list.size();
        }
    }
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
        const auto slot = FindSlot(list, receiver);
        if (slot != list.end()) {
            list.erase(slot);
            ++m_listChanges;
        }
    }
}
