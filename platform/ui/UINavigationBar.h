#pragma once

#include "platform/app/UIButton.h"
#include "platform/app/UIView.h"
#include "platform/ui/UILabel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

enum class UIBarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };

// A button of a navigation bar: its title, style and the action a tap on it runs.
struct UIBarButtonItem {
    std::string title;
    UIBarButtonItemStyle style = UIBarButtonItemStyle::Bordered;
    std::function<void()> action;
};

// What a navigation bar shows while the item is on top: a title and up to two buttons.
struct UINavigationItem {
    std::string title;
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem;
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem;
};

class UINavigationBar;

// Hears items pushed onto and popped off a navigation bar.
class UINavigationBarDelegate {
public:
    virtual ~UINavigationBarDelegate() = default;
    virtual void navigationBarDidPushItem(UINavigationBar&, const UINavigationItem&) {}
    virtual void navigationBarDidPopItem(UINavigationBar&, const UINavigationItem&) {}
};

// The title bar of a screen: a stack of items of which the top one is shown, its title centred, its
// left and right buttons at the edges (as buttons the user can tap). Changing an item already pushed
// takes effect with refresh(). Main thread only; the delegate is not owned.
class UINavigationBar : public app::UIView {
public:
    static constexpr float kButtonWidth = 72.0f;
    static constexpr float kButtonHeight = 30.0f;
    static constexpr float kEdgeMargin = 5.0f;

    UINavigationBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(UINavigationBarDelegate* delegate) { m_delegate = delegate; }

    void pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool animated);
    // The popped item; null when only one item (or none) is left, which stays.
    std::shared_ptr<UINavigationItem> popNavigationItem(bool animated);
    const std::shared_ptr<UINavigationItem>& topItem() const;
    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return m_items; }
    // Shows the top item as it is now.
    void refresh();

    // The views showing the top item; null while it has none of that part.
    const std::shared_ptr<UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<app::UIButton>& leftButton() const { return m_leftButton; }
    const std::shared_ptr<app::UIButton>& rightButton() const { return m_rightButton; }

    void initWithFrame(const app::CGRect& frame) override;
    const char* className() const override { return "UINavigationBar"; }
    std::string describeContents() const override;

private:
    std::shared_ptr<app::UIButton> MakeButton(const std::shared_ptr<UIBarButtonItem>& item, float x);

    UINavigationBarDelegate* m_delegate = nullptr;
    std::vector<std::shared_ptr<UINavigationItem>> m_items;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<app::UIButton> m_leftButton;
    std::shared_ptr<app::UIButton> m_rightButton;
};

} // namespace platform::ui
