// The running level's whole frame on one display: the world (or the menu background where the world is not
// shown), then the HUD and the 2-D overlay.
#include "HUD/CInGameInterface.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Menu/MenuLayout.h"
#include "Objects/CGameObject.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Render/CTrailManager.h"
#include "Render/CVeskSceneManager.h"
#include "Screens/CStateStack.h"
#include "Screens/gxGameState.h"

#include "vantor/CDevice.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace {

// What each display shows of the level.
constexpr int kFrameRoleControls = 2;
constexpr int kFrameRoleHud = 3;
constexpr int kFrameRoleWorld = 4;

constexpr const char* kMenuBackgroundSheet = "menu_background.bsprite";

bool IsRoleShown(const CGame* game, int role) {
    // Without the application (tests of the frame alone) everything is shown on the one screen.
    return game == nullptr || game->IsLayoutVariantActive(role);
}

// The screen on top shows the running level with its HUD: the game play itself or one of the in-game screens.
bool TopShowsLevelOverlay(CGame* game) {
    const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    return top == nullptr || top->IsType(StateTypeId::kGameplay) ||
           top->IsType(CInGameInterface::kControlsCustomizeType) || top->IsType(CInGameInterface::kInGameScreenType);
}

// The weapon zoom asked for since the last frame widens or narrows the camera while it looks through the weapon.
void ApplyPendingZoom(CLevel& level, vantor::scene::ICameraSceneNode& camera) {
    if (!level.IsWeaponZoomApplied()) {
        return;
    }
    const PlayerComponent* player = level.GetPlayerComponent();
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    const CGameObject* weapon = weapons != nullptr ? weapons->GetCurrentWeaponObject() : nullptr;
    if (weapon == nullptr || weapon->GetSceneNode().get() != &camera) {
        return;
    }
    camera.setFovy(camera.getFovy() + level.GetWeaponZoomOffset());
    level.SetWeaponZoomApplied(false);
}

} // namespace

void CInGameInterface::DrawFrame() {
    CGame* game = GetGameIfCreated();
    const bool controls = IsRoleShown(game, kFrameRoleControls);
    const bool hud = IsRoleShown(game, kFrameRoleHud);
    const bool world = IsRoleShown(game, kFrameRoleWorld);
    if (!controls && !hud && !world) {
        return;
    }
    if (world) {
        DrawWorld();
        if (!TopShowsLevelOverlay(game)) {
            // Under other screens only the world and the fade over it.
            vantor::video::IVideoDriver* driver = GetEngineVideoDriver();
            int32_t width = 0;
            int32_t height = 0;
            GetLayoutViewportSize(width, height);
            if (driver != nullptr) {
                driver->beginScene2D();
            }
            DrawScriptFade(width, height);
            if (driver != nullptr) {
                driver->endScene2D();
            }
            return;
        }
    } else if (game == nullptr || game->GetRenderedDisplay() == 0) {
        DrawMenuBackground();
    }
    // The 3-D HUD under the overlay, when the level has one.
    if (ILevelUi* ui = m_level != nullptr ? m_level->GetUi() : nullptr) {
        ui->DrawHud();
    }
    DrawOverlay();
}

bool CInGameInterface::DrawWorld() {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera =
        scene != nullptr ? scene->getActiveCamera() : vantor::Ptr<vantor::scene::ICameraSceneNode>();
    if (!camera) {
        return false;
    }
    // The trails follow the nodes the animation step just moved.
    scene->onAnimate(vantor::scene::CSceneManager::kReadTimer, false);
    if (CTrailManager* trails = CTrailManager::Get()) {
        trails->Update();
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    camera->recalculateViewMatrix();
    if (height > 0) {
        camera->setAspect(static_cast<float>(width) / static_cast<float>(height));
    }
    if (m_level != nullptr) {
        ApplyPendingZoom(*m_level, *camera);
    }
    scene->drawAll(nullptr, false, true);
    FinishSceneDraw();
    return true;
}

void CInGameInterface::FinishSceneDraw() {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    // The camera is held while the frame's lists let go of it.
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera =
        scene != nullptr ? scene->getActiveCamera() : vantor::Ptr<vantor::scene::ICameraSceneNode>();
    if (auto* vesk = dynamic_cast<CVeskSceneManager*>(scene)) {
        vesk->ClearLightLists();
    }
}

void CInGameInterface::DrawMenuBackground() {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return;
    }
    CSprite* sheet = sprites->GetSprite(kMenuBackgroundSheet);
    if (sheet == nullptr) {
        sprites->LoadSprite(kMenuBackgroundSheet, false, true, 0, 0);
        sheet = sprites->GetSprite(kMenuBackgroundSheet);
    }
    if (sheet == nullptr) {
        return;
    }
    const float base = sheet->GetUniformScale();
    const float cover = std::max(static_cast<float>(ScreenWidth) / MenuDesignWidth,
                                 static_cast<float>(ScreenHeight) / MenuDesignHeight);
    sheet->SetScale(base * cover, base * cover);
    SetClipRectFrom(SClipRect{0, 0, ScreenWidth, ScreenHeight});
    vantor::video::IVideoDriver* driver = GetEngineVideoDriver();
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    sheet->PaintFrame(0, 0.0f, 0.0f, 0, 255);
    if (driver != nullptr) {
        driver->endScene2D();
    }
    ResetClipRect();
    sheet->SetScale(base, base);
}
