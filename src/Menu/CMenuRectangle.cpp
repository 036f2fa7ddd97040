/*
 * Draws a filled rectangle and turns a press and release inside it into a call of its script hook.
 * PostLoad works out the rectangle in m_rect, which serves both the drawing and the touch test, so
 * the position and size setters rebuild it. The touch handlers only change the state; Update runs
 * the hook later, once the visual's animation has settled.
 */
#include "Menu/CMenuRectangle.h"

#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Script/CScriptManager.h"

#include <memory>

CMenuRectangle::CMenuRectangle(int32_t kind) : IMenuObject(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuRectangle::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuRectangle>(stream, *this, "menu_rectangle", 0);
}

void CMenuRectangle::ApplyTemplate(const CTemplateMenuRectangle& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_layoutSpriteId = record.sprites.value1;
    m_animSpriteId = record.sprites.value2;
    m_layoutFrame = record.layoutFrame;
    m_layoutModule = record.layoutModule;
    m_sizeModule = record.sizeModule;
    m_fillColour = record.colour.color1;
    m_initVisible = record.visible;
    m_initEnabled = record.enabled;
    // With this off, a touch has to begin inside to press the rectangle; sliding in from outside
    // does nothing.
    m_slideIn = false;
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && !record.script.empty()) {
        host->LoadChunk(record.script.c_str(), record.script.size(), "menu_rectangle", true);
    }
}

void CMenuRectangle::PostLoad() {
    CMenuSpriteAnim* visual = GetVisual();
    CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    visual->Setup(layout, CMenuManager::GetMenuSprite(m_animSpriteId), m_layoutFrame, m_layoutModule);
    m_x = visual->GetOffsetX() + visual->GetX();
    m_y = visual->GetOffsetY() + visual->GetY();
    m_originX = m_x;
    m_originY = m_y;
    if (m_sizeModule >= 0 && layout != nullptr) {
        SSpriteRect size;
        layout->GetFModuleRect(size, m_layoutFrame, m_sizeModule, 0, 0, 0);
        // Only the right and bottom of the size module count, measured from the layout position:
        // with m_x at 100 and a right side of 340 the width is 240.
        m_width = size.right - m_x;
        m_height = size.bottom - m_y;
    } else {
        m_width = visual->GetBoundsWidth();
        m_height = visual->GetBoundsHeight();
    }
    m_rect = {m_x, m_y, m_x + m_width, m_y + m_height};
    SetEnabled(m_initEnabled);
    SetVisible(m_initVisible);
    // Leaving state 0 is what lets the rectangle be drawn and take touches.
    m_state = m_nextState = kIdle;
}

void CMenuRectangle::Update(int dtMs) {
    CMenuSpriteAnim* visual = GetVisual();
    visual->Update(dtMs);
    // Without an animation sprite the visual's animation never ends: the click must not wait for it.
    const bool settled = visual->IsFinished() || (visual->GetAnimation() < 0 && !visual->IsLooping()) ||
                         visual->GetAnimSprite() == nullptr;
    if (!settled) {
        return;
    }
    if (m_state != kReleased) {
        m_state = m_nextState;
        return;
    }
    // The state is reset before the hook starts, so one release gives one click. Without a top
    // screen the click is dropped and not kept for later.
    m_state = m_nextState = kIdle;
    visual->Update(0);
    const CMenuManager* manager = CMenuManager::Get();
    if (manager != nullptr && manager->GetTopScreen() != nullptr) {
        // Looked up when it clicks, so that a copy finds the hook of its own id.
        StartHook(GetHookRef("Obj%d_OnClick"));
    }
}

void CMenuRectangle::Draw() {
    if (!IsVisible() || m_state == 0) {
        return;
    }
    // The first component goes into the lowest byte: 0x11, 0x22, 0x33, 0x44 give 0x44332211.
    const uint32_t colour = static_cast<uint32_t>(m_fillColour[0]) | (static_cast<uint32_t>(m_fillColour[1]) << 8) |
                            (static_cast<uint32_t>(m_fillColour[2]) << 16) |
                            (static_cast<uint32_t>(m_fillColour[3]) << 24);
    CPainter2D::Get().FillRect2D(colour, SClipRect{m_rect[0], m_rect[1], m_rect[2], m_rect[3]});
}

bool CMenuRectangle::TakesTouches() const {
    // A released rectangle takes no touches until Update has dealt with the click, so a quick
    // second touch cannot overwrite it.
    return IsEnabled() && IsVisible() && (m_state == kIdle || m_state == kActive);
}

bool CMenuRectangle::IsInside(float x, float y) const {
    float screenX = 0.0f;
    float screenY = 0.0f;
    if (!MapTouchToScreen(x, y, screenX, screenY)) {
        return false;
    }
    // The point is cut to whole pixels and both edges count: with a right side of 20, 20.9 is
    // inside and 21.0 is outside.
    const auto px = static_cast<int32_t>(screenX);
    const auto py = static_cast<int32_t>(screenY);
    return px >= m_rect[0] && px <= m_rect[2] && py >= m_rect[1] && py <= m_rect[3];
}

void CMenuRectangle::SetState(int32_t state) {
    // Update copies m_nextState into m_state, so both must change together or the new state would
    // be lost.
    m_state = state;
    m_nextState = state;
}

void CMenuRectangle::OnTouchBegan(float x, float y) {
    if (!TakesTouches()) {
        return;
    }
    m_pressedInside = IsInside(x, y);
    SetState(m_pressedInside ? kActive : kIdle);
}

void CMenuRectangle::OnTouchMoved(float x, float y) {
    if (!TakesTouches() || !(m_slideIn || m_pressedInside)) {
        return;
    }
    // A finger that began inside may leave and come back: it goes idle outside and active again
    // inside, as m_pressedInside stays set.
    SetState(IsInside(x, y) ? kActive : kIdle);
}

void CMenuRectangle::OnTouchEnded(float x, float y) {
    if (!TakesTouches() || !(m_slideIn || m_pressedInside)) {
        return;
    }
    // Releasing outside gives up the press without running the hook.
    SetState(IsInside(x, y) ? kReleased : kIdle);
}

void CMenuRectangle::OnTouchCancelled() {
    if (TakesTouches()) {
        SetState(kIdle);
    }
}

void CMenuRectangle::SetPosition(int32_t x, int32_t y) {
    // Only the current place moves; m_originX and m_originY keep the one PostLoad found.
    m_x = x;
    m_y = y;
    m_rect = {x, y, x + m_width, y + m_height};
}

void CMenuRectangle::SetSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    m_rect = {m_x, m_y, m_x + width, m_y + height};
}
