/*
 * Scrolls a group of children and stacked rows behind a view rectangle, following the finger and
 * then coasting to rest. Touches move the scroll directly and build up a velocity; the release
 * adds that velocity to the target, and UpdateMotion clamps the target and eases the scroll toward
 * it. RecomputeContent and ExtendContent feed UpdateScrollLimits, which sets the range for that
 * clamp. Children and rows take their places from the view's corner plus the scroll, so Update
 * moves the scroll first and lays out the rows afterwards. Rows are copies of slide children and
 * live in m_rows, apart from their templates.
 */
#include "Menu/CMenuList.h"

#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/CMenuWalk.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "vantor/os/Printer.h"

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
    // A 16 ms frame covers 16 * 0.005 = 8% of the gap, so a gap of 100 gives a step of 8. From 200
    // ms on the product reaches the whole gap and the clamp below holds it there.
    float step = static_cast<float>(dtMs) * gap * kListCoastRate;
    step = gap > 0.0f ? std::min(step, gap) : std::max(step, gap);
    scroll += step;
    // The gap is the one before the step, so the scroll lands exactly on the target and IsMoving
    // can come to rest.
    return std::fabs(gap) < 1.0f ? target : scroll;
}

// The velocity left after a frame: 50 becomes 4 in 16 ms. The result is never larger than the
// input, so a frame of 200 ms or more returns the velocity unchanged.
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

// Only stores the record; PostLoad turns the module numbers into rectangles once the sprite can be
// looked up. The record's reserved field is read from the stream but not kept.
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
    // The rows copied from the list's row templates paint their frames from the list's sheet.
    GetVisual()->Setup(layout, layout, m_layoutFrame, kListVisualModule);
    CMenuContainer::PostLoad();
    // The layout's own view when it marks both corners; the fixed view otherwise.
    m_view = kDefaultView;
    if (layout != nullptr && m_viewTopLeftModule >= 0 && m_viewBottomRightModule >= 0) {
        SSpriteRect topLeft;
        SSpriteRect bottomRight;
        layout->GetFModuleRect(topLeft, m_layoutFrame, m_viewTopLeftModule, 0, 0, 0);
        layout->GetFModuleRect(bottomRight, m_layoutFrame, m_viewBottomRightModule, 0, 0, 0);
        // Corners that do not span a positive width and height leave the default view in place.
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
    // Comes last because the limits need the view chosen above and the children's bounds after
    // their own PostLoad.
    RecomputeContent();
}

void CMenuList::InitClone() {
    CMenuContainer::InitClone();
    for (CMenuSlide* row : m_rows.Items()) {
        row->SetParent(this);
        row->InitClone();
    }
}

bool CMenuList::IsRowTemplate(const IMenuObject& child) {
    return child.GetKind() == CMenuSlide::kKind;
}

void CMenuList::RecomputeContent() {
    m_content = {};
    for (IMenuObject* child : GetChildren()) {
        if (child != nullptr && !IsRowTemplate(*child) && child->GetVisual() != nullptr) {
            ExtendContent(child->GetVisual()->GetBounds());
        }
    }
    int32_t rowsWidth = 0;
    int32_t rowsHeight = 0;
    // Rows stack, so the widest one sets the width while the heights add up: three rows of 180 by
    // 40 give 180 by 120. A negative height counts as 0, as it does in LayoutRows and
    // GetCurrentRow.
    for (const CMenuSlide* row : m_rows.Items()) {
        rowsWidth = std::max(rowsWidth, row->GetWidth());
        rowsHeight += std::max(row->GetHeight(), 0);
    }
    if (!m_rows.Empty()) {
        ExtendContent(SClipRect{0, 0, rowsWidth, rowsHeight});
    }
    // Needed even when nothing extended the bounds, or an emptied list would keep its old limits.
    UpdateScrollLimits();
}

// The scroll is not reset. The limits shrink at once, and the next UpdateMotion without a drag
// clamps the target to them, so the list coasts back.
void CMenuList::ClearRows() {
    m_rows.RetireAll();
    RecomputeContent();
}

CMenuSlide* CMenuList::AddRowFromTemplate(int32_t templateId) {
    IMenuObject* rowTemplate = nullptr;
    for (IMenuObject* child : GetChildren()) {
        // The first match wins, and a child already condemned is passed over, so no row is copied
        // from it.
        if (child != nullptr && IsRowTemplate(*child) && child->GetId() == templateId &&
            !CMenuWalk::IsCondemned(*child)) {
            rowTemplate = child;
            break;
        }
    }
    auto* row = rowTemplate != nullptr
                    ? dynamic_cast<CMenuSlide*>(CMenuManager::CreateMenuObject(CMenuSlide::kKind, rowTemplate))
                    : nullptr;
    if (row == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "menus: list %d has no row template %d\n", GetId(), templateId);
        return nullptr;
    }
    row->SetParent(this);
    m_rows.Append(row);
    RecomputeContent();
    // Places the new row now, so it has a valid position before the next Update.
    LayoutRows();
    return row;
}

IMenuObject* CMenuList::FindRowWidget(int32_t row, int32_t widgetTemplateId) const {
    CMenuSlide* shown = m_rows.At(row);
    return shown != nullptr ? shown->FindObjectFromTemplate(widgetTemplateId) : nullptr;
}

int32_t CMenuList::GetCurrentRow() const {
    if (m_rows.Empty()) {
        return -1;
    }
    // Scrolling down makes m_scrollY negative. With rows 40 high and a scroll of -50 the offset is
    // 50; the bottoms are 40 and 80, so row 1 is returned. At exactly -40 row 0 has just left the
    // view and the answer is already row 1.
    const float offset = std::max(0.0f, -m_scrollY);
    int32_t bottom = 0;
    for (int32_t index = 0; index < GetRowCount(); ++index) {
        bottom += std::max(m_rows.At(index)->GetHeight(), 0);
        if (static_cast<float>(bottom) > offset) {
            return index;
        }
    }
    return offset <= 0.0f ? 0 : GetRowCount() - 1;
}

void CMenuList::LayoutRows() {
    float y = GetChildOriginY();
    for (CMenuSlide* row : m_rows.Items()) {
        row->SetPosition(GetChildOriginX(), y);
        y += static_cast<float>(std::max(row->GetHeight(), 0));
    }
}

void CMenuList::ExtendContent(const SClipRect& rect) {
    // Both sides are compared in each direction, so a rectangle with swapped corners still extends
    // the bounds correctly.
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
    // The scroll runs from a negative minimum up to 0: a view 200 high over content 500 high gives
    // -300 to 0. Content smaller than the view gives 0 to 0, so it always returns to its place.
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
    // The target follows the scroll, so nothing pulls against the finger. No limit applies here:
    // content can be dragged past its end, and UpdateMotion brings it back after the release.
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
    // The decay also runs during a drag, so a finger that rests for a few frames before lifting
    // leaves almost no fling.
    m_velocityX = DecayListVelocity(m_velocityX, dtMs);
    m_velocityY = DecayListVelocity(m_velocityY, dtMs);
}

void CMenuList::Update(int dtMs) {
    // Retired rows are deleted here, before any hook of this pass runs, so a hook that clears the
    // rows does not destroy the one it is running in.
    m_rows.DeleteRetired();
    UpdateMotion(dtMs);
    CMenuContainer::Update(dtMs);
    // Follows both the motion and the children's update, so the rows use the new scroll and any
    // height changed by then.
    LayoutRows();
    const CMenuWalk walk;
    // By index: a row's hook may add rows (a clear waits for the next Update).
    for (int32_t index = 0; index < GetRowCount(); ++index) {
        if (CMenuSlide* row = m_rows.At(index)) {
            row->Update(dtMs);
        }
    }
}

void CMenuList::Draw() {
    FillRect2D(menutext::ColourWord(kListViewFill), m_view);
    const SClipRect saved = SpriteClipRect;
    SetClipRectFrom(m_view);
    const CMenuWalk walk;
    const std::vector<IMenuObject*>& children = GetChildren();
    for (size_t index = 0; index < children.size(); ++index) {
        IMenuObject* child = children[index];
        if (child != nullptr && child->IsEnabled() && !IsRowTemplate(*child) && !CMenuWalk::IsCondemned(*child)) {
            child->Draw();
        }
    }
    // Rows are painted after the ordinary children and so lie over them, inside the same clip.
    for (CMenuSlide* row : m_rows.Items()) {
        row->DrawSlide(IsEnabled());
    }
    SetClipRectFrom(saved);
}

void CMenuList::ForwardTap(float x, float y) {
    const CMenuWalk walk;
    // Every press, then every release, as a container passes them. By index, re-reading the vectors: a hook
    // may add children or rows (they see the next tap).
    for (const bool press : {true, false}) {
        const std::vector<IMenuObject*>& children = GetChildren();
        const size_t count = children.size();
        for (size_t index = 0; index < count && index < children.size(); ++index) {
            IMenuObject* child = children[index];
            // Checked again in the release pass, since a press hook may have condemned a child in
            // between.
            if (child == nullptr || IsRowTemplate(*child) || CMenuWalk::IsCondemned(*child)) {
                continue;
            }
            press ? child->OnTouchBegan(x, y) : child->OnTouchEnded(x, y);
        }
        for (int32_t index = 0; index < GetRowCount(); ++index) {
            if (CMenuSlide* row = m_rows.At(index)) {
                press ? row->OnTouchBegan(x, y) : row->OnTouchEnded(x, y);
            }
        }
    }
}

bool CMenuList::IsInTouchArea(float x, float y) const {
    // The casts drop the fraction and all four edges count as inside: with a right edge of 400, x
    // = 400.9 still hits.
    const auto px = static_cast<int32_t>(x);
    const auto py = static_cast<int32_t>(y);
    return px >= m_touchArea.left && px <= m_touchArea.right && py >= m_touchArea.top && py <= m_touchArea.bottom;
}

void CMenuList::OnTouchBegan(float x, float y) {
    if (!TakesTouches()) {
        return;
    }
    // Cleared before the tests, so a press outside the area does not inherit the state of an
    // earlier touch.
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
    // Without slide-in only a touch that began inside the area can scroll; with it, a finger
    // entering from outside counts too.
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
        // The container's version is named explicitly because the list's own override would clear
        // m_dragging again.
        CMenuContainer::OnTouchCancelled();
    }
}

void CMenuList::OnTouchEnded(float x, float y) {
    if (!TakesTouches()) {
        return;
    }
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    // A touch that does not belong to the list, or cannot be mapped, ends any drag without a fling
    // or a tap.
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
            ForwardTap(x, y);
        }
    }
    // The fling.
    m_targetX += m_velocityX;
    m_targetY += m_velocityY;
}

void CMenuList::OnTouchCancelled() {
    // No fling and no tap follow. The content stays where the finger left it until UpdateMotion,
    // no longer held off by the drag, brings it within the limits.
    m_dragging = false;
}

void CMenuList::OnCommand(const std::string& /*command*/, int /*value*/) {}
