/*
 * Gives the in-level dialogs their shared drawing, text lookup and way back to the menus. A paint
 * starts with BeginPaint, then asks PaintNoticeInstead; only when that returns false does the
 * dialog draw itself and finish with EndPaint. The clip rectangle is state shared with the other
 * sprite drawing, so code that changes it has to restore it.
 */
#include "Screens/ChatboardDialog.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/gxGameState.h"

#include "vantor/video/IVideoDriver.h"

namespace ChatboardDialog {

namespace {

constexpr int32_t kExternalDisplayWidth = 2048;
constexpr int32_t kExternalDisplayMode = 1;
constexpr int32_t kExternalNoticeString = 1715;

} // namespace

CSprite* FindSheet() {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr ? sprites->GetSprite(kSprite) : nullptr;
}

const char* LocalisedString(int32_t stringId) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(stringId) : nullptr;
    return text != nullptr ? text : "";
}

bool IsOnlineTournamentMatch() {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const COnlineHub* hub = COnlineHub::Get();
    return session != nullptr && !session->IsLocalConnection() && hub != nullptr && hub->GetTournamentId() > 0;
}

void SendTrackingEvent(int32_t event, bool tournament) {
    if (CGame* game = GetGameIfCreated()) {
        game->SendLevelTrackingEvent(event, GameMpManager::IsMultiplayerGame(), tournament);
    }
}

void ReturnToMenus() {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    CStateStack& stack = game->GetStateStack();
    // Clear may destroy the state that called, so from here on only the local stack reference and
    // the new loading state are used.
    stack.Clear();
    auto* loading = new CMenuLoadingState(false, false);
    stack.PushState(loading);
    loading->ResetTouchListeners();
    stack.MarkChanged();
}

bool IsExternalDisplayFrame() {
    const CGame* game = GetGameIfCreated();
    return ScreenWidth == kExternalDisplayWidth && game != nullptr && game->GetDisplayMode() == kExternalDisplayMode;
}

void FillVeil(int32_t width, int32_t height) {
    // A copy, not a reference: the next call overwrites the shared clip, and the copy restores it
    // after the fill.
    const SClipRect clip = SpriteClipRect;
    const SClipRect veil{0, 0, width, height};
    SetClipRectFrom(veil);
    CPainter2D::Get().FillRect2D(kVeilColour, veil);
    SetClipRectFrom(clip);
}

void PaintExternalDisplayNotice() {
    FillVeil(1280, 720);
    DrawText(LocalisedString(kExternalNoticeString), 640, 360, kCentredAnchor);
}

void DrawText(const char* text, int32_t x, int32_t y, int32_t anchor) {
    if (CFont* font = CSpriteManager::GetCachedFont(kMediumFont)) {
        font->DrawString(text, x, y, anchor, 255, 0, CFont::kWholeText, nullptr, false);
    }
}

SPaint BeginPaint() {
    SPaint paint;
    paint.driver = gxGameState::GetPaintDriver(paint.width, paint.height);
    // Half the difference centres the stored screen: a viewport 1280 wide and a screen 960 wide
    // give a shift of 160. A viewport smaller than the screen gives a negative shift.
    paint.shiftX = (paint.width - ScreenWidth) / 2;
    paint.shiftY = (paint.height - ScreenHeight) / 2;
    if (paint.driver != nullptr) {
        paint.driver->beginScene2D();
    }
    return paint;
}

bool PaintNoticeInstead(const SPaint& paint) {
    if (!IsExternalDisplayFrame()) {
        return false;
    }
    // The notice closes the scene itself, so a caller that gets true must not call EndPaint as
    // well, which would end the scene twice.
    PaintExternalDisplayNotice();
    if (paint.driver != nullptr) {
        paint.driver->endScene2D();
    }
    return true;
}

void EndPaint(gxGameState& state, const SPaint& paint) {
    // The additive frames are painted before the scene ends, so they belong to the dialog's own
    // scene.
    state.PaintAdditiveFrames(paint.driver, false);
    if (paint.driver != nullptr) {
        paint.driver->endScene2D();
    }
}

void SetShiftedClip(const SClipRect& clip, int32_t shiftX, int32_t shiftY) {
    SetClipRectFrom(SClipRect{clip.left + shiftX, clip.top + shiftY, clip.right + shiftX, clip.bottom + shiftY});
}

} // namespace ChatboardDialog
