#pragma once

#include "platform/app/UIView.h"

#include <functional>
#include <utility>

// A plain view that tells its owner when a touch begins on it (not on a subview that takes it), then
// passes the touch on as any view does: the social controller's root view, whose touch closes a popup.
class KelvoTouchView final : public platform::app::UIView {
public:
    explicit KelvoTouchView(std::function<void()> touched) : m_touched(std::move(touched)) {}

    void touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override {
        if (m_touched) {
            m_touched();
        }
        platform::app::UIView::touchesBegan(touches, event);
    }

private:
    std::function<void()> m_touched;
};
