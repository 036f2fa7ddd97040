/*
 * Turns touches into scrolling, highlighting, selection and confirmation of slides. OnTouchBegan
 * captures a touch that starts in the touch area and clears the per-touch totals; OnTouchMoved
 * adds to those totals and scrolls; OnTouchEnded reads them to choose between a fling and a tap.
 * The flag m_tapPending is the switch between the two: it starts true and the first real drag step
 * clears it. Every handler converts the point through MapTouch for its own work, but hands the
 * slides the raw coordinates.
 */
#include "Menu/CMenuSlideShow.h"

#include "Device/ScreenSize.h"
#include "Menu/CMenuSlide.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// The slide show's touches: drags that scroll, taps that select and confirm, and the touches handed on to
// the slides' widgets.

namespace {

constexpr const char* kConfirmSound = "sfx_menu_confirm.wav";

} // namespace

// ---- touches ----

void CMenuSlideShow::BecomeIdle() {
    // The hook is called while m_state still holds the previous state; the active transitions
    // below keep the same order.
    RunHook(HOOK_STATE_IDLE);
    SetState(STATE_IDLE);
}

// Gives two answers: mapped tells whether the point converts to screen coordinates at all, and the
// return value whether it also lies in the touch area. When mapped is false, mappedX and mappedY
// are left unwritten. A negative first touch module means that no area restricts the touch.
bool CMenuSlideShow::MapTouch(float x, float y, int32_t& mappedX, int32_t& mappedY, bool& mapped) const {
    float fx = 0.0f;
    float fy = 0.0f;
    mapped = MapTouchToScreen(x, y, fx, fy);
    if (!mapped) {
        return false;
    }
    mappedX = static_cast<int32_t>(fx);
    mappedY = static_cast<int32_t>(fy);
    return m_touchModules[0] < 0 || IsInTouchArea(mappedX, mappedY);
}

// Where slides overlap, the lowest index wins. Passing INT32_MIN as minAlpha switches the alpha
// test off, as highlighting does; taps pass m_minTapAlpha instead.
int32_t CMenuSlideShow::SlideAt(int32_t x, int32_t y, int32_t minAlpha) const {
    const int32_t count = GetSlideCount();
    for (int32_t i = 0; i < count; ++i) {
        const CMenuSlide* slide = m_slides.At(i);
        if (slide->IsSlideVisible() && slide->GetAlpha() >= minAlpha &&
            slide->HitTest(static_cast<float>(x), static_cast<float>(y))) {
            return i;
        }
    }
    return -1;
}

void CMenuSlideShow::OnTouchBegan(float x, float y) {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF) {
        return;
    }
    m_moveDistance = 0;
    m_captured = false;
    SetHighlightedSlide(-1);
    m_lastMoveDelta = 0;
    int32_t mx = 0;
    int32_t my = 0;
    bool mapped = false;
    if (!MapTouch(x, y, mx, my, mapped)) {
        BecomeIdle();
        return;
    }
    // Only a touch that starts inside gets here. Without the capture, OnTouchMoved and
    // OnTouchEnded ignore the finger unless m_dragAnywhere is set.
    m_captured = true;
    RunHook(HOOK_STATE_ACTIVE);
    SetState(STATE_ACTIVE);
    m_touchX = m_lastTouchX = mx;
    m_touchY = m_lastTouchY = my;
    m_velocity = 0.0f;
    m_tapPending = true;
    // Leaves no distance between the target and the current scroll, so that the drag starts from
    // where the slides are now.
    m_targetScroll = m_scroll;
    m_touching = true;
    if (m_highlightOnTouch) {
        SetHighlightedSlide(SlideAt(mx, my, INT32_MIN));
    }
    for (int32_t i = 0; i < GetSlideCount(); ++i) {
        m_slides.At(i)->OnTouchBegan(x, y);
    }
}

void CMenuSlideShow::OnTouchMoved(float x, float y) {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF || !(m_dragAnywhere || m_captured)) {
        return;
    }
    SetHighlightedSlide(-1);
    int32_t mx = 0;
    int32_t my = 0;
    bool mapped = false;
    const bool inside = MapTouch(x, y, mx, my, mapped);
    // A captured finger may leave the touch area and drag on.
    if (!mapped || (!inside && !m_captured)) {
        BecomeIdle();
        return;
    }
    m_touchX = mx;
    m_touchY = my;
    // The step's size is the length of the whole movement, its sign that of the larger axis, with
    // a tie going to x. With both directions and the drag factor at 1, a move of (3, -4) has
    // length 5 and y dominates, so t is -5.
    const float px = static_cast<float>(m_touchX - m_lastTouchX) * m_directionX;
    const float py = static_cast<float>(m_touchY - m_lastTouchY) * m_directionY;
    const float magnitude = m_dragFactor * std::sqrt(px * px + py * py);
    const float along = std::fabs(py) > std::fabs(px) ? py : px;
    const float t = along < 0.0f ? -magnitude : magnitude;
    const auto whole = static_cast<int32_t>(t);
    // Adds up the path travelled, not the net displacement: 5 out and 5 back count 10. Steps
    // shorter than one unit truncate to 0 and add nothing.
    m_moveDistance += std::abs(whole);
    if (m_dragScroll) {
        m_velocity += t;
        // The hook runs for each non-zero whole step that differs from the last reported one, so 5
        // followed by 6 reports twice and 5 followed by 5 once.
        if (whole != 0 && whole != m_lastMoveDelta) {
            m_lastMoveDelta = whole;
            RunHook(HOOK_MOVE_DIR_CHANGED, {whole});
        }
        // Small first movements stay a tap.
        if (std::abs(static_cast<int64_t>(m_velocity)) > 1 || !m_tapPending) {
            m_targetScroll += t;
            m_scroll = m_targetScroll;
            m_tapPending = false;
        }
    }
    m_lastTouchX = m_touchX;
    m_lastTouchY = m_touchY;
    if (m_highlightOnTouch) {
        SetHighlightedSlide(SlideAt(mx, my, INT32_MIN));
    }
    // An earlier move may have dropped the state to idle when its point could not be mapped;
    // coming back makes it active again.
    if (m_state != STATE_ACTIVE) {
        RunHook(HOOK_STATE_ACTIVE);
        SetState(STATE_ACTIVE);
    }
    for (int32_t i = 0; i < GetSlideCount(); ++i) {
        m_slides.At(i)->OnTouchMoved(x, y);
    }
}

void CMenuSlideShow::OnTouchEnded(float x, float y) {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF || !(m_dragAnywhere || m_captured)) {
        return;
    }
    SetHighlightedSlide(-1);
    m_lastMoveDelta = 0;
    int32_t mx = 0;
    int32_t my = 0;
    bool mapped = false;
    const bool inside = MapTouch(x, y, mx, my, mapped);
    // Done before the mapping is checked, so a drag released at an unmappable point still flings.
    // The throw is held to one clip span of path either way: with a limit of 300, a velocity of 40
    // and a factor of 10, the 400 becomes 300.
    if (!m_tapPending) {
        const int32_t clipSpan = m_vertical ? m_clipRect.bottom - m_clipRect.top : m_clipRect.right - m_clipRect.left;
        const auto limit = std::fabs(static_cast<float>(static_cast<int64_t>(PathLengthAlongAxis(
            static_cast<float>(clipSpan)))));
        const float fling = m_velocity * static_cast<float>(m_flingFactor);
        m_targetScroll += std::max(-limit, std::min(fling, limit));
    }
    if (mapped) {
        if (!inside) {
            for (int32_t i = 0; i < GetSlideCount(); ++i) {
                m_slides.At(i)->OnTouchCancelled();
            }
        } else if (m_tapPending && !m_slides.Empty()) {
            // Read before the selection is cleared below; otherwise a second tap on the same slide
            // could not be told from a first one.
            const int32_t old = m_selectedSlide;
            if (!m_selectionMandatory) {
                SelectSlide(-1, true);
            }
            m_tappedEvent = true;
            const int32_t tapped = SlideAt(mx, my, m_minTapAlpha);
            if (CMenuSlide* slide = GetSlide(tapped)) {
                CSoundManager* sound = CSoundManager::Get();
                // Tapping the slide that was already selected confirms it; tapping another one
                // only selects it.
                if (tapped == old) {
                    m_confirmedEvent = true;
                    if (m_parentId == kConfirmSoundScreenId && sound != nullptr) {
                        sound->PlaySoundByName(kConfirmSound, -1, 0);
                    }
                    slide->SetConfirmed();
                } else if (sound != nullptr && m_selectSoundId >= 0) {
                    sound->PlaySound(m_selectSoundId, -1);
                }
                SelectSlide(tapped, true);
                if (m_scrollToTapped) {
                    ScrollToSlide(tapped, m_centreSlides, false);
                }
            }
        }
    }
    // A release that ends a drag does not press the widgets under it.
    if (m_moveDistance <= kForwardedReleaseTravel) {
        for (int32_t i = 0; i < GetSlideCount(); ++i) {
            m_slides.At(i)->OnTouchEnded(x, y);
        }
    }
    BecomeIdle();
    m_touching = false;
}

// Unlike the move and end handlers, this one does not ask for a captured touch. It neither flings
// nor selects.
void CMenuSlideShow::OnTouchCancelled() {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF) {
        return;
    }
    for (int32_t i = 0; i < GetSlideCount(); ++i) {
        m_slides.At(i)->OnTouchCancelled();
    }
    m_touching = false;
}
