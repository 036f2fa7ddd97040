#pragma once

#include <cstdint>

namespace bkf {

// Up to ten simultaneous touches. The first activeCount entries of the order list name the active
// slots; each slot keeps its touch's start position and its last 60 positions.
class TouchPad {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kHistorySize = 60;
    static constexpr int32_t kFreeId = -1;

    struct Position {
        int16_t x = 0;
        int16_t y = 0;
    };

    struct Slot {
        int32_t touchId = kFreeId;
        Position start;
        int historyStart = 0;  // index of the oldest position
        int historyLength = 0; // positions kept, at most kHistorySize
        Position history[kHistorySize];

        // The n-th position kept, the oldest first.
        Position GetHistory(int n) const { return history[(historyStart + n) % kHistorySize]; }
    };

    TouchPad();

    // A began (214), moved (215) or ended (216) event; true when the touch pad took it. A began
    // event is refused while ten touches are active, a moved or ended one when no active slot
    // holds its touch id.
    bool OnEvent(int type, int32_t touchId, int16_t x, int16_t y);

    int GetActiveCount() const { return m_activeCount; }
    // The slot of the n-th active touch (n below the active count).
    const Slot& GetActiveSlot(int n) const { return m_slots[m_order[n]]; }
    const Slot& GetSlot(int slot) const { return m_slots[slot]; }
    int GetOrder(int n) const { return m_order[n]; }
    // The position of the active entry holding the touch id; -1 when none does.
    int FindActive(int32_t touchId) const;

private:
    static void AppendHistory(Slot& slot, Position position);

    int m_activeCount = 0;
    int m_order[kMaxTouches];
    Slot m_slots[kMaxTouches];
};

} // namespace bkf
