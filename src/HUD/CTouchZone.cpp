#include "HUD/CTouchZone.h"

#include "Device/ScreenSize.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "HUD/CTouchListenerList.h"
#include "Screens/CStateStack.h"
#include "Screens/gxGameState.h"

#include <algorithm>
#include <optional>

namespace {

CStateStack* TouchStateStack() {
    CGame* game = GetGameIfCreated();
    return game != nullptr ? &game->GetStateStack() : nullptr;
}

gxGameState* TouchTopState() {
    const CStateStack* stack = TouchStateStack();
    return stack != nullptr ? stack->GetTop() : nullptr;
}

int16_t ToTouchCoordinate(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

void PostTouchPress(CTouchZone::Point point, const void* touch, bool pressed, bool cancelled) {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        EvTouchScreenPress event;
        event.x = point.x;
        event.y = point.y;
        event.touch = reinterpret_cast<uintptr_t>(touch);
        event.pressed = pressed ? 1 : 0;
        event.cancelled = cancelled ? 1 : 0;
        events->PostEvent(event);
    }
}

void PostTouchMove(CTouchZone::Point point, const void* touch) {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        EvTouchScreenMove event;
        event.x = point.x;
        event.y = point.y;
        event.touch = reinterpret_cast<uintptr_t>(touch);
        events->PostEvent(event);
    }
}

// One touch handed to the controls of the top screen. The walk goes over a copy of the screen's list taken at
// its start and hands the touch to an entry only while that entry is still listed, so a control may unregister
// or destroy itself or others meanwhile. A change of the screen stack ends the walk: the touch belonged to the
// screen that was on top (and whose list may be gone). Walks do not nest: a zone that leaves the base routing
// in place and is registered itself routes nothing while a walk runs.
class TouchListenerWalk {
public:
    TouchListenerWalk() : m_stack(TouchStateStack()), m_state(m_stack != nullptr ? m_stack->GetTop() : nullptr) {
        s_walking = true;
        if (m_state != nullptr) {
            m_changeCount = m_stack->GetChangeCount();
            // The copy reuses its storage from walk to walk.
            s_entries = m_state->GetTouchListeners().GetEntries();
        }
    }
    ~TouchListenerWalk() {
        s_walking = false;
        s_entries.clear();
    }
    TouchListenerWalk(const TouchListenerWalk&) = delete;
    TouchListenerWalk& operator=(const TouchListenerWalk&) = delete;

    static bool IsWalking() { return s_walking; }
    const std::vector<CTouchListenerList::SEntry>& GetEntries() const { return s_entries; }
    bool IsStackChanged() const { return m_state == nullptr || m_stack->GetChangeCount() != m_changeCount; }
    bool IsListed(const CTouchListenerList::SEntry& entry) const {
        return !IsStackChanged() && m_state->GetTouchListeners().Contains(entry);
    }

    template <class Delivery> void DeliverToAll(Delivery deliver) const {
        for (const CTouchListenerList::SEntry& entry : s_entries) {
            if (IsStackChanged()) {
                return;
            }
            if (IsListed(entry)) {
                deliver(*entry.control);
            }
        }
    }

private:
    static inline bool s_walking = false;
    static inline std::vector<CTouchListenerList::SEntry> s_entries;

    CStateStack* m_stack;
    gxGameState* m_state;
    uint32_t m_changeCount = 0;
};

} // namespace

CTouchZone::CTouchZone(int32_t priority)
    : m_priority(priority), m_clipRect{0, 0, ToTouchCoordinate(ScreenWidth), ToTouchCoordinate(ScreenHeight)} {}

CTouchZone::~CTouchZone() {
    // Removing takes the list out of m_lists: walk a copy.
    const std::vector<CTouchListenerList*> lists = m_lists;
    for (CTouchListenerList* list : lists) {
        list->Remove(this);
    }
}

bool CTouchZone::ContainsPoint(Point point) const {
    return m_touchRect.x0 <= point.x && point.x <= m_touchRect.x1 && m_touchRect.y0 <= point.y &&
           point.y <= m_touchRect.y1;
}

bool CTouchZone::HitTest(Point point) const {
    int16_t left = std::max(m_touchRect.x0, m_clipRect.x0);
    const int16_t right = std::min(m_touchRect.x1, m_clipRect.x1);
    left = std::min(left, right);
    int16_t top = std::max(m_touchRect.y0, m_clipRect.y0);
    const int16_t bottom = std::min(m_touchRect.y1, m_clipRect.y1);
    top = std::min(top, bottom);
    return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
}

void CTouchZone::OnTouchBegan(Point point, const void* touch) {
    if (TouchListenerWalk::IsWalking() || !ContainsPoint(point)) {
        return;
    }
    PostTouchPress(point, touch, true, false);
    const TouchListenerWalk walk;
    std::optional<CTouchListenerList::SEntry> best;
    for (const CTouchListenerList::SEntry& entry : walk.GetEntries()) {
        if (walk.IsStackChanged()) {
            return;
        }
        if (!walk.IsListed(entry)) {
            continue;
        }
        // An exclusive control reached before may have removed the best one so far.
        if (best && !walk.IsListed(*best)) {
            best.reset();
        }
        CTouchZone& control = *entry.control;
        if (!control.HitTest(point) || !control.IsActive()) {
            continue;
        }
        const bool exclusive = control.IsExclusive();
        if (best && best->control->GetPriority() >= control.GetPriority() && !exclusive) {
            continue;
        }
        if (exclusive) {
            control.OnTouchBegan(point, touch);
            continue;
        }
        best = entry;
    }
    if (best && walk.IsListed(*best)) {
        best->control->OnTouchBegan(point, touch);
    }
}

void CTouchZone::OnTouchMoved(Point point, const void* touch) {
    if (TouchListenerWalk::IsWalking()) {
        return;
    }
    PostTouchMove(point, touch);
    const TouchListenerWalk walk;
    walk.DeliverToAll([point, touch](CTouchZone& control) { control.OnTouchMoved(point, touch); });
}

void CTouchZone::OnTouchEnded(Point point, const void* touch) {
    if (TouchListenerWalk::IsWalking()) {
        return;
    }
    PostTouchPress(point, touch, false, false);
    const TouchListenerWalk walk;
    walk.DeliverToAll([point, touch](CTouchZone& control) { control.OnTouchEnded(point, touch); });
}

void CTouchZone::OnTouchCancelled(Point point, const void* touch) {
    if (TouchListenerWalk::IsWalking()) {
        return;
    }
    PostTouchPress(point, touch, false, true);
    const TouchListenerWalk walk;
    walk.DeliverToAll([point, touch](CTouchZone& control) { control.OnTouchCancelled(point, touch); });
}

void RegisterTouchListener(CTouchZone* /*zone*/, CTouchZone* control) {
    if (gxGameState* top = TouchTopState(); top != nullptr && control != nullptr) {
        top->GetTouchListeners().Add(control);
    }
}

void UnregisterTouchListener(CTouchZone* /*zone*/, CTouchZone* control) {
    if (gxGameState* top = TouchTopState(); top != nullptr && control != nullptr) {
        top->GetTouchListeners().Remove(control);
    }
}
