#pragma once

#include "HUD/CButton.h"

// What both sweep selectors share: a selection in a list, swept sideways. A sweep past the item width changes
// the item and ends the press; a released sweep slides back below the switch threshold and carries on to the
// next item at or above it. Subclasses keep the list and tell their owners of changes in Step.
class CSweepControl : public CButton {
public:
    int32_t GetSweepOffset() const { return m_offset; }
    int32_t GetThreshold() const { return m_threshold; }
    // How far a released sweep must have gone to carry on to the next item.
    void SetThreshold(int32_t threshold) { m_threshold = threshold; }

    // Also forgets the sweep.
    void Reset() override;

protected:
    CSweepControl(int32_t x, int32_t y, int32_t soundKind);

    // The list's size.
    virtual int32_t ItemCount() const = 0;
    // The selection moved by one (-1 the previous item, 1 the next, wrapping) after a sweep.
    virtual void Step(int32_t direction) = 0;

    bool HasSelection() const { return m_index >= 0 && m_index < ItemCount(); }
    // The selection, or -1; a selection outside the list is dropped.
    int32_t CheckedIndex();
    // The index moved by the step, wrapping inside the list (which holds items).
    int32_t Wrapped(int32_t index) const;
    // A press that has not swept yet.
    void PressForSweep(Point point, const void* touch);
    // While held: the offset follows the drag; past the width the item changes and the press ends.
    void FollowHeldSweep(int32_t width);
    // While released: one frame of the slide at speed pixels per millisecond (truncated after the step).
    void ReturnReleasedSweep(int32_t width, float speed);

    int32_t m_index = -1;
    int32_t m_offset = 0;
    int32_t m_threshold = 0;
    uint8_t m_swept = 0;
};
