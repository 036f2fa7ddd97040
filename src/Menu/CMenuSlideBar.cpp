/*
 * Places one button frame on a straight line between two layout modules, at a fraction set by a
 * call or a command. The loaded record is only stored at first; PostLoad turns its module numbers
 * into end points, and every change of the fraction then recomputes the button's offset. Draw adds
 * that offset to the visual's position, and paints nothing until PostLoad has run.
 */
#include "Menu/CMenuSlideBar.h"

#include "HUD/CSprite.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

CMenuSlideBar::CMenuSlideBar(int32_t kind) : IMenuObject(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuSlideBar::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuSlideBar>(stream, *this, "menu_slide_bar", 0);
}

void CMenuSlideBar::ApplyTemplate(const CTemplateMenuSlideBar& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_layoutSpriteId = record.layoutSpriteId;
    m_animSpriteId = record.animSpriteId;
    m_layoutFrame = record.layoutFrame;
    m_layoutModule = record.layoutModule;
    m_startModule = record.startModule;
    m_endModule = record.endModule;
    m_buttonFrame = record.buttonFrame;
    m_initVisible = record.visible;
    m_initEnabled = record.enabled;
}

void CMenuSlideBar::PostLoad() {
    CMenuSpriteAnim* visual = GetVisual();
    visual->Setup(CMenuManager::GetMenuSprite(m_layoutSpriteId), CMenuManager::GetMenuSprite(m_animSpriteId),
                  m_layoutFrame, m_startModule);
    // Without a layout sprite the end points keep their values, 0 on a fresh bar, so the button
    // stays at the visual's own place.
    if (const CSprite* layout = visual->GetLayoutSprite()) {
        SSpriteRect start;
        SSpriteRect end;
        layout->GetFModuleRect(start, m_layoutFrame, m_startModule, 0, 0, 0);
        layout->GetFModuleRect(end, m_layoutFrame, m_endModule, 0, 0, 0);
        m_startX = start.left;
        m_startY = start.top;
        m_endX = end.left;
        m_endY = end.top;
    }
    // A fraction set before this point is dropped; the end points must be known before the offset
    // is computed.
    m_position = 0.0f;
    UpdateButtonPosition();
    SetEnabled(m_initEnabled);
    SetVisible(m_initVisible);
    m_resolved = 1;
}

void CMenuSlideBar::SetButtonPosition(float position) {
    // NaN fails both comparisons and ends as 0.
    m_position = position > 1.0f ? 1.0f : std::max(0.0f, position);
    UpdateButtonPosition();
}

void CMenuSlideBar::UpdateButtonPosition() {
    // Linear between the ends, the fraction cut off: from 100 to 301 at 0.25 gives 150.25, stored
    // as 150.
    m_buttonX = static_cast<int32_t>(m_startX + (m_endX - m_startX) * m_position);
    m_buttonY = static_cast<int32_t>(m_startY + (m_endY - m_startY) * m_position);
}

void CMenuSlideBar::Update(int dtMs) {
    GetVisual()->Update(dtMs);
}

void CMenuSlideBar::Draw() {
    if (!IsVisible() || m_resolved == 0) {
        return;
    }
    const CMenuSpriteAnim* visual = GetVisual();
    if (CSprite* sprite = visual->GetAnimSprite()) {
        sprite->PaintFrame(m_buttonFrame, static_cast<float>(visual->GetX() + m_buttonX),
                           static_cast<float>(visual->GetY() + m_buttonY), 0, 255);
    }
}

void CMenuSlideBar::OnCommand(const std::string& command, int /*value*/) {
    std::string argument;
    if (menutext::CommandArgument(command, "SetDisplayFrame ", argument)) {
        // Text that is no number reads as 0.
        m_buttonFrame = std::atoi(argument.c_str());
    }
    if (menutext::CommandArgument(command, "SetButtonPosition ", argument)) {
        SetButtonPosition(static_cast<float>(std::atof(argument.c_str())));
    }
}


