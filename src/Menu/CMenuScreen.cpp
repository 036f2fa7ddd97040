/*
 * Loads one menu screen, steps its sprite animations and command queue, and draws it with its
 * children. Load reads the record and finds the script hooks, and PostLoad sets up the visual and
 * starts the enter animation. Each Update advances the visual, then runs the queued commands,
 * through which navigation reaches the manager, and then updates the children. Draw changes global
 * clip, scale and blend settings, so it has to put them in order again before it returns.
 */
#include "Menu/CMenuScreen.h"

#include "HUD/CSprite.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/CRTTMenuObject.h"
#include "Script/CScriptManager.h"

#include "GameThread/GameThreadState.h"
#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
// Menu sprite ids below this name no sheet.
constexpr int32_t kFirstMenuSpriteId = 2;
} // namespace

CMenuScreen::CMenuScreen() : CMenuContainer(kKindScreen) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

void CMenuScreen::PostLoad() {
    CMenuSpriteAnim* visual = GetVisual();
    // State 4 keeps Update and Draw away from the visual. This return also skips the container's
    // PostLoad.
    if (m_layoutSpriteId < kFirstMenuSpriteId || m_animSpriteId < kFirstMenuSpriteId || visual == nullptr) {
        m_visualState = 4;
        return;
    }
    visual->Setup(CMenuManager::GetMenuSprite(m_layoutSpriteId), CMenuManager::GetMenuSprite(m_animSpriteId),
                  m_layoutFrame, m_layoutModule);
    CMenuContainer::PostLoad();
    visual->SetAnimation(m_enterAnim, false);
    m_visualState = 1;
    // Update switches to the idle animation once the enter animation is over.
    m_nextVisualState = 2;
}

void CMenuScreen::ApplyNextVisualState() {
    CMenuSpriteAnim* visual = GetVisual();
    // Kept in a local because entering and leaving overwrite m_nextVisualState with their
    // follow-up: 1 leads to 2, and 3 leads to 0. Idle names no follow-up, so it stays the next
    // state until another is set.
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
        // A negative animation has no end to wait for, so unless it loops it counts as finished
        // and the next state can follow.
        if (visual->IsFinished() || (visual->GetAnimation() < 0 && !visual->IsLooping())) {
            ApplyNextVisualState();
        }
    }
    // QueueGoToScreen and Close only queue their text; the manager is called from here, before the
    // children are updated.
    for (const std::string& command : TakePendingCommands()) {
        HandleCommand(command);
    }
    CMenuContainer::Update(dtMs);
}

void CMenuScreen::Draw() {
    if (m_currentLevel == 0 && m_levelTime == 0) {
        // The card has not started to appear.
        return;
    }
    CMenuManager* manager = CMenuManager::Get();
    // The clip rectangle is global, so the caller's is put back at the end. In between, drawing is
    // limited to the menu's size.
    const SClipRect savedClip = SpriteClipRect;
    if (manager != nullptr) {
        SetClipRect(0, 0, manager->GetMenuWidth(), manager->GetMenuHeight());
    }
    if (m_renderTarget != nullptr) {
        m_renderTarget->Begin(true);
    }
    DrawContent();
    if (m_renderTarget != nullptr) {
        m_renderTarget->End();
    }
    SetClipRectFrom(savedClip);
    // The scale flag is not saved like the clip: it is set to 1 whatever it was before.
    SpriteScaleEnabled = 1;
}

void CMenuScreen::DrawContent() {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    std::vector<TAdditiveFrames>& additive = GetAdditiveFrames();
    // The list is emptied before each screen, or frames gathered for an earlier drawing would be
    // painted again. It is read only after the visual and all children have drawn.
    additive.clear();
    if (CMenuSpriteAnim* visual = GetVisual(); visual != nullptr && m_visualState != 4) {
        visual->Draw();
    }
    for (IMenuObject* child : GetChildren()) {
        if (child != nullptr) {
            child->Draw();
        }
    }
    if (driver != nullptr) {
        // The batched 2-D geometry goes first, so that the additive frames light what is under them.
        driver->flushBatch();
    }
    // The blend settings are global as well; without restoring them, sprites drawn later would
    // also use the additive pass's mode.
    const uint8_t savedOverride = SpriteBlendOverride;
    const int savedMode = SpriteBlendMode;
    SpriteBlendOverride = 1;
    SpriteBlendMode = 1;
    // These frames come after all the children, so they lie over the whole screen and not just
    // over the widget they belong to.
    for (const TAdditiveFrames& entry : additive) {
        if (entry.visual != nullptr && entry.visual->GetAnimSprite() != nullptr) {
            entry.visual->GetAnimSprite()->PaintFrame(entry.frame, static_cast<float>(entry.x),
                                                      static_cast<float>(entry.y), 0, 255);
        }
    }
    SpriteBlendOverride = savedOverride;
    SpriteBlendMode = savedMode;
    if (driver != nullptr) {
        driver->endScene2D();
    }
}

bool CMenuScreen::Load(CDataStream& stream) {
    CTemplateSimpleScreen screen;
    // A record that cannot be read leaves the screen's fields untouched.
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
    m_startScreen = screen.startScreen;
    CScriptManager* host = CScriptManager::GetInstance();
    // The script is loaded before the hooks are looked up, since it may define them. The id must
    // be set by then too, because it is part of their names: id 12 gives "Obj12_OnEnter".
    if (host != nullptr && !screen.script.empty()) {
        host->LoadChunk(screen.script.c_str(), screen.script.size(), "menu", true);
    }
    m_onEnter = GetHookRef("Obj%d_OnEnter");
    m_onEnterFinished = GetHookRef("Obj%d_OnEnterFinished");
    m_onExit = GetHookRef("Obj%d_OnExit");
    return true;
}

void CMenuScreen::QueueGoToScreen(int32_t id) {
    // -1 gives "prev_screen" and 7 gives "goto_screen:7", the forms that OnCommand takes apart.
    QueueCommand(id == -1 ? std::string("prev_screen") : "goto_screen:" + std::to_string(id));
}

void CMenuScreen::Close() {
    // IsClosing reports this at once, while the manager hears of it only when the queued command
    // runs.
    m_closing = true;
    QueueCommand("close_screen");
}

void CMenuScreen::OnCommand(const std::string& command, int value) {
    CMenuManager* manager = CMenuManager::Get();
    // Filled by sscanf, which returns 1 only when a number follows the prefix: "goto_screen:7"
    // gives 7, while "goto_screen:" alone is passed on like an unknown command.
    int id = 0;
    if (command == "close_screen") {
        // The command alone (a script's) closes the screen as Close does.
        m_closing = true;
        if (manager != nullptr) {
            manager->SetCloseOnNextPush();
        }
    } else if (std::sscanf(command.c_str(), "goto_screen:%d", &id) == 1) {
        if (manager != nullptr) {
            manager->GoToScreen(id);
        }
    } else if (command == "prev_screen") {
        if (manager != nullptr) {
            manager->PrevScreen();
        }
    } else {
        CMenuContainer::OnCommand(command, value);
    }
}
