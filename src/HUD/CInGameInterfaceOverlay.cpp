// The 2-D overlay of a running level in its fixed order, which decides what covers what: the multiplayer
// markers, the cinematic bars, the script fade and the white flash, the HUD layers and the controls, the
// dialogue and message lines, the multiplayer texts and lists, and last the level's texts.
#include "HUD/CInGameInterface.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CFont.h"
#include "HUD/CLevelInterface.h"
#include "HUD/CLevelUi.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/PlayerComponent.h"
#include "Save/CloudSaveServices.h"

#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Paints one pass of the overlay between beginScene2D and endScene2D, with DrawOverlay calling the
// other draw methods in painting order. They read what to show from the level, the multiplayer
// session and m_state, and the methods defined here accept a null level. Small helpers turn
// counters and times into bar heights, alphas and text. Drawing has side effects: the script fade
// and the white flash write their counters back to the level, so an additional DrawOverlay call
// also moves the flash on.
constexpr int32_t kFontMediumKind = 1;
constexpr uint32_t kOverlayOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kHalfBlack = 0x7F000000u;
constexpr float kLetterboxBarPixels = 20.0f;
constexpr int32_t kFlashStep = 10;
constexpr int32_t kSavedNoticeFullMs = 500;
constexpr int32_t kSavedTextId = 622;
constexpr int32_t kSavedToICloudTextId = 1490;
constexpr int kRoleControls = 2;
// A text drawn whole.
constexpr int kWholeText = 0x10000;
constexpr int32_t kMatchTimerWidth = 100;
constexpr int32_t kMatchTimerHeight = 28;

// A null font or text draws nothing, so callers can hand over the result of GetCachedFont
// unchecked.
void DrawOverlayText(CFont* font, const char* text, int32_t x, int32_t y, int32_t anchor, int32_t alpha,
                     int32_t end = kWholeText) {
    if (font != nullptr && text != nullptr) {
        font->DrawString(text, x, y, anchor, alpha, 0, end, nullptr, false);
    }
}

// The last four arguments are edges, not a width and height, and the colour carries its alpha in
// the top byte.
void Fill(uint32_t color, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CPainter2D::Get().FillRect2D(color, SClipRect{left, top, right, bottom});
}

// Without a game the frame time is 0, which leaves a timer that subtracts it standing still.
int32_t FrameTimeMs() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameGameDelta() : 0;
}

} // namespace

// Growing bars are measured against target, shrinking ones against start, as a share of 20 pixels.
// With current 250 and target 1000 the height is 5; with current 500, target 0 and start 1000 it
// is 10. A current of 0 gives no bar, and equal non-zero values give the full one.
float CInGameInterface::LetterboxHeight(int32_t current, int32_t target, int32_t start) {
    const auto c = static_cast<float>(current);
    if (current < target && current != 0) {
        return kLetterboxBarPixels * c / static_cast<float>(target);
    }
    if (current > target && start != 0) {
        return kLetterboxBarPixels * c / static_cast<float>(start);
    }
    return current == target && current != 0 ? kLetterboxBarPixels : 0.0f;
}

int32_t CInGameInterface::ScriptFadeAlpha(int32_t timeLeftMs, int32_t durationMs, int32_t mode) {
    if (durationMs <= 0) {
        // A fade of no duration stands at its end: gone from the colour, or holding it.
        return mode == CLevel::SCRIPT_FADE_OUT ? 255 : 0;
    }
    // A fade-in shows the time left, so its alpha falls; the other direction shows the time
    // elapsed. With 500 of 2000 ms left that gives 63 and 191. The 64-bit product cannot overflow
    // on long fades, and the clamp covers a time left outside the duration.
    const int64_t shown = mode == CLevel::SCRIPT_FADE_IN ? timeLeftMs : durationMs - timeLeftMs;
    return static_cast<int32_t>(std::clamp<int64_t>(shown * 255 / durationMs, 0, 255));
}

int32_t CInGameInterface::SavedNoticeAlpha(int32_t timeLeftMs) {
    return timeLeftMs >= kSavedNoticeFullMs ? 255 : timeLeftMs * 255 / 2000;
}

std::string CInGameInterface::FormatMatchTimer(int32_t levelTimeMs) {
    const int32_t minutes = levelTimeMs / 60000;
    const int32_t seconds = levelTimeMs / 1000 % 60;
    std::string text;
    // 599999 is the last millisecond before ten minutes, so shorter times get a leading zero for
    // the minutes.
    if (levelTimeMs <= 599999) {
        text += '0';
    }
    text += std::to_string(minutes);
    if (seconds <= 9) {
        text += '0';
    }
    text += std::to_string(seconds);
    return text;
}

// Text longer than the buffer is cut, and the last byte stays zero as the terminator. An empty
// text clears the message. The buffer is wiped before the copy, so the argument must not be a view
// into it.
void CInGameInterface::SetMatchMessage(std::string_view text) {
    m_state.matchMessage.fill('\0');
    const size_t length = std::min(text.size(), m_state.matchMessage.size() - 1);
    std::memcpy(m_state.matchMessage.data(), text.data(), length);
}

void CInGameInterface::DrawMatchTimer(CFont* font, int32_t alpha) {
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    const int32_t left = (width - kMatchTimerWidth) / 2;
    // The distance from the top scales with the layout while the plate keeps its pixel size: at
    // scale 1 and width 480 it spans 190 to 290 across and 50 to 78 down.
    const auto top = static_cast<int32_t>(GetLayoutScaleY() * 50.0f);
    Fill(kHalfBlack, left, top, left + kMatchTimerWidth, top + kMatchTimerHeight);
    const std::string text = FormatMatchTimer(m_level != nullptr ? m_level->GetLevelTime() : 0);
    DrawOverlayText(font, text.c_str(), width / 2, top + kMatchTimerHeight / 2, 0x22, alpha);
}

void CInGameInterface::DrawMatchMessage() {
    // A zero first byte means that no message is set.
    if (!GameMpManager::IsMultiplayerGame() || m_state.matchMessage[0] == '\0') {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    DrawOverlayText(CSpriteManager::GetCachedFont(kFontMediumKind), m_state.matchMessage.data(), width / 2,
                    LayoutToScreenY(65), 0x42, 255);
}

// Later calls cover earlier ones, so moving a call changes what is visible. An early return added
// between the two driver calls would leave the 2-D scene open.
void CInGameInterface::DrawOverlay() {
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    vantor::video::IVideoDriver* driver = GetEngineVideoDriver();
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    DrawFlagMarkers();
    if (session != nullptr && session->IsGameMode7()) {
        DrawPlayerMarkers();
        DrawMatchTimer(CSpriteManager::GetCachedFont(kFontMediumKind), 255);
        DrawScoreStrip();
    }
    if (session != nullptr && session->IsGameMode4()) {
        DrawCapturePoints();
    }
    // The upper bar goes below the fades and the HUD, while the lower bar is drawn after the HUD
    // and covers it.
    DrawLetterbox(true, width, height);
    DrawScriptFade(width, height);
    DrawWhiteFlash(width, height);
    // The controls first: the HUD's gauges are laid over two of them.
    DrawInterfaceLayers();
    DrawHud(m_level != nullptr ? m_level->GetHudAlpha() : 255);
    DrawAimLabel();
    DrawLetterbox(false, width, height);
    if (auto* ui = m_level != nullptr ? dynamic_cast<CLevelUi*>(m_level->GetUi()) : nullptr) {
        ui->GetDialogue().Draw();
        ui->GetMessageLines().Draw();
    }
    if (session != nullptr) {
        DrawMultiplayerLayers();
    }
    DrawTimedText();
    DrawSavedNotice(width, height);
    DrawStatusLine(width, height);
    if (m_level != nullptr) {
        m_level->DrawScreenItems();
    }
    if (driver != nullptr) {
        driver->endScene2D();
    }
}

void CInGameInterface::DrawLetterbox(bool upper, int32_t width, int32_t height) {
    if (m_level == nullptr) {
        return;
    }
    const CLevel::SLetterbox& bars = m_level->GetLetterbox();
    const float bar = LetterboxHeight(bars.current, bars.target, bars.start);
    // The exact comparison works because LetterboxHeight returns a literal zero when there is no
    // bar.
    if (bar == 0.0f) {
        return;
    }
    if (upper) {
        Fill(kOverlayOpaqueBlack, 0, 0, width, static_cast<int32_t>(bar));
    } else {
        // The top edge is truncated after the subtraction, so a bar of 5.5 pixels fills 6 rows
        // here but 5 rows at the top of the screen.
        Fill(kOverlayOpaqueBlack, 0, static_cast<int32_t>(static_cast<float>(height) - bar), width, height);
    }
}

void CInGameInterface::DrawScriptFade(int32_t width, int32_t height) {
    if (m_level == nullptr) {
        return;
    }
    const int32_t mode = m_level->GetScriptFadeKind();
    int32_t left = m_level->GetScriptFadeTimeLeft();
    const int32_t duration = m_level->GetScriptFadeDuration();
    if (left < 1 || duration < 1) {
        // Run out: only a fade to the colour holds it.
        if (mode != CLevel::SCRIPT_FADE_OUT) {
            return;
        }
        // A negative rest is reset in the level too; with 0 left, ScriptFadeAlpha gives 255 and
        // the colour stays solid.
        if (left < 0) {
            left = 0;
            m_level->SetScriptFadeTimeLeft(0);
        }
    } else if (mode != CLevel::SCRIPT_FADE_IN && mode != CLevel::SCRIPT_FADE_OUT) {
        return;
    }
    const auto alpha = static_cast<uint32_t>(ScriptFadeAlpha(left, duration, mode));
    const uint32_t color = m_level->GetScriptFadeColor();
    // The level's colour has red and blue in the opposite order to the painter's, so the outer
    // bytes change places: colour 0x112233 with alpha 0x80 becomes 0x80332211.
    const uint32_t word = alpha << 24 | (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
    Fill(word, 0, 0, width, height);
}

// Runs in two phases: solid white while timeLeftMs lasts, then a fall in alpha. From 255 the fall
// paints 25 frames, the last at alpha 5, and the next call ends it below zero.
void CInGameInterface::DrawWhiteFlash(int32_t width, int32_t height) {
    if (m_level == nullptr) {
        return;
    }
    CLevel::SOverlayFade& flash = m_level->GetOverlayFade();
    if (flash.timeLeftMs >= 1) {
        Fill(kOpaqueWhite, 0, 0, width, height);
        flash.timeLeftMs -= FrameTimeMs();
        return;
    }
    if (flash.alpha >= 1) {
        // Ten alpha steps a frame, whatever the frame's time.
        flash.alpha -= kFlashStep;
        if (flash.alpha > 0) {
            Fill(static_cast<uint32_t>(flash.alpha) << 24 | 0xFFFFFFu, 0, 0, width, height);
        }
    }
}

// Without a game the layout check is passed over and the view is still drawn; with one, the
// controls variant must be active.
void CInGameInterface::DrawInterfaceLayers() {
    const CGame* game = GetGameIfCreated();
    if (m_level == nullptr || (game != nullptr && !game->IsLayoutVariantActive(kRoleControls))) {
        return;
    }
    const auto* ui = dynamic_cast<const CLevelUi*>(m_level->GetUi());
    if (CLevelInterface* view = ui != nullptr ? ui->GetCurrentView() : nullptr) {
        view->Draw();
    }
}

void CInGameInterface::DrawMultiplayerLayers() {
    DrawStartCountdown();
    DrawTargetName();
    DrawModeStatus();
    DrawPlayerNotices();
    DrawServerMessage();
    DrawMatchMessage();
    DrawPlayerPerkIcons();
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Mode 7 goes without the radar; its player markers, timer and score strip were painted
    // earlier by DrawOverlay.
    if (session == nullptr || !session->IsGameMode7()) {
        DrawRadar();
    }
    DrawCaptureGauge();
    DrawEntryList(m_state.killFeed, kKillArea);
    DrawEntryList(m_state.signatures, kSignatureArea);
    DrawEntryList(m_state.chat, kChatArea);
    // On screens lower than 640 pixels the action list gives way while there are signatures to
    // show.
    if (m_state.signatures.empty() || ScreenHeight >= 640) {
        DrawEntryList(m_state.actions, kActionArea);
    }
    DrawStatusIcons();
}

void CInGameInterface::DrawTimedText() {
    if (m_level == nullptr) {
        return;
    }
    const CLevel::STimedText& timed = m_level->GetTimedText();
    if (timed.timeLeftMs < 1) {
        return;
    }
    // The size comes from the level's data, so it is clamped to the font kinds 0 to 2 before the
    // lookup.
    CFont* font = CSpriteManager::GetCachedFont(std::clamp(timed.fontSize, 0, 2));
    if (font == nullptr) {
        return;
    }
    // Laid out in the box the script gave, in layout units of the viewport.
    std::string wrapped(timed.text.size() * 2 + 1, '\0');
    // The halving is done in integers before scaling: a boxWidth of 301 at scale 2 gives 300
    // pixels. A box of zero or less leaves the text unwrapped.
    const auto box = static_cast<int>(GetLayoutScaleX() * static_cast<float>(timed.boxWidth / 2));
    if (box > 0) {
        font->WrapText(timed.text.c_str(), wrapped.data(), wrapped.size(), box, ' ');
    } else {
        wrapped = timed.text;
    }
    const auto x = static_cast<int32_t>(static_cast<float>(timed.x) * GetLayoutScaleX());
    const auto y = static_cast<int32_t>(static_cast<float>(timed.y) * GetLayoutScaleY());
    // With fade set, the text is opaque and drawn up to revealCount; otherwise it is drawn whole
    // at its own alpha.
    if (timed.fade) {
        DrawOverlayText(font, wrapped.c_str(), x, y, timed.alignment, 255, static_cast<int32_t>(timed.revealCount));
    } else {
        DrawOverlayText(font, wrapped.c_str(), x, y, timed.alignment, timed.alpha);
    }
}

void CInGameInterface::DrawSavedNotice(int32_t width, int32_t height) {
    const int32_t left = m_level != nullptr ? m_level->GetProgressSavedTime() : 0;
    if (left < 1) {
        return;
    }
    // While the application keeps its saves in iCloud the notice says so.
    const std::string text = GetLevelHostText(GetICloudLoadNeeded() ? kSavedToICloudTextId : kSavedTextId);
    DrawOverlayText(CSpriteManager::GetCachedFont(kFontMediumKind), text.c_str(), width / 2,
                    static_cast<int32_t>(static_cast<float>(height) / 1.75f), 0x22, SavedNoticeAlpha(left));
}

void CInGameInterface::DrawStatusLine(int32_t width, int32_t height) {
    if (m_level == nullptr || m_level->GetStatusText().empty()) {
        return;
    }
    // Multiplying before dividing keeps the precision: height 750 gives 140, where dividing first
    // would give 138.
    DrawOverlayText(CSpriteManager::GetCachedFont(kFontMediumKind), m_level->GetStatusText().c_str(), width / 2,
                    3 * height / 16, 2, 255);
}
