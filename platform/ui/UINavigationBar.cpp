/*
 * Keeps a stack of navigation items and shows the last one through a label and up to two buttons,
 * which are thrown away and built anew on each refresh(). Push, pop and initWithFrame() change the
 * stack or the frame first and refresh after that. Push and pop tell the delegate last, so it
 * finds the bar already showing the new top item.
 */
#include "platform/ui/UINavigationBar.h"

#include <algorithm>

namespace platform::ui {

void UINavigationBar::pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool) {
    if (!item) {
        return;
    }
    m_items.push_back(std::move(item));
    refresh();
    if (m_delegate != nullptr) {
        m_delegate->navigationBarDidPushItem(*this, *m_items.back());
    }
}

std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItem(bool) {
    // The bottom item is never popped: the caller gets null and the delegate hears nothing.
    if (m_items.size() < 2) {
        return nullptr;
    }
    // This pointer keeps the item alive for the delegate call after the stack has let go of it.
    std::shared_ptr<UINavigationItem> popped = std::move(m_items.back());
    m_items.pop_back();
    refresh();
    if (m_delegate != nullptr) {
        m_delegate->navigationBarDidPopItem(*this, *popped);
    }
    return popped;
}

const std::shared_ptr<UINavigationItem>& UINavigationBar::topItem() const {
    static const std::shared_ptr<UINavigationItem> none;
    return m_items.empty() ? none : m_items.back();
}

std::shared_ptr<app::UIButton> UINavigationBar::MakeButton(const std::shared_ptr<UIBarButtonItem>& item, float x) {
    if (!item) {
        return nullptr;
    }
    auto button = std::make_shared<app::UIButton>();
    // Centred vertically: a bar 44 high puts the button at y = 7, one lower than the button at y =
    // 0.
    button->initWithFrame(
        app::CGRect{x, std::max(0.0f, (frame().height - kButtonHeight) / 2.0f), kButtonWidth, kButtonHeight});
    button->setTitle(item->title);
    // The item may be replaced while the bar shows it: the action is looked up at the tap.
    std::weak_ptr<UIBarButtonItem> weak = item;
    button->setTouchUpInsideAction([weak] {
        if (auto held = weak.lock(); held && held->action) {
            // Running a copy lets the action replace the item's own action without destroying the
            // function being executed.
            const std::function<void()> action = held->action;
            action();
        }
    });
    addSubview(button);
    return button;
}

void UINavigationBar::refresh() {
    for (app::UIView* view :
         {static_cast<app::UIView*>(m_titleLabel.get()), static_cast<app::UIView*>(m_leftButton.get()),
          static_cast<app::UIView*>(m_rightButton.get())}) {
        if (view != nullptr) {
            view->removeFromSuperview();
        }
    }
    m_titleLabel.reset();
    m_leftButton.reset();
    m_rightButton.reset();
    const std::shared_ptr<UINavigationItem>& item = topItem();
    if (!item) {
        return;
    }
    const app::CGRect bar = frame();
    const float side = kEdgeMargin + kButtonWidth;
    m_titleLabel = std::make_shared<UILabel>();
    // The title gets what both button areas leave, even when a button is absent: 320 wide gives
    // 320 - 2 * 77 = 166.
    m_titleLabel->initWithFrame(app::CGRect{side, 0.0f, std::max(0.0f, bar.width - 2.0f * side), bar.height});
    m_titleLabel->setText(item->title);
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(20.0f));
    m_titleLabel->setTextColor(app::UIColor::whiteColor());
    m_titleLabel->setTextAlignment(UITextAlignment::Center);
    m_titleLabel->setBackgroundColor(app::UIColor::clearColor());
    addSubview(m_titleLabel);
    m_leftButton = MakeButton(item->leftBarButtonItem, kEdgeMargin);
    m_rightButton = MakeButton(item->rightBarButtonItem, bar.width - side);
}

void UINavigationBar::initWithFrame(const app::CGRect& frame) {
    app::UIView::initWithFrame(frame);
    refresh();
}

std::string UINavigationBar::describeContents() const {
    return "items=" + std::to_string(m_items.size());
}

} // namespace platform::ui
