#include "AI/CAwarenessComponent.h"

#include "AI/CAIController.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/IPlayerHost.h"

#include <algorithm>

CGameObject* CAwarenessComponent::TTargetEntry::Get() const {
    CGameObject* found = object.Get();
    return found == key ? found : nullptr;
}

CAwarenessComponent::TTargetEntry* CAwarenessComponent::FindTargetEntry(const CGameObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    for (TTargetEntry& entry : m_entries) {
        if (entry.key == object && (entry.flags & ENTRY_VALID) != 0 && entry.Get() != nullptr) {
            return &entry;
        }
    }
    return nullptr;
}

CAwarenessComponent::TTargetEntry* CAwarenessComponent::AddTargetEntry(CGameObject* object, uint32_t flags) {
    if (object == nullptr || object->GetHandle().IsNone()) {
        return nullptr;
    }
    if (TTargetEntry* entry = FindTargetEntry(object)) {
        entry->flags |= flags | ENTRY_VALID;
        return entry;
    }
    // Entries of objects that are gone make room first.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [object](const TTargetEntry& entry) {
                                       return entry.key == object || entry.Get() == nullptr;
                                   }),
                    m_entries.end());
    m_entries.push_back(TTargetEntry{object, object->GetHandle(), flags | ENTRY_VALID, 0.0f, 0.0f});
    return &m_entries.back();
}

void CAwarenessComponent::BecomeAware(CGameObject* target) {
    if (AddTargetEntry(target, ENTRY_AWARE) != nullptr) {
        SetTarget(target);
    }
}

void CAwarenessComponent::SetTarget(CGameObject* target) {
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle{};
}

bool CAwarenessComponent::IsTargetVisible() {
    const TTargetEntry* entry = FindTargetEntry(GetTarget());
    return entry != nullptr && (entry->flags & ENTRY_VISIBLE) != 0;
}

bool CAwarenessComponent::HasLockedTarget() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const TTargetEntry& entry) {
        return (entry.flags & (ENTRY_VALID | ENTRY_LOCKED)) == (ENTRY_VALID | ENTRY_LOCKED) && entry.Get() != nullptr;
    });
}

float CAwarenessComponent::GetInterestSum() const {
    float sum = 0.0f;
    for (const TTargetEntry& entry : m_entries) {
        if ((entry.flags & ENTRY_VALID) != 0 && entry.Get() != nullptr) {
            sum += entry.interest;
        }
    }
    return sum;
}

void CAwarenessComponent::PushTarget(CGameObject* object) {
    TTargetEntry* entry = FindTargetEntry(object);
    if (entry == nullptr) {
        return;
    }
    entry->interest += 0.1f;
    entry->flags |= ENTRY_HIT;
    STargetMessage message{0, object};
    Notify(m_targetListeners, kTargetMessage, &message);
}

void CAwarenessComponent::LockTarget(CGameObject* object, bool lock) {
    TTargetEntry* entry = AddTargetEntry(object, 0);
    if (entry == nullptr) {
        return;
    }
    if (lock) {
        entry->flags |= ENTRY_LOCKED;
    } else {
        entry->flags &= ~ENTRY_LOCKED;
    }
    STargetMessage message{1, object};
    Notify(m_targetListeners, kTargetMessage, &message);
}

bool CAwarenessComponent::IsIgnored(const CGameObject* object) const {
    return object != nullptr && std::any_of(m_ignored.begin(), m_ignored.end(), [object](const ObjectHandle& handle) {
               return handle.Get() == object;
           });
}

void CAwarenessComponent::AddIgnored(CGameObject* object) {
    if (object != nullptr && !IsIgnored(object)) {
        m_ignored.push_back(object->GetHandle());
    }
}

void CAwarenessComponent::IgnoreTarget(CGameObject* object, bool ignore) {
    if (object == nullptr) {
        return;
    }
    if (!ignore) {
        auto found = std::find_if(m_ignored.begin(), m_ignored.end(),
                                  [object](const ObjectHandle& handle) { return handle.Get() == object; });
        if (found != m_ignored.end()) {
            *found = m_ignored.back();
            m_ignored.pop_back();
        }
        return;
    }
    // The settings that have the enemies leave the player alone keep the player off the list too.
    const CLevel* level = GetLevel();
    const bool ignoredPlayer = level != nullptr && object == level->GetPlayer() && PlayerIgnoredByEnemies();
    if (ignoredPlayer || IsIgnored(object) || m_ignored.size() >= kMaxIgnored) {
        return;
    }
    m_ignored.push_back(object->GetHandle());
    if (FindTargetEntry(object) != nullptr && m_target.Get() == object) {
        m_target = ObjectHandle{};
        STargetMessage message{2, object};
        Notify(m_targetListeners, kTargetMessage, &message);
    }
}

void CAwarenessComponent::SetAlertState(bool alerted, bool propagate, CGameObject* target) {
    m_alerted = alerted;
    if (propagate) {
        if (CAIController* ai = GetAIController()) {
            ai->AlertAllies(m_owner, target);
        }
    }
    int state = alerted ? 1 : 0;
    Notify(m_alertListeners, kAlertMessage, &state);
}

void CAwarenessComponent::Notify(const CListenerSet& listeners, int message, void* parameter) {
    // A listener may leave the set while it is told; the count is read again at each step.
    for (int i = 0; i < listeners.GetCount(); ++i) {
        if (IComponent* listener = listeners.Get(i)) {
            listener->OnMessage(message, parameter);
        }
    }
}
