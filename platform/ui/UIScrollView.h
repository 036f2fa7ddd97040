#pragma once

#include "platform/app/UIView.h"

#include <string>

namespace platform::ui {

class UIScrollView;

// Hears a scroll view move its contents.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) {}
};

// A view whose subviews lie on a content area of contentSize that the user drags under the frame.
// The content offset is the content point shown at the frame's top-left corner; it stays between 0
// and contentSize - frame size. Main thread only; the delegate is not owned.
class UIScrollView : public app::UIView {
public:
    app::CGSize contentSize() const { return m_contentSize; }
    // A new size clamps the offset into it.
    void setContentSize(const app::CGSize& size);
    app::CGPoint contentOffset() const { return m_contentOffset; }
    // Clamped to the scrollable range; the delegate hears a change.
    void setContentOffset(app::CGPoint offset);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    // True between the start and the end of a user's drag.
    bool isDragging() const { return m_dragging; }
    UIScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(UIScrollViewDelegate* delegate) { m_delegate = delegate; }

    // A finger drags the contents by the distance (content moves opposite to the offset). Nothing moves
    // while scrolling is off; the drag still begins and ends. False when scrolling is off.
    bool drag(app::CGPoint distance);
    // The drag state on its own, for subclasses that route the touches of a drag differently.
    void beginDragging() { m_dragging = true; }
    void endDragging() { m_dragging = false; }

    void initWithFrame(const app::CGRect& frame) override;
    app::CGPoint boundsOrigin() const override { return m_contentOffset; }
    const char* className() const override { return "UIScrollView"; }
    std::string describeContents() const override;

private:
    app::CGPoint Clamped(app::CGPoint offset) const;

    app::CGSize m_contentSize;
    app::CGPoint m_contentOffset;
    bool m_scrollEnabled = true;
    bool m_dragging = false;
    UIScrollViewDelegate* m_delegate = nullptr;
};

} // namespace platform::ui
