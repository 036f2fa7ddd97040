#pragma once

#include "platform/app/UIView.h"

#include <memory>

namespace platform::app {
class NSTimer;
class UIButton;
} // namespace platform::app

// The overlay of a movie that carries the skip button. A tap on the overlay shows the button for 20
// ticks of 0.05 s, then it fades by 0.05 a tick; a tap while it shows hides it. The button skips the
// movie. Main thread only.
class substView : public platform::app::UIView {
public:
    static constexpr float kTickSeconds = 0.05f;
    static constexpr float kTicksBeforeFade = 20.0f;
    static constexpr float kFadeStep = 0.05f;

    ~substView() override;

    // The overlay over the frame, with the button at its top right, invisible.
    void initWithFrame(const platform::app::CGRect& frame) override;
    void touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void FadebuttonOnTime(platform::app::NSTimer& timer);
    void HideAll();

    const std::shared_ptr<platform::app::UIButton>& skipButton() const { return m_button; }
    const std::shared_ptr<platform::app::NSTimer>& fadeTimer() const { return m_timer; }
    float timeBeforeFade() const { return m_btnsTimeBeforeFade; }

private:
    std::shared_ptr<platform::app::UIButton> m_button;
    std::shared_ptr<platform::app::NSTimer> m_timer;
    float m_btnsTimeBeforeFade = 0.0f;
};
