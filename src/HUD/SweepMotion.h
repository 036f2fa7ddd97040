#pragma once

#include <cstdint>

// The motion both sweep selectors share: a sweep past the item width changes the item, a released sweep slides
// back below the switch threshold and carries on to the next item at or above it.
struct SSweepStep {
    int32_t offset = 0;
    // -1 to the previous item, 1 to the next, 0 no change.
    int32_t direction = 0;
};

// A held sweep at the offset: past +width the previous item, past -width the next one.
int32_t WholeSweepDirection(int32_t offset, int32_t width);
// One frame of a released sweep moving at speed pixels per millisecond (truncated after the step). Past the
// width it ends at offset 0 with the direction of the item it brought in.
SSweepStep ReturnSweep(int32_t offset, int32_t threshold, int32_t width, float speed, int32_t frameMs);
// The index moved by the step, wrapping inside count items (count > 0).
int32_t WrapSweepIndex(int32_t index, int32_t count);
