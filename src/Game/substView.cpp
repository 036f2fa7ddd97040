/*
 * Drives the skip button of a movie overlay from taps and one repeating timer. The button's alpha
 * doubles as the state: a tap at zero shows it and starts a fresh timer, a tap at any other value
 * hides it. Each tick uses up the countdown, then lowers the alpha until the button is off and the
 * timer ends itself.
 */
#include "Game/substView.h"

#include "Game/MoviePlayback.h"

#include "platform/app/NSTimer.h"
#include "platform/app/UIButton.h"

namespace {

constexpr float kQuarterTurn = 1.570796f;

} // namespace

substView::~substView() {
    if (m_button) {
        m_button->removeFromSuperview();
    }
    if (m_timer) {
        m_timer->invalidate();
    }
}

void substView::initWithFrame(const platform::app::CGRect& frame) {
    UIView::initWithFrame(frame);
    m_button = std::make_shared<platform::app::UIButton>();
    m_button->initWithFrame(platform::app::CGRect{frame.x + frame.width - 60.0f, frame.y + 30.0f, 70.0f, 40.0f});
    m_button->setTitle(GetMovieSkipText());
    m_button->setTouchUpInsideAction([] { SkipCurrentMovie(); });
    m_button->setExclusiveTouch(true);
    m_button->setAlpha(0.0f);
    addSubview(m_button);
    m_button->setTransform(platform::app::CGAffineTransform::rotation(kQuarterTurn));
}

void substView::touchesBegan(const platform::app::UITouchSet&, const platform::app::UIEvent*) {
    if (!m_button) {
        return;
    }
    // The timer is left running here: its countdown goes on, and the first tick past it finds
    // alpha 0 and ends the timer.
    if (m_button->alpha() != 0.0f) {
        m_button->setAlpha(0.0f);
        m_button->setEnabled(false);
        return;
    }
    m_btnsTimeBeforeFade = kTicksBeforeFade;
    m_button->setAlpha(1.0f);
    m_button->setEnabled(true);
    // A timer of an earlier tap may still run; two at once would use up the countdown twice as
    // fast.
    if (m_timer) {
        m_timer->invalidate();
    }
    // The overlay outlives no timer: the timer only reaches it while it exists.
    std::weak_ptr<UIView> self = weak_from_this();
    m_timer = platform::app::NSTimer::scheduledTimer(kTickSeconds, true, [self](platform::app::NSTimer& timer) {
        if (auto alive = std::static_pointer_cast<substView>(self.lock())) {
            alive->FadebuttonOnTime(timer);
        } else {
            timer.invalidate();
        }
    });
}

void substView::FadebuttonOnTime(platform::app::NSTimer& timer) {
    if (!m_button) {
        timer.invalidate();
        return;
    }
    // Tick 20 brings the countdown from 20 to 0 and already fades to 0.95, so the button is gone
    // at tick 39.
    m_btnsTimeBeforeFade -= 1.0f;
    if (m_btnsTimeBeforeFade > 0.0f) {
        return;
    }
    const float alpha = m_button->alpha() - kFadeStep;
    if (alpha > 0.0001f) { // twenty steps of 0.05 leave a rounding rest, not a visible button
        m_button->setAlpha(alpha);
        return;
    }
    m_button->setAlpha(0.0f);
    m_button->setEnabled(false);
    timer.invalidate();
    m_timer.reset();
}

void substView::HideAll() {
    if (m_button) {
        m_button->setHidden(true);
    }
}
