/*
 * Moves a strip of slides along a straight path and draws it. The scroll offset is the path
 * position of the first slide's centre, so it falls as later slides come into view.
 * RecomputeExtent derives the allowed range from the slides, and GetScrollForSlide and the slide
 * bar rely on it. In each Update without a pending confirmation the offset eases towards the
 * target before LayoutSlides places the slides. That layout also picks the centred slide, which
 * the next Update's snapping reads.
 */
#include "Menu/CMenuSlideShow.h"

#include "Device/ScreenSize.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideBar.h"
#include "Menu/CMenuSpriteAnim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The slide show's motion: the scroll range, the layout along the path, scrolling, snapping and drawing.
// Nothing here allocates: it runs every frame over every slide.

namespace {

// The share of the remaining distance covered per millisecond, and the velocity kept per millisecond.
constexpr float kScrollRate = 0.005f;
// Snapping starts once the strip is this close to its target.
constexpr int32_t kSnapDistance = 10;

int32_t Sign(int32_t value) {
    return (value > 0) - (value < 0);
}

} // namespace

// ---- geometry ----

void CMenuSlideShow::SetScroll(float offset, bool instant) {
    m_targetScroll = offset;
    if (instant) {
        m_scroll = offset;
    }
}

void CMenuSlideShow::ScrollToSlide(int32_t index, bool centre, bool instant) {
    SetScroll(static_cast<float>(GetScrollForSlide(index, centre)), instant);
}

// Records the index as the target slide before any clamping, so even a plain query changes
// GetTargetSlide. An index past the end sums every slide, and a negative one sums none.
int32_t CMenuSlideShow::GetScrollForSlide(int32_t index, bool centre) {
    m_targetSlide = index;
    const int32_t count = std::min(index, GetSlideCount());
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CMenuSlide* slide = m_slides.At(i);
        sum += m_vertical ? slide->GetHeight() : slide->GetWidth();
    }
    const float a = PathLengthAlongAxis(static_cast<float>(sum));
    const float h = centre ? 0.5f * PathLengthAlongAxis(static_cast<float>(
                                        m_vertical ? std::abs(m_endY - m_startY) : std::abs(m_endX - m_startX)))
                           : 0.0f;
    // With 200 of slide length ahead and no centring this gives -200; a minimum of -150 then
    // limits it to -150.
    float offset = h - a;
    if (offset > m_maxScroll) {
        offset = m_maxScroll;
    } else if (offset < m_minScroll) {
        offset = m_minScroll;
    }
    return static_cast<int32_t>(offset);
}

// Must run after slides or their visibility change, since scrolling and wrapping use the stored
// range and content length.
void CMenuSlideShow::RecomputeExtent() {
    const int32_t oldWidth = m_totalWidth;
    const int32_t oldHeight = m_totalHeight;
    m_totalWidth = 0;
    m_totalHeight = 0;
    for (const CMenuSlide* slide : m_slides.Items()) {
        if (slide->IsSlideVisible()) {
            m_totalWidth += slide->GetWidth();
            m_totalHeight += slide->GetHeight();
        }
    }
    const int32_t total = m_vertical ? m_totalHeight : m_totalWidth;
    m_contentLength = PathLengthAlongAxis(static_cast<float>(total));
    // The last slide counts whether it is visible or not.
    const CMenuSlide* last = m_slides.Back();
    const int32_t lastSize = last == nullptr ? 0 : (m_vertical ? last->GetHeight() : last->GetWidth());
    // Slides sit with their centres on the path, so the last one's length is left out. Five slides
    // of 100 on a path of 300 give a = 400 and the range -100 to 0; at -100 the last centre lies
    // on the path's end.
    const float a = PathLengthAlongAxis(static_cast<float>(total - lastSize));
    const float b = m_startModule != m_endModule ? m_pathLength : 0.0f;
    if (a < b) {
        // Mode 1 centres short content: two slides of 100 on a path of 300 both shift by 100, with
        // centres at 100 and 200. A mode other than 0 or 1 keeps the previous range.
        if (m_shortContentMode == 1) {
            m_minScroll = m_maxScroll = (b - a) * 0.5f;
        } else if (m_shortContentMode == 0) {
            m_minScroll = m_maxScroll = 0.0f;
        }
    } else {
        m_minScroll = b - a;
        m_maxScroll = 0.0f;
    }
    if (m_totalWidth != oldWidth || m_totalHeight != oldHeight) {
        if (std::fabs(m_scroll) > static_cast<float>(total)) {
            SetScroll(m_maxScroll, true);
        }
    }
}

// Works on whole units and adds the fraction back. With a content length of 400, 450.25 becomes
// 50.25 and -30.5 becomes 369.5.
float CMenuSlideShow::WrapCursor(float cursor) const {
    const auto length = static_cast<int64_t>(m_contentLength);
    // Content that truncates to no length (every slide hidden or empty) does not wrap.
    if (length <= 0 || !std::isfinite(cursor)) {
        // Returning here also avoids a remainder by zero and the undefined conversion of an
        // infinite or NaN cursor to an integer.
        return cursor;
    }
    const auto whole = static_cast<int64_t>(cursor);
    const float fraction = cursor - static_cast<float>(whole);
    if (cursor >= 0.0f) {
        return static_cast<float>(whole % length) + fraction;
    }
    return m_contentLength - static_cast<float>((-whole) % length) + fraction;
}

void CMenuSlideShow::LayoutSlides(float offset) {
    const CMenuSlide* last = m_slides.Back();
    if (last == nullptr) {
        return;
    }
    const auto lastLength = static_cast<float>(static_cast<int32_t>(GetSlideLength(*last)));
    // The shift by the last slide's length is taken off again after wrapping, so a slide may slip
    // before the path's start instead of jumping to the far end. With a last length of 100, an
    // offset of -50 wraps as 50 and is placed at -50.
    if (m_looping) {
        offset += lastLength;
    }
    float cursor = offset;
    const float axisSpan = 0.5f * PathLengthAlongAxis(static_cast<float>(
                                      m_vertical ? std::abs(m_endY - m_startY) : std::abs(m_endX - m_startX)));
    const float focusOffset = m_centreSlides ? 0.0f : axisSpan;
    // A slide must come nearer to the focus point than the whole path length to be picked;
    // otherwise the earlier centred slide stays. On equal distances the lower index wins.
    auto best = static_cast<int64_t>(m_pathLength);
    const int32_t count = GetSlideCount();
    for (int32_t i = 0; i < count; ++i) {
        CMenuSlide* slide = m_slides.At(i);
        if (!slide->IsSlideVisible()) {
            continue;
        }
        float along = cursor;
        if (m_looping) {
            cursor = WrapCursor(cursor);
            along = cursor - lastLength;
        }
        const float px = static_cast<float>(m_startX) + m_directionX * along;
        const float py = static_cast<float>(m_startY) + m_directionY * along;
        slide->SetPosition(px - 0.5f * static_cast<float>(slide->GetWidth()),
                           py - 0.5f * static_cast<float>(slide->GetHeight()));
        const float slideLength = GetSlideLength(*slide);
        if (m_fadeEnabled) {
            // Without looping, a slide of length 100 that is 50 outside the path gets alpha 127
            // when no fade length is set. The minimum alpha keeps distant slides from fading
            // further.
            const int32_t length = m_fadeLength > 0 ? m_fadeLength : static_cast<int32_t>(slideLength);
            const float outside = cursor < 0.0f ? -cursor : cursor - m_pathLength;
            const auto outsideWhole = static_cast<float>(static_cast<int64_t>(outside));
            // A slide of no length fades at once once it is outside.
            float t = length > 0 ? outsideWhole / static_cast<float>(length) : (outsideWhole > 0.0f ? 1.0f : 0.0f);
            t = std::clamp(t, 0.0f, 1.0f);
            const int32_t alpha = std::max(static_cast<int32_t>((1.0f - t) * 255.0f), m_minAlpha);
            slide->SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
        }
        const auto distance = static_cast<int64_t>(
            std::fabs(0.5 * static_cast<double>(m_pathLength) - static_cast<double>(focusOffset) - cursor));
        if (distance < best) {
            best = distance;
            // The pick leans one slide against the sign of the last movement: nearest index 3 with
            // a delta of -12 gives 4. The clamp holds it within the list at both ends.
            m_centredSlide = std::clamp(i - Sign(m_lastMoveDelta), 0, count - 1);
        }
        cursor += slideLength;
    }
}

// The point must lie on or to the left of each edge, with y flipped to match the upward-counted
// corners. This needs a convex area with corners running counter-clockwise; an edge of zero length
// excludes nothing.
bool CMenuSlideShow::IsInTouchArea(int32_t x, int32_t y) const {
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(ScreenHeight - y - 1);
    for (size_t i = 0; i < m_touchCorner.size(); ++i) {
        const auto& corner = m_touchCorner[i];
        const auto& edge = m_touchEdge[i];
        if ((fy - corner[1]) * edge[0] - (fx - corner[0]) * edge[1] < 0.0f) {
            return false;
        }
    }
    return true;
}

// ---- frame ----

void CMenuSlideShow::Update(int dtMs) {
    m_slides.DeleteRetired();
    CMenuContainer::Update(dtMs);
    // Passing the events on here makes each one readable for a single frame, until the next Update
    // replaces it.
    m_tapped = m_tappedEvent;
    m_tappedEvent = false;
    m_confirmed = m_confirmedEvent;
    m_confirmedEvent = false;
    GetVisual()->Update(dtMs);
    if (m_confirmPending) {
        const CMenuSlide* chosen = GetSlide(m_selectedSlide);
        const CMenuSpriteAnim* visual = chosen != nullptr ? chosen->GetVisual() : nullptr;
        if (visual == nullptr) {
            // The slide went away: nothing is left to confirm.
            m_confirmPending = false;
        } else if (visual->IsFinished() || (visual->GetAnimation() < 0 && !visual->IsLooping())) {
            // Cleared before the hook runs, so a confirmation started from inside the hook is not
            // wiped out.
            m_confirmPending = false;
            RunHook(HOOK_CONFIRMED, {m_selectedSlide});
        }
    } else {
        // While a confirmation waits the strip stands still; the slides still play their animations.
        UpdateSlideBar();
        UpdateScrolling(dtMs);
        const float decayed = m_velocity * static_cast<float>(dtMs) * kScrollRate;
        // The product grows with the frame time; this check stops a long frame from speeding the
        // strip up, as 400 ms would double the velocity.
        if (std::fabs(decayed) < std::fabs(m_velocity)) {
            m_velocity = decayed;
        }
        LayoutSlides(m_scroll);
    }
    const int32_t count = GetSlideCount();
    for (int32_t i = 0; i < count; ++i) {
        if (CMenuSlide* slide = m_slides.At(i)) {
            slide->Update(dtMs);
        }
    }
}

void CMenuSlideShow::UpdateSlideBar() {
    auto* bar = dynamic_cast<CMenuSlideBar*>(m_slideBar);
    if (bar == nullptr || m_slides.Empty()) {
        return;
    }
    // The middle position stands in when the range has no width, which would otherwise divide by
    // zero. In a range of -100 to 0, a scroll of -25 gives 0.25.
    float value = 0.5f;
    if (m_minScroll != m_maxScroll) {
        value = std::clamp((m_maxScroll - m_scroll) / (m_maxScroll - m_minScroll), 0.0f, 1.0f);
    }
    bar->SetButtonPosition(value);
}

// Under a touch the strip follows the target directly, and the drag factor halves while the target
// is out of range.
void CMenuSlideShow::UpdateScrolling(int dtMs) {
    if (m_touching) {
        m_scroll = m_targetScroll;
        m_dragFactor = m_targetScroll > m_maxScroll || m_targetScroll < m_minScroll ? 0.5f : 1.0f;
        return;
    }
    if (!m_looping) {
        if (m_scroll > m_maxScroll) {
            m_targetScroll = m_maxScroll;
        } else if (m_scroll < m_minScroll) {
            m_targetScroll = m_minScroll;
        }
    }
    const float d = m_targetScroll - m_scroll;
    const auto whole = static_cast<float>(static_cast<int64_t>(std::fabs(d)));
    // At 16 ms a distance of 100 closes by 8. The cap at the whole distance prevents overshooting
    // on frames longer than 200 ms, and a remainder below 1 jumps to the target.
    const float step = std::min(whole * static_cast<float>(dtMs) * kScrollRate, whole);
    m_scroll += d < 0.0f ? -step : step;
    const auto dWhole = static_cast<int64_t>(d);
    if (dWhole == 0) {
        m_scroll = m_targetScroll;
    }
    if (m_snapToSlides && !m_slides.Empty() && !m_looping) {
        // This call also overwrites the target slide with the centred one on each untouched frame
        // while snapping is on.
        const int32_t snap = GetScrollForSlide(m_centredSlide, m_centreSlides);
        const int64_t toSnap = std::llabs(static_cast<int64_t>(m_targetScroll - static_cast<float>(snap)));
        // Retargets only near the end of a glide, when the remaining distance is no more than the
        // target's distance from the snap point. With 6 left and the snap point 40 from the
        // target, the strip glides on to the slide.
        if (std::llabs(dWhole) <= kSnapDistance && std::llabs(dWhole) <= toSnap) {
            ScrollToSlide(m_centredSlide, m_centreSlides, false);
        }
    }
}

void CMenuSlideShow::Draw() {
    if (!IsVisible() || m_state == STATE_OFF) {
        return;
    }
    // The clip rectangle is shared by other drawing, so it is put back after the slides.
    const SClipRect saved = SpriteClipRect;
    SetClipRect(m_clipRect.left, m_clipRect.top, m_clipRect.right - m_clipRect.left,
                m_clipRect.bottom - m_clipRect.top);
    const int32_t count = GetSlideCount();
    for (int32_t i = 0; i < count; ++i) {
        if (CMenuSlide* slide = m_slides.At(i)) {
            slide->DrawSlide(IsEnabled());
        }
    }
    SetClipRectFrom(saved);
}
