/*
 * Keeps the content offset inside the scrollable range. New offsets, content sizes, frames and
 * drags all end in setContentOffset(), which clamps, stores and then tells the delegate.
 */
#include "platform/ui/UIScrollView.h"

#include "platform/ui/ViewTreeDump.h"

#include <algorithm>

namespace platform::ui {

app::CGPoint UIScrollView::Clamped(app::CGPoint offset) const {
    const app::CGRect frame = this->frame();
    // Content 1000 high in a frame of 480 scrolls up to 520. Content smaller than the frame gives
    // 0, which also keeps the upper bound of std::clamp from falling below the lower.
    const float maxX = std::max(0.0f, m_contentSize.width - frame.width);
    const float maxY = std::max(0.0f, m_contentSize.height - frame.height);
    return {std::clamp(offset.x, 0.0f, maxX), std::clamp(offset.y, 0.0f, maxY)};
}

void UIScrollView::setContentSize(const app::CGSize& size) {
    m_contentSize = size;
    setContentOffset(m_contentOffset);
}

void UIScrollView::setContentOffset(app::CGPoint offset) {
    const app::CGPoint clamped = Clamped(offset);
    // An unchanged offset is not reported, so a delegate may set the same offset again without
    // recursing.
    if (clamped.x == m_contentOffset.x && clamped.y == m_contentOffset.y) {
        return;
    }
    m_contentOffset = clamped;
    if (m_delegate != nullptr) {
        m_delegate->scrollViewDidScroll(*this);
    }
}

void UIScrollView::initWithFrame(const app::CGRect& frame) {
    app::UIView::initWithFrame(frame);
    setContentOffset(m_contentOffset);
}

bool UIScrollView::drag(app::CGPoint distance) {
    beginDragging();
    if (m_scrollEnabled) {
        // A finger moving up by 30 (y = -30) raises the offset by 30.
        setContentOffset({m_contentOffset.x - distance.x, m_contentOffset.y - distance.y});
    }
    endDragging();
    return m_scrollEnabled;
}

std::string UIScrollView::describeContents() const {
    std::string text = "content=" + FormatNumber(m_contentSize.width) + "x" + FormatNumber(m_contentSize.height);
    if (m_contentOffset.x != 0.0f || m_contentOffset.y != 0.0f) {
        text += " offset=(" + FormatNumber(m_contentOffset.x) + ", " + FormatNumber(m_contentOffset.y) + ")";
    }
    if (!m_scrollEnabled) {
        text += " fixed";
    }
    return text;
}

} // namespace platform::ui
