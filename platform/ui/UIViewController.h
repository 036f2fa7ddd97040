#pragma once

#include "platform/app/UIView.h"

#include <memory>

namespace platform::ui {

// Owns a view tree: the root view is made by loadView the first time view() is asked for.
// Main thread only.
class UIViewController {
public:
    virtual ~UIViewController() = default;

    // The root view, made now when it does not exist yet.
    const std::shared_ptr<app::UIView>& view() {
        if (!m_view) {
            loadView();
            if (!m_view) {
                m_view = std::make_shared<app::UIView>();
            }
        }
        return m_view;
    }
    bool isViewLoaded() const { return m_view != nullptr; }

    // Asked when the device turns (interface orientation 1 to 4); true follows the rotation.
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }

protected:
    // Makes the root view; the default is a plain view of the default frame.
    virtual void loadView() {}
    void setView(std::shared_ptr<app::UIView> view) { m_view = std::move(view); }

private:
    std::shared_ptr<app::UIView> m_view;
};

} // namespace platform::ui
