#include "Events/EventManager.h"

#include "Events/IEventRecv.h"

#include <cstring>

EventManager::~EventManager() {
    UnlinkAllReceivers();
}

void EventManager::UnlinkAllReceivers() {
    for (auto& entry : m_receivers) {
        for (IEventRecv* receiver : entry.second) {
            receiver->UnlinkManager(this);
        }
    }
    for (const EventOperation& operation : m_operations) {
        if (operation.receiver != nullptr) {
            operation.receiver->UnlinkManager(this);
        }
    }
}

void EventManager::AddReceiver(int32_t eventId, IEventRecv* receiver) {
    if (receiver == nullptr) {
        return;
    }
    receiver->LinkManager(this);
    m_operations.push_back({OP_ADD, eventId, receiver});
}

void EventManager::RemoveReceiver(int32_t eventId, IEventRecv* receiver) {
    if (receiver == nullptr) {
        return;
    }
    receiver->LinkManager(this);
    m_operations.push_back({OP_REMOVE, eventId, receiver});
    ++m_queuedRemovals;
}

bool EventManager::IsRemovalQueued(int32_t eventId, const IEventRecv* receiver) const {
    for (const EventOperation& operation : m_operations) {
        if (operation.operation == OP_REMOVE && operation.eventId == eventId && operation.receiver == receiver) {
            return true;
        }
    }
    return false;
}

void EventManager::Deliver(const EventRecord& event) {
    const auto entry = m_receivers.find(static_cast<uint32_t>(event.id));
    if (entry == m_receivers.end()) {
        return;
    }
    const std::set<IEventRecv*>& receivers = entry->second;
    auto it = receivers.begin();
    while (it != receivers.end()) {
        IEventRecv* receiver = *it;
        const uint32_t erasures = m_setErasures;
        if (m_queuedRemovals == 0 || !IsRemovalQueued(event.id, receiver)) {
            receiver->OnEvent(&event, this);
        }
        // Additions only reach the queue during a delivery; the set changes only when a receiver is
        // destroyed, and then the walk resumes behind the receiver just called.
        it = erasures == m_setErasures ? std::next(it) : receivers.upper_bound(receiver);
    }
}

void EventManager::SendEvent(const EventRecord& event) {
    Deliver(event);
}

void EventManager::PostEvent(const EventRecord& event) {
    const uint32_t size = event.GetSize();
    if (size < sizeof(EventRecord) || size > EventRecord::kEventSlotSize) {
        return;
    }
    EventHolder& holder = m_postedEvents.emplace_back();
    std::memcpy(holder.bytes, &event, size);
}

void EventManager::ApplyOperation(EventOperation& operation) {
    const int32_t eventId = operation.eventId;
    IEventRecv* receiver = operation.receiver;
    if (operation.operation == OP_ADD) {
        std::set<IEventRecv*>& receivers = m_receivers[static_cast<uint32_t>(eventId)];
        const bool isFirst = receivers.empty();
        receivers.insert(receiver);
        OnReceiverAdded(eventId, isFirst);
    } else if (operation.operation == OP_REMOVE) {
        --m_queuedRemovals;
        operation.operation = OP_DONE;
        const auto entry = m_receivers.find(static_cast<uint32_t>(eventId));
        if (entry == m_receivers.end()) {
            return;
        }
        m_setErasures += static_cast<uint32_t>(entry->second.erase(receiver));
        OnReceiverRemoved(eventId, entry->second.empty());
    }
}

void EventManager::Update() {
    // The end is read again after each entry; hooks act on the manager above, but an operation
    // queued here meanwhile is applied in this pass too.
    for (size_t i = 0; i < m_operations.size(); ++i) {
        EventOperation operation = m_operations[i];
        if (operation.operation == OP_REMOVE) {
            m_operations[i].operation = OP_DONE;
        }
        ApplyOperation(operation);
    }
    m_operations.clear();
    m_queuedRemovals = 0;

    // Events posted by receivers during this delivery lie behind the first count and are dropped.
    const size_t count = m_postedEvents.size();
    for (size_t i = 0; i < count && i < m_postedEvents.size(); ++i) {
        // A copy: a receiver that posts here may move the slots.
        const EventHolder holder = m_postedEvents[i];
        Deliver(*reinterpret_cast<const EventRecord*>(holder.bytes));
    }
    m_postedEvents.clear();
}

void EventManager::ApplyQueuedRemovals() {
    for (size_t i = 0; i < m_operations.size(); ++i) {
        if (m_operations[i].operation != OP_REMOVE) {
            continue;
        }
        EventOperation operation = m_operations[i];
        m_operations[i].operation = OP_DONE;
        ApplyOperation(operation);
    }
}

void EventManager::ClearPostedEvents() {
    m_postedEvents.clear();
}

void EventManager::Clear() {
    UnlinkAllReceivers();
    m_receivers.clear();
    m_postedEvents.clear();
    m_operations.clear();
    m_queuedRemovals = 0;
}

bool EventManager::HasReceiver(int32_t eventId, const IEventRecv* receiver) const {
    const auto entry = m_receivers.find(static_cast<uint32_t>(eventId));
    return entry != m_receivers.end() && entry->second.count(const_cast<IEventRecv*>(receiver)) != 0;
}

void EventManager::ForgetReceiver(IEventRecv* receiver) {
    for (EventOperation& operation : m_operations) {
        if (operation.receiver != receiver) {
            continue;
        }
        if (operation.operation == OP_REMOVE) {
            --m_queuedRemovals;
        }
        operation.operation = OP_DONE;
        operation.receiver = nullptr;
    }
    for (auto& entry : m_receivers) {
        if (entry.second.erase(receiver) == 0) {
            continue;
        }
        ++m_setErasures;
        if (entry.second.empty()) {
            // The hook acts on the manager above, never on this table.
            OnReceiverRemoved(static_cast<int32_t>(entry.first), true);
        }
    }
}
