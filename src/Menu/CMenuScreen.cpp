#include "Menu/CMenuScreen.h"

#include "Menu/CMenuManager.h"
#include "Script/CScriptManager.h"

CMenuScreen::CMenuScreen() : CMenuContainer(kKindScreen) {}

bool CMenuScreen::Load(CDataStream& stream) {
    CTemplateSimpleScreen screen;
    if (!ReadMenuTemplate(stream, screen, "screen", 0)) {
        return false;
    }
    SetId(screen.id);
    m_layoutSpriteId = screen.layoutSpriteId;
    m_animSpriteId = screen.animSpriteId;
    m_overlayScreenId = screen.overlayScreenId;
    m_keepObject31061 = screen.keepObject31061;
    m_keepObject31060 = screen.keepObject31060;
    m_layoutFrame = screen.layoutFrame;
    m_layoutModule = screen.layoutModule;
    m_enterAnim = screen.enterAnim;
    m_idleAnim = screen.idleAnim;
    m_exitAnim = screen.exitAnim;
    m_placementName = screen.placementName;
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && !screen.script.empty()) {
        host->LoadChunk(screen.script.c_str(), screen.script.size(), "menu", true);
    }
    return true;
}

void CMenuScreen::OnPush() {
    m_currentLevel = 0;
    m_targetLevel = 1;
}

void CMenuScreen::Close() {
    m_closing = true;
    if (CMenuManager* manager = CMenuManager::Get()) {
        manager->SetCloseOnNextPush();
    }
}

void CMenuScreen::UpdatePlacement(int /*dtMs*/) {
    if (m_currentLevel == m_targetLevel) {
        return;
    }
    m_currentLevel += m_currentLevel < m_targetLevel ? 1 : -1;
    CMenuManager* manager = CMenuManager::Get();
    if (m_currentLevel == 0) {
        if (manager != nullptr) {
            manager->PopScreen();
        }
    } else if (m_currentLevel == 1) {
        OnActivated();
    } else if (m_currentLevel == 2 && m_closing) {
        m_closing = false;
        if (manager != nullptr) {
            manager->RemoveScreenBelowTop();
        }
    }
}

void CMenuScreen::OnCommand(const std::string& command, int value) {
    if (command == "close_screen") {
        Close();
        return;
    }
    CMenuContainer::OnCommand(command, value);
}
