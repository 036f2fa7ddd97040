#include "Menu/CMenuList.h"

#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// The share of the remaining distance (or of the velocity) kept per millisecond of a frame.
constexpr float kListCoastRate = 0.005f;
// The layout module that places the list's own visual.
constexpr int32_t kListVisualModule = 1;
constexpr std::array<uint8_t, 4> kListViewFill = {128, 128, 128, 128};

// One axis of the coast: a step toward the target that never passes it, snapping when less than a unit
// remains.
float CoastListAxis(float scroll, float target, int dtMs) {
    const float gap = target - scroll;
    float step = static_cast<float>(dtMs) * gap * kListCoastRate;
    step = gap > 0.0f ? std::min(step, gap) : std::max(step, gap);
    scroll += step;
    return std::fabs(gap) < 1.0f ? target : scroll;
}

float DecayListVelocity(float velocity, int dtMs) {
    const float decayed = static_cast<float>(dtMs) * velocity * kListCoastRate;
    return std::fabs(decayed) > std::fabs(velocity) ? velocity : decayed;
}

} // namespace

CMenuList::CMenuList(int32_t kind) : CMenuContainer(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuList::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuList>(stream, *this, "menu_list", 0);
}

void CMenuList::ApplyTemplate(const CTemplateMenuList& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_spriteId = record.spriteId;
    m_initVisible = record.visible;
    m_initEnabled = record.enabled;
    m_layoutFrame = record.layoutFrame;
    m_viewTopLeftModule = record.viewTopLeftModule;
    m_viewBottomRightModule = record.viewBottomRightModule;
    m_touchTopLeftModule = record.touchTopLeftModule;
    m_touchBottomRightModule = record.touchBottomRightModule;
    m_scrollXEnabled = record.scrollX;
    m_scrollYEnabled = record.scrollY;
    m_slideIn = record.slideIn;
}

void CMenuList::PostLoad() {
    CSprite* layout = CMenuManager::GetMenuSprite(m_spriteId);
    GetVisual()->Setup(layout, nullptr, m_layoutFrame, kListVisualModule);
    CMenuContainer::PostLoad();
    // The layout's own view when it marks both corners; the fixed view otherwise.
    m_view = kDefaultView;
    if (layout != nullptr && m_viewTopLeftModule >= 0 && m_viewBottomRightModule >= 0) {
        SSpriteRect topLeft;
        SSpriteRect bottomRight;
        layout->GetFModuleRect(topLeft, m_layoutFrame, m_viewTopLeftModule, 0, 0, 0);
        layout->GetFModuleRect(bottomRight, m_layoutFrame, m_viewBottomRightModule, 0, 0, 0);
        if (bottomRight.right > topLeft.left && bottomRight.bottom > topLeft.top) {
            m_view = {topLeft.left, topLeft.top, bottomRight.right, bottomRight.bottom};
        }
    }
    m_touchArea = {};
    if (layout != nullptr) {
        SSpriteRect topLeft;
        SSpriteRect bottomRight;
        layout->GetFModuleRect(topLeft, m_layoutFrame, m_touchTopLeftModule, 0, 0, 0);
        layout->GetFModuleRect(bottomRight, m_layoutFrame, m_touchBottomRightModule, 0, 0, 0);
        m_touchArea = {topLeft.left, topLeft.top, bottomRight.right, bottomRight.bottom};
    }
    SetEnabled(m_initEnabled);
    SetVisible(m_initVisible);
    RecomputeContent();
}

void CMenuList::RecomputeContent() {
    m_content = {};
    for (IMenuObject* child : GetChildren()) {
        if (child != nullptr && child->GetVisual() != nullptr) {
            ExtendContent(child->GetVisual()->GetBounds());
        }
    }
    UpdateScrollLimits();
}

void CMenuList::ExtendContent(const SClipRect& rect) {
    m_content.left = std::min({m_content.left, rect.left, rect.right});
    m_content.top = std::min({m_content.top, rect.top, rect.bottom});
    m_content.right = std::max({m_content.right, rect.left, rect.right});
    m_content.bottom = std::max({m_content.bottom, rect.top, rect.bottom});
    UpdateScrollLimits();
}

void CMenuList::ExtendContent(const SSpriteRect& rect) {
    ExtendContent(SClipRect{rect.left, rect.top, rect.right, rect.bottom});
}

void CMenuList::UpdateScrollLimits() {
    m_minX = static_cast<float>(std::min(0, GetViewWidth() - (m_content.right - m_content.left)));
    m_maxX = 0.0f;
    m_minY = static_cast<float>(std::min(0, GetViewHeight() - (m_content.bottom - m_content.top)));
    m_maxY = 0.0f;
}

bool CMenuList::IsMoving(float threshold) const {
    return std::fabs(m_targetX - m_scrollX) > threshold || std::fabs(m_targetY - m_scrollY) > threshold ||
           m_dragging;
}

void CMenuList::ScrollByX(float dx) {
    if (!m_scrollXEnabled) {
        return;
    }
    m_velocityX += dx;
    m_scrollX += dx;
    m_targetX = m_scrollX;
}

void CMenuList::ScrollByY(float dy) {
    if (!m_scrollYEnabled) {
        return;
    }
    m_velocityY += dy;
    m_scrollY += dy;
    m_targetY = m_scrollY;
}

void CMenuList::UpdateMotion(int dtMs) {
    if (!m_dragging) {
        m_targetX = std::clamp(m_targetX, m_minX, m_maxX);
        m_targetY = std::clamp(m_targetY, m_minY, m_maxY);
        m_scrollX = CoastListAxis(m_scrollX, m_targetX, dtMs);
        m_scrollY = CoastListAxis(m_scrollY, m_targetY, dtMs);
    }
    m_velocityX = DecayListVelocity(m_velocityX, dtMs);
    m_velocityY = DecayListVelocity(m_velocityY, dtMs);
}

void CMenuList::Update(int dtMs) {
    UpdateMotion(dtMs);
    CMenuContainer::Update(dtMs);
}

void CMenuList::Draw() {
    FillRect2D(menutext::ColourWord(kListViewFill), m_view);
    const SClipRect saved = SpriteClipRect;
    SetClipRectFrom(m_view);
    CMenuContainer::Draw();
    SetClipRectFrom(saved);
}

bool CMenuList::IsInTouchArea(float x, float y) const {
    const auto px = static_cast<int32_t>(x);
    const auto py = static_cast<int32_t>(y);
    return px >= m_touchArea.left && px <= m_touchArea.right && py >= m_touchArea.top && py <= m_touchArea.bottom;
}

void CMenuList::OnTouchBegan(float x, float y) {
    if (!TakesTouches()) {
        return;
    }
    m_pressedInside = false;
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    if (!MapTouchToScreen(x, y, mappedX, mappedY) || !IsInTouchArea(mappedX, mappedY)) {
        return;
    }
    m_pressedInside = true;
    m_pressX = m_lastX = mappedX;
    m_pressY = m_lastY = mappedY;
    // A press on a coasting list stops it where it is.
    if (IsMoving(kStopThreshold)) {
        m_dragging = true;
        m_targetX = m_scrollX;
        m_targetY = m_scrollY;
    }
}

void CMenuList::OnTouchMoved(float x, float y) {
    if (!TakesTouches() || !(m_slideIn || m_pressedInside)) {
        return;
    }
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    if (!MapTouchToScreen(x, y, mappedX, mappedY) || !(m_pressedInside || IsInTouchArea(mappedX, mappedY))) {
        return;
    }
    if (m_dragging) {
        ScrollByX(mappedX - m_lastX);
        ScrollByY(mappedY - m_lastY);
        m_lastX = mappedX;
        m_lastY = mappedY;
    } else if (std::hypot(mappedX - m_pressX, mappedY - m_pressY) >= kDragStart) {
        m_dragging = true;
        CMenuContainer::OnTouchCancelled();
    }
}

void CMenuList::OnTouchEnded(float x, float y) {
    if (!TakesTouches()) {
        return;
    }
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    if (!(m_slideIn || m_pressedInside) || !MapTouchToScreen(x, y, mappedX, mappedY)) {
        m_dragging = false;
        return;
    }
    if (m_pressedInside || IsInTouchArea(mappedX, mappedY)) {
        if (m_dragging) {
            ScrollByX(mappedX - m_lastX);
            ScrollByY(mappedY - m_lastY);
            m_dragging = false;
        } else {
            // A tap: the children see the press and the release together, at the unmapped point.
            CMenuContainer::OnTouchBegan(x, y);
            CMenuContainer::OnTouchEnded(x, y);
        }
    }
    // The fling.
    m_targetX += m_velocityX;
    m_targetY += m_velocityY;
}

void CMenuList::OnTouchCancelled() {
    m_dragging = false;
}

void CMenuList::OnCommand(const std::string& /*command*/, int /*value*/) {}
