#include "Menu/CMenuScreen.h"

#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Script/CScriptManager.h"

#include "GameThread/GameThreadState.h"
#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

#include <memory>

namespace {
// Menu sprite ids below this name no sheet.
constexpr int32_t kFirstMenuSpriteId = 2;
} // namespace

CMenuScreen::CMenuScreen() : CMenuContainer(kKindScreen) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

void CMenuScreen::PostLoad() {
    CMenuSpriteAnim* visual = GetVisual();
    if (m_layoutSpriteId < kFirstMenuSpriteId || m_animSpriteId < kFirstMenuSpriteId || visual == nullptr) {
        m_visualState = 4;
        return;
    }
    visual->Setup(CMenuManager::GetMenuSprite(m_layoutSpriteId), CMenuManager::GetMenuSprite(m_animSpriteId),
                  m_layoutFrame, m_layoutModule);
    CMenuContainer::PostLoad();
    visual->SetAnimation(m_enterAnim, false);
    m_visualState = 1;
    m_nextVisualState = 2;
}

void CMenuScreen::ApplyNextVisualState() {
    CMenuSpriteAnim* visual = GetVisual();
    const int32_t applied = m_nextVisualState;
    switch (applied) {
    case 0:
        visual->SetAnimation(-1, true);
        break;
    case 1:
        visual->SetAnimation(m_enterAnim, false);
        m_nextVisualState = 2;
        break;
    case 2:
        visual->SetAnimation(m_idleAnim, true);
        break;
    case 3:
        visual->SetAnimation(m_exitAnim, false);
        m_nextVisualState = 0;
        break;
    default:
        return;
    }
    m_visualState = applied;
}

void CMenuScreen::Update(int dtMs) {
    if (CMenuSpriteAnim* visual = GetVisual(); visual != nullptr && m_visualState != 4) {
        visual->Update(dtMs);
        if (visual->IsFinished() || (visual->GetAnimation() < 0 && !visual->IsLooping())) {
            ApplyNextVisualState();
        }
    }
    CMenuContainer::Update(dtMs);
}

void CMenuScreen::Draw() {
    if (m_currentLevel == 0) {
        return;
    }
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    if (CMenuSpriteAnim* visual = GetVisual(); visual != nullptr && m_visualState != 4) {
        visual->Draw();
    }
    for (IMenuObject* child : GetChildren()) {
        if (child != nullptr) {
            child->Draw();
        }
    }
    if (driver != nullptr) {
        driver->endScene2D();
    }
}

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
