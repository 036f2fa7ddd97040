/*
 * Shows a fraction as a horizontal bar and, when the bar is animated, moves it there over time.
 * ApplyTemplate copies the record, and PostLoad then sets up the sprites and measures the frames,
 * which Draw waits for. SetProgress, AddExtraProgress and the text commands set the goals, Update
 * moves m_current towards them, and the drawing methods read m_current, m_target and the visible
 * width in pixels.
 */
#include "Menu/CMenuProgressBar.h"

#include "Device/ScreenSize.h"
#include "HUD/CSprite.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuBarClip.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// 1.5 becomes 1 and -0.2 becomes 0. A NaN fails both comparisons and comes out as 0.
float ClampFraction(float value) {
    return value > 1.0f ? 1.0f : std::max(0.0f, value);
}

} // namespace

CMenuProgressBar::CMenuProgressBar(int32_t kind) : IMenuObject(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuProgressBar::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuProgressBar>(stream, *this, "menu_progress_bar", 0);
}

void CMenuProgressBar::ApplyTemplate(const CTemplateMenuProgressBar& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_layoutSpriteId = record.layoutSpriteId;
    m_animSpriteId = record.animSpriteId;
    m_layoutFrame = record.layoutFrame;
    m_layoutModule = record.layoutModule;
    m_fillFrame = record.fillFrame;
    m_capFrame = record.capFrame;
    m_endFrame = record.endFrame;
    m_initVisible = record.visible;
    m_initEnabled = record.enabled;
    m_animated = record.animated;
    m_speed = record.speed;
    // A negative size stands for the whole screen, which holds until progress sets a width of its
    // own.
    SetVisibleWidth(-1);
    SetVisibleHeight(-1);
}

void CMenuProgressBar::PostLoad() {
    CMenuSpriteAnim* visual = GetVisual();
    visual->Setup(CMenuManager::GetMenuSprite(m_layoutSpriteId), CMenuManager::GetMenuSprite(m_animSpriteId),
                  m_layoutFrame, m_layoutModule);
    m_x = visual->GetOffsetX();
    m_y = visual->GetOffsetY();
    // The widths come from the animation sprite, so they can be measured only after Setup. A bar
    // without a cap must not ask for the width of frame -1.
    m_capWidth = m_capFrame >= 0 ? FrameWidth(m_capFrame) : 0;
    m_fillWidth = FrameWidth(m_fillFrame);
    SetEnabled(m_initEnabled);
    SetVisible(m_initVisible);
    m_resolved = 1;
}

int32_t CMenuProgressBar::FrameWidth(int32_t frame) const {
    const CSprite* sprite = GetVisual()->GetAnimSprite();
    // Without a sprite the fill width is 0, and so is every visible width computed from it.
    return sprite != nullptr ? sprite->GetFrameWidth(frame) : 0;
}

void CMenuProgressBar::SetVisibleWidth(int32_t width) {
    m_visibleWidth = width < 0 ? ScreenWidth : width;
}

void CMenuProgressBar::SetVisibleHeight(int32_t height) {
    m_visibleHeight = height < 0 ? ScreenHeight : height;
}

void CMenuProgressBar::SetProgress(float fraction) {
    fraction = ClampFraction(fraction);
    if (m_animated) {
        // Setting both goals to the same value drops extra progress left from before. With a fill
        // 200 pixels wide, a bar that is not animated jumps at 0.25 to a width of 50.
        m_target = m_extraTarget = fraction;
    } else {
        m_current = fraction;
        SetVisibleWidth(static_cast<int32_t>(fraction * static_cast<float>(m_fillWidth)));
    }
    m_arrived = false;
}

void CMenuProgressBar::AddExtraProgress(float step) {
    // The step is added to the base goal, not to the value on show, and m_target stays as it is so
    // that DrawExtra knows where the base ends.
    const float value = ClampFraction(m_target + step);
    if (m_animated) {
        m_extraTarget = value;
    } else {
        m_current = value;
        SetVisibleWidth(static_cast<int32_t>(value * static_cast<float>(m_fillWidth)));
    }
}

void CMenuProgressBar::MoveToward(float goal, float step) {
    const float distance = std::fabs(goal - m_current);
    // Cutting the step to the remaining distance keeps the bar from overshooting: from 0.5 towards
    // 0.75 with a step of 0.5 it moves 0.25.
    const float move = std::min(step, distance);
    m_current += goal > m_current ? move : -move;
    SetVisibleWidth(static_cast<int32_t>(m_current * static_cast<float>(m_fillWidth)));
}

void CMenuProgressBar::Update(int dtMs) {
    GetVisual()->Update(dtMs);
    // With a base of 0.25 and an extra goal of 0.75, the bar first moves to 0.25 at m_speed. The
    // next update finds it there and sets m_arrived, which stays set while m_current leaves the
    // base again, so the second movement goes on to 0.75 at kExtraSpeed.
    if (m_target == m_current) {
        m_arrived = true;
    }
    if (!m_animated) {
        return;
    }
    if (!m_arrived && m_target != m_current) {
        MoveToward(m_target, static_cast<float>(dtMs) * m_speed);
    } else if (m_arrived && m_extraTarget != m_target && m_extraTarget != m_current) {
        MoveToward(m_extraTarget, static_cast<float>(dtMs) * kExtraSpeed);
    }
}

void CMenuProgressBar::Paint(int32_t frame, int32_t x, int32_t y) const {
    if (CSprite* sprite = GetVisual()->GetAnimSprite()) {
        sprite->PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), 0, 255);
    }
}

void CMenuProgressBar::Draw() {
    if (!IsVisible() || m_resolved == 0) {
        return;
    }
    const CMenuSpriteAnim* visual = GetVisual();
    const int32_t bx = visual->GetX() + m_x;
    const int32_t by = visual->GetY() + m_y;
    // Until the value has passed the base there is no extra part to show, so the plain look is
    // used.
    if (m_extraMode && m_current > m_target) {
        DrawExtra(bx, by);
    } else {
        DrawPlain(bx, by);
    }
}

void CMenuProgressBar::DrawPlain(int32_t bx, int32_t by) const {
    // At zero nothing is painted, the cap and the end frame included.
    if (m_current <= 0.0f) {
        return;
    }
    if (m_capFrame >= 0) {
        Paint(m_capFrame, bx - m_capWidth, by);
    }
    {
        // The block ends the clip's lifetime before the end frame is painted, because that frame
        // starts at the clip's right edge.
        const MenuBarClip clip(bx, bx + m_visibleWidth);
        Paint(m_fillFrame, bx, by);
    }
    if (m_endFrame >= 0) {
        Paint(m_endFrame, bx + m_visibleWidth, by);
    }
}

void CMenuProgressBar::DrawExtra(int32_t bx, int32_t by) const {
    // With a 200-pixel fill, a base of 0.25, a value of 0.75 and a divider 10 wide, base is 50 and
    // the divider goes to bx + 50. Then base becomes 60, the extra fill starts at bx + 60, and it
    // ends at bx + 150, the visible width counted from bx.
    int32_t base = static_cast<int32_t>(static_cast<float>(m_fillWidth) * m_target);
    int32_t start = bx;
    if (base <= 0) {
        Paint(kExtraCapFrame, bx - FrameWidth(kExtraCapFrame), by);
    } else {
        if (m_capFrame >= 0) {
            Paint(m_capFrame, bx - m_capWidth, by);
        }
        {
            const MenuBarClip clip(bx, bx + base);
            Paint(m_fillFrame, bx, by);
        }
        Paint(kDividerFrame, bx + base, by);
        base += FrameWidth(kDividerFrame);
        start = bx + base;
    }
    const int32_t end = (start - base) + m_visibleWidth;
    {
        const MenuBarClip clip(start, end);
        Paint(kExtraFillFrame, start, by);
    }
    // The record's end frame decides only whether an end is painted; the frame itself is the fixed
    // one for extra progress.
    if (m_endFrame >= 0) {
        Paint(kExtraEndFrame, end, by);
    }
}

void CMenuProgressBar::OnCommand(const std::string& command, int /*value*/) {
    std::string argument;
    if (menutext::CommandArgument(command, "SetDisplayFrame ", argument)) {
        m_fillFrame = std::atoi(argument.c_str());
        // Progress is turned into pixels with this width, so it must follow the new frame.
        m_fillWidth = FrameWidth(m_fillFrame);
    }
    if (menutext::CommandArgument(command, "SetProgress ", argument)) {
        m_extraMode = false;
        SetProgress(static_cast<float>(std::atof(argument.c_str())));
    }
    if (menutext::CommandArgument(command, "ClearProgressBar", argument)) {
        // The visible width keeps its old value, but DrawPlain paints nothing at zero progress.
        m_target = m_extraTarget = m_current = 0.0f;
    }
    if (menutext::CommandArgument(command, "SetExtraProgress", argument)) {
        // The two numbers follow one more character and are split at the first blank; a command without
        // the blank is malformed and changes nothing.
        const std::string numbers = argument.empty() ? std::string() : argument.substr(1);
        const size_t blank = numbers.find(' ');
        if (blank == std::string::npos) {
            return;
        }
        const auto base = static_cast<float>(std::atof(numbers.substr(0, blank).c_str()));
        const auto extra = static_cast<float>(std::atof(numbers.substr(blank + 1).c_str()));
        m_extraMode = true;
        // Repeating the command after the bar has reached the sum must not send it back to the
        // base to grow again. Otherwise SetProgress goes first, since on an animated bar it sets
        // the goal that the extra step is added to.
        if (m_current != ClampFraction(base + extra)) {
            SetProgress(base);
            AddExtraProgress(extra);
        }
    }
}


