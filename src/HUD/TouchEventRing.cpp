#include "HUD/TouchEventRing.h"

#include "HUD/CRootTouchZone.h"

#include <atomic>

namespace {

TouchEventRecord s_records[kTouchRingSize];
// Written by the main thread only; published with release after the record is complete.
std::atomic<int> s_writeIndex{kTouchRingSize - 1};
// Written by the game thread only; published with release once the record has been handed out.
std::atomic<int> s_readIndex{0};
// Game thread only: counts the flushes, so that a drain notices one made by the records it hands out (a
// control that changes the screen stack) and hands out nothing that was queued before it.
uint32_t s_flushCount = 0;

} // namespace

void PushTouchEvent(int32_t kind, int32_t x, int32_t y, const void* touch) {
    const int next = (s_writeIndex.load(std::memory_order_relaxed) + 1) % kTouchRingSize;
    // A full ring keeps its unread records: overwriting one could change it while the game thread
    // reads it. The newest touch is dropped instead.
    if ((next + 1) % kTouchRingSize == s_readIndex.load(std::memory_order_acquire)) {
        return;
    }
    s_records[next] = TouchEventRecord{kind, x, y, touch};
    s_writeIndex.store(next, std::memory_order_release);
}

void DispatchTouchEvents(CRootTouchZone& root) {
    root.OnFrame();
    const int end = (s_writeIndex.load(std::memory_order_acquire) + 1) % kTouchRingSize;
    int read = s_readIndex.load(std::memory_order_relaxed);
    const uint32_t flushes = s_flushCount;
    while (read != end) {
        const TouchEventRecord& record = s_records[read];
        const CTouchZone::Point point{static_cast<int16_t>(record.x), static_cast<int16_t>(record.y)};
        switch (record.kind) {
        case 0:
            root.OnTouchBegan(point, record.touch);
            break;
        case 1:
            root.OnTouchMoved(point, record.touch);
            break;
        case 2:
            root.OnTouchEnded(point, record.touch);
            break;
        default:
            break;
        }
        if (s_flushCount != flushes) {
            return; // the flush has moved the read index past everything queued
        }
        read = (read + 1) % kTouchRingSize;
        s_readIndex.store(read, std::memory_order_release);
    }
}

void FlushTouchEvents() {
    ++s_flushCount;
    s_readIndex.store((s_writeIndex.load(std::memory_order_acquire) + 1) % kTouchRingSize, std::memory_order_release);
}
