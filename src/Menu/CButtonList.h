#pragma once

#include "HUD/CButton.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSlider;

// A control showing a list of child controls in its rectangle, scrolled by a scroll bar. The children are
// owned; the scroll bar is not. The content rectangle starts as the list's rectangle and grows with every
// child added; the bar's range is the content's height beyond the list's.
class CControlList : public CButton {
public:
    explicit CControlList(const Rect& rect);
    ~CControlList() override;

    // Nothing unless enabled: the scroll bar (when set and enabled) at full opacity, then every enabled child.
    void Paint(int32_t alpha) override;
    // Nothing unless enabled: takes the bar's value as the scroll offset, shifts every enabled child up by it
    // and updates it (sliding onto a child only without an enabled bar).
    void Update() override;
    // The children follow; enabling refreshes the bar.
    void SetEnabled(bool enabled) override;

    // The bar is shown only while the content is taller than the list; its range and value follow.
    void Refresh();
    void SetScrollBar(CSlider* slider);
    // Takes the control: the content grows over its touch rectangle and the list's rectangle clips it.
    void AddChild(CButton* control);

    CSlider* GetScrollBar() const { return m_scrollBar; }
    size_t GetChildCount() const { return m_children.size(); }
    CButton* GetChild(size_t index) const { return m_children[index].get(); }
    int32_t GetScrollOffset() const { return m_scrollOffset; }
    const Rect& GetContentRect() const { return m_content; }

private:
    bool HasEnabledScrollBar() const;

    CSlider* m_scrollBar = nullptr;
    std::vector<std::unique_ptr<CButton>> m_children;
    int16_t m_scrollOffset = 0;
    Rect m_content;
};
