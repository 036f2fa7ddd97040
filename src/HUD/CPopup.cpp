/*
 * Shows a run of text pages on an animated board and turns them by time. Open copies the page ids
 * and sets up the first page; UpdateText then feeds the game's frame time to AdvanceText, which
 * moves the reveal, the hold and the page, and DrawText paints the state that leaves. The wrapped
 * page text is static and so shared by all popups: the last page set up by any of them is what
 * they measure and draw.
 */
#include "HUD/CPopup.h"

#include "Device/DeviceInfo.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/CSpriteManager.h"
#include "HUD/WrappedText.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentTutorial.h"
#include "Sound/CSoundManager.h"

namespace {

constexpr int32_t kPopupFontKind = 2;
constexpr int kPopupTextAnchor = CFont::kAnchorCenterX | CFont::kAnchorCenterY;
// The cursor shows while the frame counter (2 a frame) modulo 10 is at most 4: three frames of five.
constexpr int32_t kCursorPeriod = 10;
constexpr int32_t kCursorShownBelow = 4;
// The chat-board art's place on the 1024 x 768 screen it is made for; elsewhere the top-left corner.
constexpr int32_t kLargeScreenChatboardX = 15;
constexpr int32_t kLargeScreenChatboardY = 55;
// Puts the text's centre right of the middle: a screen 1024 wide gives 553, not 512.
constexpr float kTextCentreDivisor = 1.85f;

const CComponentTutorial* TutorialRecord(const CLevel* level) {
    // The library the level builds its objects from (its own object library while it runs).
    const CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    if (library == nullptr) {
        return nullptr;
    }
    // The cast gives null when the component is missing or of another class, so users of the
    // record must check it.
    return dynamic_cast<const CComponentTutorial*>(
        library->GetComponentData(CPopup::kTutorialTemplateId, CPopup::kTutorialComponentType));
}

int32_t GameFrameTime() {
    const CGame* game = GetGameIfCreated();
    // Without a game no time passes, so the text stands still.
    return game != nullptr ? game->GetFrameGameDelta() : 0;
}

} // namespace

std::string CPopup::s_pageText;

CPopup::CPopup(CLevel* level)
    : m_level(level), m_player(level != nullptr ? level->GetPlayer() : nullptr),
      m_prompt(GetLevelHostText(kPromptStringId)), m_tutorialData(TutorialRecord(level)) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    CSprite* chatboard = sprites != nullptr ? sprites->GetSprite(kChatboardSprite) : nullptr;
    const bool large = IsIPadScreen();
    m_chatboard = std::make_unique<CSpriteAnimPlayer>(large ? kLargeScreenChatboardX : 0,
                                                      large ? kLargeScreenChatboardY : 0, chatboard);
    m_chatboard->SetAnim(0);
}

CPopup::~CPopup() = default;

void CPopup::StopCurrentStream() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopStreamGroups();
    }
}

void CPopup::SetUpPage(bool withVoice) {
    // The index equals the page count once the last page is over; setting up then leaves the text
    // as it was.
    if (m_currentPage < 0 || m_currentPage >= GetPageCount()) {
        return;
    }
    const int32_t pageId = m_pageIds[static_cast<size_t>(m_currentPage)];
    std::string text;
    std::string key;
    if (ILevelHost* host = GetLevelHost()) {
        // Both lookups need the level's table; the main table is selected again before anything
        // else runs.
        host->SelectTextTable(ILevelHost::kLevelTextTable);
        text = host->GetText(pageId);
        if (withVoice) {
            key = host->GetTextKey(pageId);
        }
        host->SelectTextTable(ILevelHost::kMainTextTable);
    }
    CFont* font = CSpriteManager::GetCachedFont(kPopupFontKind);
    // Without the font the text stays unwrapped, but its length still drives the timing in
    // AdvanceText.
    s_pageText = font != nullptr ? WrapTextToWidth(*font, text, kTextWidth) : text;
    if (withVoice) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->PlayVoice(key);
        }
    }
}

void CPopup::LayoutPage() {
    // Wraps the current page again without restarting its voice or its reveal.
    SetUpPage(false);
}

void CPopup::ShowPage() {
    m_revealed = 0.0f;
    SetUpPage(true);
}

void CPopup::HideLevelControls() {
    if (m_level == nullptr) {
        return;
    }
    if (ILevelUi* ui = m_level->GetUi()) {
        // The state is saved before hiding, so that RestoreLevelControls brings back what was
        // shown before. Each push needs its one pop.
        ui->PushControlsState();
        ui->ShowControls(false);
    }
    m_level->SetOverlayRampTarget(kModalOverlayRampMs);
}

void CPopup::RestoreLevelControls() {
    if (m_level == nullptr) {
        return;
    }
    if (ILevelUi* ui = m_level->GetUi()) {
        ui->PopControlsState();
    }
    m_level->SetOverlayRampTarget(0);
}

int32_t CPopup::Open(const int32_t* pageIds, int32_t count, bool modal, int32_t pageDelayMs, bool keepLastPage) {
    // Nothing opens without pages; the result is 1 either way.
    if (pageIds == nullptr || count <= 0) {
        return 1;
    }
    // The ids are copied, so the caller's array need not outlive the call.
    m_pageIds.assign(pageIds, pageIds + count);
    m_currentPage = 0;
    m_modal = modal;
    m_pageDelayMs = pageDelayMs;
    m_keepLastPage = keepLastPage;
    if (modal) {
        HideLevelControls();
    }
    m_holdMs = 0;
    m_revealed = 0.0f;
    SetUpPage(true);
    m_open = true;
    return 1;
}

void CPopup::UpdateText() {
    AdvanceText(GameFrameTime());
}

void CPopup::AdvanceText(int32_t frameMs) {
    if (!m_open) {
        return;
    }
    m_chatboard->StepBy(frameMs);
    if (m_revealed < kRevealLimit) {
        // The count is kept as a float so that short frames still add up: 50 ms reveal 0.05 times
        // kCharactersPerSecond.
        m_revealed += static_cast<float>(frameMs) * 0.001f * kCharactersPerSecond;
    }
    // The hold starts only when the reveal is past the whole text. The reveal stops growing at
    // kRevealLimit, so page texts must stay shorter than that limit.
    if (m_revealed > static_cast<float>(s_pageText.size())) {
        // With a delay of 2000 and frames of 50 ms, the 40th held frame reaches 2000 and the page
        // stays; the 41st makes 2050 and turns it.
        m_holdMs += frameMs;
    }
    // The page moves on only once its hold is strictly past the delay.
    if (m_holdMs <= m_pageDelayMs) {
        return;
    }
    m_holdMs = 0;
    ++m_currentPage;
    // A kept last page holds on to its reveal count, so DrawText goes on showing it in full;
    // ShowPage starts a following page from zero in both cases.
    if (!m_keepLastPage) {
        m_revealed = 0.0f;
    }
    if (m_currentPage < GetPageCount()) {
        ShowPage();
        return;
    }
    // The hook runs while the popup still counts as open and a modal one still hides the controls.
    // m_open is cleared afterwards, so pages opened from inside the hook would not stay open.
    OnTextFinished();
    if (m_modal) {
        RestoreLevelControls();
    }
    m_open = false;
    if (m_keepLastPage) {
        m_kept = true;
    }
}

void CPopup::DrawText() {
    // A kept popup is still painted after it closes, though AdvanceText no longer steps its board.
    if (!m_open && !m_kept) {
        return;
    }
    m_chatboard->Paint(255);
    CFont* font = CSpriteManager::GetCachedFont(kPopupFontKind);
    if (font == nullptr) {
        return;
    }
    SSpriteRect board;
    if (const CSprite* sprite = m_chatboard->GetSprite()) {
        sprite->GetAFrameRect(board, 0, 0, m_chatboard->x, m_chatboard->y, 0, 0, 0);
    }
    const ILevelHost* host = GetLevelHost();
    const int32_t frameCounter = host != nullptr ? host->GetFrameCounter() : 0;
    const char* cursor = frameCounter % kCursorPeriod <= kCursorShownBelow ? m_prompt.c_str() : nullptr;
    // The cached font is shared, so the wider spacing must be taken back after drawing; a return
    // between the two changes would widen it for its other users.
    font->SetLineSpacing(static_cast<int16_t>(font->GetLineSpacing() + 1));
    font->DrawString(s_pageText.c_str(), static_cast<int>(static_cast<float>(ScreenWidth) / kTextCentreDivisor),
                     (board.top + board.bottom) / 2, kPopupTextAnchor, 255, 0, static_cast<int>(m_revealed), cursor, false);
    font->SetLineSpacing(static_cast<int16_t>(font->GetLineSpacing() - 1));
}
