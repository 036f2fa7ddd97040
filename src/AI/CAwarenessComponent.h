#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>
#include <vector>

// The behaviour of component type id 31: what an AI knows of its possible targets. So far it keeps its
// target entries (one per object, held by handle), its current target, the ignore list, the alert state
// and its two listener sets, with the operations the AI director, AI groups and actors call; sight,
// hearing and target selection come with the soldier AI.
class CAwarenessComponent : public IComponent {
public:
    // Bits of an entry's flags word.
    enum EEntryFlag : uint32_t {
        ENTRY_VALID = 0x1,
        ENTRY_VISIBLE = 0x2,
        ENTRY_AWARE = 0x8,
        ENTRY_HIT = 0x80,
        ENTRY_LOCKED = 0x200,
    };
    // Message to the first listener set when the alert state changes.
    static constexpr int kAlertMessage = 20;
    // Message to the second listener set when a target is pushed or locked; its block is STargetMessage.
    static constexpr int kTargetMessage = 21;
    // The most objects ignored at once.
    static constexpr size_t kMaxIgnored = 3;
    struct STargetMessage {
        int32_t kind; // 0: pushed, 1: locked, 2: ignored
        CGameObject* object;
    };

    struct TTargetEntry {
        CGameObject* key = nullptr; // compared only
        ObjectHandle object;
        uint32_t flags = 0;
        float interest = 0.0f;
        float hitScore = 0.0f;

        // The entry's object while it exists, else null.
        CGameObject* Get() const;
    };

    explicit CAwarenessComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_AWARENESS; }

    // The valid entry of a living object, or null.
    TTargetEntry* FindTargetEntry(const CGameObject* object);
    // A new valid entry with the flags (the existing one when the object has one); null for no object.
    TTargetEntry* AddTargetEntry(CGameObject* object, uint32_t flags);
    // Makes an entry of the target known (aware) and the target current.
    void BecomeAware(CGameObject* target);

    // The current target while it exists, else null.
    CGameObject* GetTarget() const { return m_target.Get(); }
    void SetTarget(CGameObject* target);
    // The current target's entry has the visible bit.
    bool IsTargetVisible();
    bool HasLockedTarget() const;
    float GetInterestSum() const;

    // +0.1 interest and the hit bit on the object's entry, then message 21 {0, object} to the second
    // listener set; nothing without a valid entry.
    void PushTarget(CGameObject* object);
    // Finds or makes the object's entry, sets (or clears) its lock bit and tells the second listener set.
    void LockTarget(CGameObject* object, bool lock);
    // The object is in the ignore list.
    bool IsIgnored(const CGameObject* object) const;
    void AddIgnored(CGameObject* object);
    // Ignoring: the object joins the ignore list (at most kMaxIgnored, none twice) and stops being the current
    // target (the second listener set hears message 21). Not ignoring: it leaves the list.
    void IgnoreTarget(CGameObject* object, bool ignore);

    // Switches the alert state; with propagate the AI director alerts the allies of the target. The first
    // listener set hears message 20.
    void SetAlertState(bool alerted, bool propagate, CGameObject* target);
    bool IsAlerted() const { return m_alerted; }

    CListenerSet& GetAlertListeners() { return m_alertListeners; }
    CListenerSet& GetTargetListeners() { return m_targetListeners; }
    const std::vector<TTargetEntry>& GetEntries() const { return m_entries; }

private:
    static void Notify(const CListenerSet& listeners, int message, void* parameter);

    std::vector<TTargetEntry> m_entries;
    std::vector<ObjectHandle> m_ignored;
    ObjectHandle m_target;
    bool m_alerted = false;
    CListenerSet m_alertListeners;
    CListenerSet m_targetListeners;
};
