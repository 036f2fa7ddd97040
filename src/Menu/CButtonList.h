#pragma once

#include "HUD/CButton.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSlider;

// A control showing a column of child controls in its rectangle, scrolled by a scroll bar. The children are
// owned; the scroll bar is not, and one bar may serve several lists: each list sets it up when it is shown. The
// content rectangle starts as the list's rectangle and only grows (also across RemoveAllButtons); the bar's
// range is the content's height beyond the list's.
class CButtonList : public CButton {
public:
    explicit CButtonList(const Rect& rect);
    ~CButtonList() override;

    // Nothing unless enabled: the scroll bar (when set and enabled) at full opacity, then every enabled child.
    void Paint(int32_t alpha) override;
    // Nothing unless enabled: takes the bar's value as the scroll offset, shifts every enabled child up by it
    // and updates it (sliding onto a child only without an enabled bar).
    void Update() override;
    // The children follow (listed for touches ahead of the list); enabling sets the bar up for this list,
    // disabling leaves the bar alone.
    void SetEnabled(bool enabled) override;

    // Nothing without a bar or while the list is hidden. Else the bar is shown only while the content is
    // taller than the list; its range and value follow.
    void UpdateScrollBar();
    void SetScrollBar(CSlider* slider);
    // Takes the control: the content grows over its touch rectangle and the list's rectangle clips it; a hidden
    // list hides it.
    void AddButton(CButton* control);
    // Deletes every child; the content bounds, scroll offset and bar stay.
    void RemoveAllButtons();
    // Moves every child, shown or not, to the display offset; the list's own rectangle stays.
    void SetOffsetX(int32_t x);
    void SetOffsetY(int32_t y);

    CSlider* GetScrollBar() const { return m_scrollBar; }
    size_t GetChildCount() const { return m_children.size(); }
    CButton* GetChild(size_t index) const { return m_children[index].get(); }
    int32_t GetScrollOffset() const { return m_scrollOffset; }
    const Rect& GetContentRect() const { return m_content; }

protected:
    bool HasEnabledScrollBar() const;
    // The log lists measure their content when they first draw.
    void SetContentBottom(int16_t bottom) { m_content.y1 = bottom; }
    void SetScrollOffset(int32_t offset) { m_scrollOffset = static_cast<int16_t>(offset); }

private:
    CSlider* m_scrollBar = nullptr;
    std::vector<std::unique_ptr<CButton>> m_children;
    int16_t m_scrollOffset = 0;
    Rect m_content;
};
