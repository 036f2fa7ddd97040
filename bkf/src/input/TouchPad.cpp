/*
 * Follows several touches at once, each in a slot with its start position and a ring of recent
 * positions. m_order lists slot numbers, the active ones first, so starting or ending a touch
 * moves no slot data. A touch must begin before its moves and its end are accepted.
 */
#include "bkf/input/TouchPad.h"

#include "bkf/CoreEvent.h"

namespace bkf {

TouchPad::TouchPad() {
    for (int i = 0; i < kMaxTouches; ++i) {
        m_order[i] = i;
    }
}

// Returns a place in m_order, not a slot number; -1 means the touch is not active.
int TouchPad::FindActive(int32_t touchId) const {
    for (int n = 0; n < m_activeCount; ++n) {
        if (m_slots[m_order[n]].touchId == touchId) {
            return n;
        }
    }
    return -1;
}

void TouchPad::AppendHistory(Slot& slot, Position position) {
    if (slot.historyLength == kHistorySize) {
        // The oldest position gives way.
        slot.history[slot.historyStart] = position;
        slot.historyStart = (slot.historyStart + 1) % kHistorySize;
        return;
    }
    slot.history[(slot.historyStart + slot.historyLength) % kHistorySize] = position;
    ++slot.historyLength;
}

bool TouchPad::OnEvent(int type, int32_t touchId, int16_t x, int16_t y) {
    const Position position{x, y};
    if (type == CoreEvent::IET_TOUCHPAD_BEGAN) {
        if (m_activeCount == kMaxTouches) {
            return false;
        }
        // The entry just past the active ones names a free slot. The start position is kept apart,
        // so the history begins empty.
        Slot& slot = m_slots[m_order[m_activeCount]];
        slot.touchId = touchId;
        slot.start = position;
        slot.historyStart = 0;
        slot.historyLength = 0;
        ++m_activeCount;
        return true;
    }
    if (type != CoreEvent::IET_TOUCHPAD_MOVED && type != CoreEvent::IET_TOUCHPAD_ENDED) {
        return false;
    }
    const int active = FindActive(touchId);
    if (active < 0) {
        return false;
    }
    Slot& slot = m_slots[m_order[active]];
    AppendHistory(slot, position);
    if (type == CoreEvent::IET_TOUCHPAD_ENDED) {
        // The released slot's entry changes place with the last active one.
        const int last = m_activeCount - 1;
        const int released = m_order[active];
        m_order[active] = m_order[last];
        m_order[last] = released;
        slot.touchId = kFreeId;
        --m_activeCount;
    }
    return true;
}

} // namespace bkf
