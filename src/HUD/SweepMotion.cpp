/*
 * Computes sweep offsets and item changes as pure functions of their arguments; the caller keeps
 * the offset and the index between frames.
 */
#include "HUD/SweepMotion.h"

#include <algorithm>

int32_t WholeSweepDirection(int32_t offset, int32_t width) {
    if (offset > width) {
        return -1;
    }
    return offset < -width ? 1 : 0;
}

SSweepStep ReturnSweep(int32_t offset, int32_t threshold, int32_t width, float speed, int32_t frameMs) {
    if (offset == 0) {
        return {};
    }
    const float step = speed * static_cast<float>(frameMs);
    const auto moved = [offset](float by) { return static_cast<int32_t>(static_cast<float>(offset) + by); };
    // With threshold 20, width 40 and a step of 8, offset 30 goes to 38 and then, as 46 passes 40,
    // to {0, -1}; offset 10 goes to 2 and then stops at 0.
    if (offset >= threshold) {
        const int32_t next = moved(step);
        return next > width ? SSweepStep{0, -1} : SSweepStep{next, 0};
    }
    if (offset >= 1) {
        return {std::max(0, moved(-step)), 0};
    }
    if (offset <= -threshold) {
        const int32_t next = moved(-step);
        return next < -width ? SSweepStep{0, 1} : SSweepStep{next, 0};
    }
    return {std::min(0, moved(step)), 0};
}

int32_t WrapSweepIndex(int32_t index, int32_t count) {
    // The added count lifts a negative remainder: index -1 of 5 becomes 4.
    return ((index % count) + count) % count;
}
