/*
 * Settles a finished mission once on entry, then plays the result as an animated sheet until the
 * player leaves. Settle records progress, pays out the credits and builds the buttons, so the
 * rewards don't depend on how long the sheet is watched. Step advances one clock, m_elapsedMs, and
 * each row's slide, fade and counting is computed from that clock when painting. The true results
 * stay in m_play and m_score, while m_shown holds the partly counted values on display. Leaving
 * replaces or clears the states on the stack, so the code that does it works from locals once the
 * stack has changed.
 */
#include "Screens/CMissionCompleteState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentLevelStatistics.h"
#include "Player/CWeaponManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CGameSettings.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/CRatePromptState.h"
#include "Screens/CStateStack.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/LoadingTips.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSheetTextFontKind = 1;
constexpr int kSheetTitleFontKind = 0;
constexpr int32_t kSheetButtonFrame = 26;
constexpr int32_t kSheetButtonPressedFrame = 27;
constexpr int32_t kSheetButtonSoundKind = 6;
constexpr int32_t kSheetButtonTextAnchor = 34;
// The buttons on the 480 x 320 design.
constexpr int32_t kSheetMenuButtonX = 59;
constexpr int32_t kSheetNextButtonX = 252;
constexpr int32_t kSheetButtonsY = 280;
constexpr float kSheetDesignWidth = 480.0f;
constexpr float kSheetDesignHeight = 320.0f;
// The sheet's anchors: centred and on top, labels on the left, values on the right.
constexpr int kSheetTitleAnchor = 18;
constexpr int kSheetLabelAnchor = 17;
constexpr int kSheetValueAnchor = 20;
constexpr int kSheetOpaque = 255;
// The rows' colours (bytes red, green, blue, alpha): the rows light blue, the total gold, the second colour white.
constexpr uint32_t kSheetRowColour = 0xFFFFBE64u;
constexpr uint32_t kSheetTotalColour = 0xFF48A3CBu;
constexpr uint32_t kSheetWhite = 0xFFFFFFFFu;
// An element slides in from this far (480-wide design pixels) while it fades in.
constexpr float kSheetSlideDistance = 100.0f;
constexpr int32_t kSheetLanguageWithTallFont = 6;
constexpr int32_t kSheetExternalLongSide = 2048;

// The sheet's texts.
constexpr int32_t kSheetSummaryText = 1651;
// Indexed together with SMissionPlay::rows, so the order must match the one ReadPlay fills in:
// kills, head shots, kind 10, special and bullet time.
constexpr int32_t kSheetRowTexts[5] = {711, 1759, 1760, 1761, 1762};
constexpr int32_t kSheetBonusText = 1763;
constexpr int32_t kSheetDamageText = 1764;
constexpr int32_t kSheetAccuracyText = 715;
constexpr int32_t kSheetTimeText = 716;
constexpr int32_t kSheetPenaltyText = 1765;
constexpr int32_t kSheetRestartsText = 1766;
constexpr int32_t kSheetTotalText = 1767;

// The sheet's schedule: the element index each row flies in at (its number counts up after it).
constexpr int kSheetSummaryIndex = 0;
// Row i flies in at index 2 + 2 * i, so the five rows take 2, 4, 6, 8 and 10 and the bonus heading
// follows at 12. The odd index after each row is the step in which its number starts to count.
constexpr int kSheetFirstRowIndex = 2;
constexpr int kSheetBonusIndex = 12;
constexpr int kSheetDamageIndex = 14;
constexpr int kSheetAccuracyIndex = 16;
constexpr int kSheetTimeIndex = 18;
constexpr int kSheetPenaltyIndex = 20;
constexpr int kSheetRestartsIndex = 22;

// An element with index n flies in from kStepMs * n to kStepMs * (n + 1), so its counter starts
// just as it comes to rest; the first row, index 2, counts from 3 * kStepMs.
int32_t SheetCounterStart(int index) {
    return CMissionCompleteState::kStepMs * (index + 1);
}

std::string SheetText(int32_t id) {
    return GetLevelHostText(id);
}

// Minutes and seconds, each with two digits while it is below 10.
std::string SheetFormatLevelTime(int32_t ms) {
    // Whole seconds, with the rest dropped: 65999 ms gives 1 and 5 and prints as "01:05". The
    // padding tests use the last millisecond before two digits are needed, so 599999 prints
    // "09:59" and 600000 prints "10:00".
    const int32_t minutes = ms / 60000;
    const int32_t seconds = ms % 60000 / 1000;
    char text[32];
    std::snprintf(text, sizeof(text), "%s%d:%s%d", ms <= 599999 ? "0" : "", minutes, ms % 60000 <= 9999 ? "0" : "",
                  seconds);
    return text;
}

// How far into its fly-in an element is: its opacity and its slide.
struct SSheetFlyIn {
    // The defaults describe an element that hasn't started; once it is visible, full opacity and
    // no shift are also its resting state.
    bool visible = false;
    int alpha = kSheetOpaque;
    int32_t shift = 0;
};

// Computed from the clock alone with nothing kept between frames. Before its start an element is
// invisible, for one step it moves, and after that the resting defaults apply.
SSheetFlyIn SheetFlyIn(int32_t elapsedMs, int index, float sx) {
    const int32_t t = elapsedMs - CMissionCompleteState::kStepMs * index;
    SSheetFlyIn fly;
    if (t < 0) {
        return fly;
    }
    fly.visible = true;
    if (t <= CMissionCompleteState::kStepMs) {
        // The share of the step still to go, from 1 down to 0. Halfway through, the opacity is
        // about 127 and the shift 50 design pixels times sx; at the end they are 255 and 0, which
        // joins the resting state without a jump.
        const float left = static_cast<float>(CMissionCompleteState::kStepMs - t) / CMissionCompleteState::kStepMs;
        fly.alpha = kSheetOpaque * t / CMissionCompleteState::kStepMs;
        fly.shift = static_cast<int32_t>(kSheetSlideDistance * sx * left);
    }
    return fly;
}

} // namespace

CMissionCompleteState::CMissionCompleteState() {
    m_panelSprite = ChatboardDialog::FindSheet();
    m_textFont = CSpriteManager::GetCachedFont(kSheetTextFontKind);
    m_titleFont = CSpriteManager::GetCachedFont(kSheetTitleFontKind);
    const int32_t panelWidth = m_panelSprite != nullptr ? m_panelSprite->GetFrameWidth(kPanelFrame) : 0;
    // The left edge of a panel centred on the screen. PaintSheet lines the labels up with it and
    // mirrors it for the right edge of the values.
    m_panelLeft = ScreenWidth / 2 - panelWidth / 2;
}

CMissionCompleteState::~CMissionCompleteState() = default;

int CMissionCompleteState::Enter() {
    CLevel* level = GetLevel();
    return Settle(FindScoreTable(level), ReadPlay(level));
}

// Returns null when there is no level or no object library; ScoreAndPay logs a null table and
// still runs the scoring with it.
const CComponentLevelStatistics* CMissionCompleteState::FindScoreTable(const CLevel* level) {
    const CGameObjectManager* library = level != nullptr ? level->GetObjectLibrary() : nullptr;
    return library != nullptr ? ComponentDataCast<CComponentLevelStatistics>(
                                    library->GetComponentData(kScoreTableTemplate, CComponentLevelStatistics::kTypeId))
                              : nullptr;
}

// Copies the counters out of the level, so that scoring and painting work on a snapshot and don't
// go back to the level. Without a level the default play is returned.
SMissionPlay CMissionCompleteState::ReadPlay(CLevel* level) {
    SMissionPlay play;
    if (level == nullptr) {
        return play;
    }
    const CMissionStatistics& statistics = level->GetMissionStatistics();
    play.rows = {statistics.kills, statistics.headShotKills, statistics.kind10Kills, statistics.specialKills,
                 statistics.bulletTimeKills};
    play.hitsTaken = statistics.hitsTaken;
    play.restarts = statistics.restarts;
    play.shotsFired = statistics.shotsFired;
    play.shotsWithoutHit = statistics.shotsWithoutHit;
    play.levelTimeMs = level->GetLevelTime();
    if (const CComponentLevelProperties* properties = level->GetLevelProperties()) {
        play.firstParMinutes = properties->firstTimeLimit;
        play.secondParMinutes = properties->secondTimeLimit;
    }
    return play;
}

// The order matters. The title id is read before SettleProgress moves the catalogue on, the
// buttons need the next level found there, and the tracking event needs the score from
// ScoreAndPay.
int CMissionCompleteState::Settle(const CComponentLevelStatistics* table, const SMissionPlay& play) {
    const CGame* game = GetGameIfCreated();
    CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    if (catalogue != nullptr) {
        // Must come before SettleProgress: afterwards the current campaign level is the next one,
        // and the finished mission would be reported under the wrong name.
        m_titleTextId = catalogue->GetLevelNameIdA(catalogue->GetCurrentCampaignLevel());
    }
    // Set before SettleProgress and MakeButtons, which both branch on it. A missing game counts as
    // outside the campaign.
    m_outsideCampaign = game == nullptr || !game->IsCampaign();
    if (CWeaponManager* weapons = CWeaponManager::Get()) {
        // The weapon is lent for the mission only, so it is made unavailable again here; a
        // negative index means that no such weapon was found.
        if (const int index = weapons->FindWeapon(kMissionOnlyWeapon); index >= 0) {
            weapons->SetWeaponAvailable(index, false);
        }
    }
    SettleProgress();
    MakeButtons();
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopAllSounds();
        sound->PlaySoundByName(kMusic, 1, 0);
    }
    ScoreAndPay(table, play);
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        // A value of 0 sends no event. The level time goes out in whole seconds, so 65999 ms is
        // reported as 65.
        if (const int32_t value = CampaignLevelTrackingValue(m_titleTextId); value != 0) {
            tracker->AddEvent(kScoreEvent, 0, {value, m_play.levelTimeMs / 1000, m_score.Total()});
        }
    }
    return 1;
}

// Moves the catalogue to the next level, then brings the saved data into line with it. Outside the
// campaign the catalogue still advances and the checkpoint is deleted, but neither settings nor
// profile are written.
void CMissionCompleteState::SettleProgress() {
    CGame* game = GetGameIfCreated();
    CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    m_nextLevelFile.clear();
    if (catalogue != nullptr && catalogue->AdvanceToNextLevel()) {
        catalogue->UnlockCurrentLevel();
        // Read after the advance, so the current campaign level is already the one to come. The
        // name stays empty when there is no further level, and the later code tests for just that.
        m_nextLevelFile = catalogue->GetLevel(catalogue->GetCurrentCampaignLevel()).file.c_str();
    }
    if (game == nullptr) {
        return;
    }
    game->DeleteCheckpoint();
    if (m_outsideCampaign) {
        return;
    }
    if (m_nextLevelFile.empty()) {
        m_campaignFinished = true;
        // Set before the settings are saved below, otherwise the unlock would not be written with
        // them.
        game->GetSettings().hardDifficultyUnlocked = true;
    }
    game->GetSettings().Save();
    if (m_campaignFinished) {
        // A finished campaign has no level to resume, so its profile is deleted; otherwise the
        // profile is saved at the start of the next level's file.
        game->DeleteProfile();
    } else {
        game->Save(m_nextLevelFile.c_str(), 0);
    }
}

void CMissionCompleteState::ScoreAndPay(const CComponentLevelStatistics* table, const SMissionPlay& play) {
    m_scoreTable = table;
    m_play = play;
    if (m_scoreTable == nullptr) {
        bkf::Printf("[screens] no score table (template %d): the mission scores 0", kScoreTableTemplate);
    }
    m_score = ScoreMission(m_scoreTable, m_play);
    if (CGame* game = GetGameIfCreated()) {
        if (CWeaponUpgrades* upgrades = game->GetWeaponUpgrades()) {
            // The whole total is paid and saved at once, ahead of the counting on the sheet, so
            // leaving before the numbers have run up costs the player nothing.
            upgrades->AddCredits(m_score.Total());
            upgrades->Save();
        }
    }
    // Restarts the animation: the clock and all the shown values go back to their beginning, while
    // m_play and m_score keep the final figures.
    m_elapsedMs = 0;
    m_shown = {};
    m_shownAccuracyPercent = 0;
    m_shownTimeMs = 0;
}

void CMissionCompleteState::MakeButtons() {
    const auto make = [&](int32_t x, int32_t textId) {
        auto button =
            std::make_unique<CButtonSpr>(LayoutToScreenX(x), LayoutToScreenY(kSheetButtonsY), ChatboardDialog::kSprite,
                                         kSheetButtonFrame, kSheetButtonPressedFrame, textId, kSheetButtonSoundKind);
        button->SetTextAnchor(kSheetButtonTextAnchor);
        return button;
    };
    m_menuButton = make(kSheetMenuButtonX, kMenuText);
    m_nextButton = make(kSheetNextButtonX, kNextText);
    // In the campaign with a level to come the player goes on; otherwise only the menus remain.
    if (!m_outsideCampaign && !m_nextLevelFile.empty()) {
        // Exactly one of the two buttons stays enabled, and Paint draws only that one.
        m_menuButton->SetEnabled(false);
    } else {
        m_nextButton->SetEnabled(false);
    }
}

void CMissionCompleteState::Exit() {
    m_nextButton.reset();
    m_menuButton.reset();
}

// Lets a text command stand in for a press: it only marks the button, and the next Step acts on
// it. Unknown commands, and commands that come after Exit has destroyed the buttons, are ignored.
void CMissionCompleteState::OnCommand(const vantor::core::stringc& command) {
    CButtonSpr* button = command == "next" ? m_nextButton.get() : command == "menu" ? m_menuButton.get() : nullptr;
    if (button != nullptr) {
        button->SetActivationForced(true);
    }
}

void CMissionCompleteState::Update() {
    const CGame* game = GetGameIfCreated();
    Step(game != nullptr ? game->GetFrameRealDelta() : 0);
}

void CMissionCompleteState::Step(int32_t elapsedMs) {
    // Once a leave has begun nothing more is handled, so a second press can't change the stack
    // again; the button test covers the time before Enter and after Exit.
    if (m_leaving || m_nextButton == nullptr || m_menuButton == nullptr) {
        return;
    }
    m_elapsedMs += elapsedMs;
    m_nextButton->Update();
    m_menuButton->Update();
    // Both results are read before the forced flags are cleared, so a command lasts for one step.
    // The flags are cleared before leaving because this state may be gone afterwards. If both
    // buttons are activated, next wins.
    const bool next = m_nextButton->IsActivated();
    const bool menu = !next && m_menuButton->IsActivated();
    m_nextButton->SetActivationForced(false);
    m_menuButton->SetActivationForced(false);
    if (next) {
        LeaveForNextLevel();
    } else if (menu) {
        LeaveForMenus();
    }
}

bool CMissionCompleteState::ShouldPromptRating() const {
    const CGame* game = GetGameIfCreated();
    if (game == nullptr || !game->IsCampaign() || !ShouldAskForRating(false)) {
        return false;
    }
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    const int32_t index = catalogue != nullptr ? catalogue->GetCurrentCampaignLevel() : -1;
    // SettleProgress has already moved the index to the coming level. Index 1 and the odd indexes
    // from 3 on pass, so 5 asks and 4 doesn't; a finished campaign passes at any index. Without a
    // catalogue the index is -1, which fails both index tests.
    return m_campaignFinished || index == 1 || (index > 2 && index % 2 == 1);
}

void CMissionCompleteState::LeaveForNextLevel() {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    m_leaving = true;
    CStateStack& stack = game->GetStateStack();
    // The rating prompt takes this state's place and the states below stay; without it the whole
    // stack is cleared for the loading screen.
    if (ShouldPromptRating()) {
        stack.PopState();
        stack.PushState(new CRatePromptState(false, false, false));
        return;
    }
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    std::string level;
    // The index is checked against the campaign's level count before the lookup; outside that
    // range the loading state receives an empty name.
    if (catalogue != nullptr && catalogue->GetCurrentCampaignLevel() >= 0 &&
        catalogue->GetCurrentCampaignLevel() < catalogue->GetCampaignLevelCount()) {
        level = catalogue->GetLevel(catalogue->GetCurrentCampaignLevel()).file.c_str();
    }
    // The clear destroys this state: nothing of it is touched after.
    stack.Clear();
    stack.PushState(new CLoadingState(level));
}

void CMissionCompleteState::LeaveForMenus() {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    m_leaving = true;
    // Copied to a local because it is needed after PopState, when the members of this state may no
    // longer exist.
    const bool finishedInCampaign = m_campaignFinished && !m_outsideCampaign;
    CStateStack& stack = game->GetStateStack();
    if (ShouldPromptRating()) {
        stack.PopState();
        stack.PushState(new CRatePromptState(false, true, finishedInCampaign));
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->PlaySoundByName("sfx_menu_confirm.wav", 0, 0);
        }
        return;
    }
    // No title splash is asked for; the second flag, which picks the jump to screens, is set only
    // after a finished campaign.
    auto* menus = new CMenuLoadingState(false, finishedInCampaign);
    stack.Clear();
    stack.PushState(menus);
}

// Derives each shown number from its final value and the clock, so a long or a skipped frame needs
// no catching up. PaintSheet calls it, so the numbers move only when the sheet is painted.
void CMissionCompleteState::CountUp() {
    for (size_t i = 0; i < m_shown.rows.size(); ++i) {
        m_shown.rows[i] =
            CountedValue(m_play.rows[i], m_elapsedMs, SheetCounterStart(kSheetFirstRowIndex + 2 * static_cast<int>(i)));
    }
    m_shown.damageBonusPercent =
        CountedValue(m_score.damageBonusPercent, m_elapsedMs, SheetCounterStart(kSheetDamageIndex));
    m_shownAccuracyPercent = CountedValue(m_score.accuracyPercent, m_elapsedMs, SheetCounterStart(kSheetAccuracyIndex));
    m_shown.accuracyBonusPercent =
        CountedValue(m_score.accuracyBonusPercent, m_elapsedMs, SheetCounterStart(kSheetAccuracyIndex));
    m_shownTimeMs = CountedValue(m_play.levelTimeMs, m_elapsedMs, SheetCounterStart(kSheetTimeIndex));
    // Equality alone isn't enough: with a level time of 0 the shown time can match it before its
    // counter has even started.
    m_shown.timeCounted = m_elapsedMs >= SheetCounterStart(kSheetTimeIndex) && m_shownTimeMs == m_play.levelTimeMs;
    m_shown.restarts = CountedValue(m_play.restarts, m_elapsedMs, SheetCounterStart(kSheetRestartsIndex));
}

// Scored from the partly counted values, so the total climbs along with the rows.
int32_t CMissionCompleteState::GetShownTotal() const {
    return ShownMissionTotal(m_scoreTable, m_score, m_shown);
}

void CMissionCompleteState::Paint() {
    // On the external display only the title shows over the veil.
    if (ChatboardDialog::IsExternalDisplayFrame() && ScreenWidth == kSheetExternalLongSide) {
        const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
        // The shift puts m_dimAlpha in the top byte and leaves the colour black: an alpha of 128
        // gives 0x80000000. The title is drawn at 640, 360, the middle of the 1280 x 720 area.
        CPainter2D::Get().FillRect2D(static_cast<uint32_t>(m_dimAlpha) << 24, SClipRect{0, 0, 1280, 720});
        if (m_titleFont != nullptr) {
            m_titleFont->DrawString(SheetText(kTitleText).c_str(), 640, 360, 34, kSheetOpaque, 0, CFont::kWholeText,
                                    nullptr, false);
        }
        ChatboardDialog::EndPaint(*this, paint);
        return;
    }
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    // The clip rectangle is shared by the drawing code, so it is saved, widened to the viewport
    // for the veil to cover everything, and put back before the sheet is drawn.
    const SClipRect clip = SpriteClipRect;
    const SClipRect viewport{0, 0, paint.width, paint.height};
    SetClipRectFrom(viewport);
    CPainter2D::Get().FillRect2D(static_cast<uint32_t>(m_dimAlpha) << 24, viewport);
    SetClipRectFrom(clip);
    for (CButtonSpr* button : {m_menuButton.get(), m_nextButton.get()}) {
        if (button != nullptr) {
            // Worked out from the home position each time; adding the shift to the current
            // position would make the buttons drift from frame to frame.
            button->SetX(button->GetHomeX() + paint.shiftX);
            button->SetY(button->GetHomeY() + paint.shiftY);
        }
    }
    PaintSheet(paint.width, paint.height);
    for (CButtonSpr* button : {m_menuButton.get(), m_nextButton.get()}) {
        if (button != nullptr && button->IsEnabled()) {
            button->Paint(kSheetOpaque);
        }
    }
    ChatboardDialog::EndPaint(*this, paint);
}

void CMissionCompleteState::PaintSheet(int32_t width, int32_t height) {
    // Comes before the font test, so the counters and the shown total advance even when there is
    // no font to draw them with.
    CountUp();
    if (m_textFont == nullptr) {
        return;
    }
    // Scale from the 480 x 320 design to the painted area: a width of 960 gives an sx of 2, so a
    // slide starts 200 pixels away.
    const float sx = static_cast<float>(width) / kSheetDesignWidth;
    const float sy = static_cast<float>(height) / kSheetDesignHeight;
    const int32_t longSide = ScreenWidth > 0 ? ScreenWidth : width;
    const int32_t shortSide = ScreenHeight > 0 ? ScreenHeight : height;
    // Centres a screen-sized sheet in the painted area, which may differ in size; both offsets are
    // 0 when the sizes match or the screen size isn't known.
    const int32_t ox = (width - longSide) / 2;
    const int32_t oy = (height - shortSide) / 2;
    if (m_titleFont != nullptr) {
        m_titleFont->DrawString(SheetText(kTitleText).c_str(), ox + longSide / 2, oy + static_cast<int32_t>(10.0f * sy),
                                kSheetTitleAnchor, kSheetOpaque, 0, CFont::kWholeText, nullptr, false);
    }
    const bool tallFont = [] {
        const CGame* game = GetGameIfCreated();
        return game != nullptr && game->GetLanguage() == kSheetLanguageWithTallFont;
    }();
    const int32_t lineHeight = m_textFont->GetLineHeight();
    // The tall font gets tighter rows: a line height of 30 gives steps of 22 for panels and 28 for
    // text, against 30 for both otherwise.
    const int32_t panelStep = tallFont ? lineHeight - 8 : lineHeight;
    const int32_t textStep = tallFont ? lineHeight - 2 : lineHeight;
    int32_t y = oy + static_cast<int32_t>(40.0f * sy);
    if (m_campaignFinished) {
        m_textFont->DrawString(SheetText(kCampaignDoneText).c_str(), longSide / 2, y - 5, kSheetTitleAnchor,
                               kSheetOpaque, 0, CFont::kWholeText, nullptr, false);
        y += 20;
    }
    const int32_t labelX = m_panelLeft + ox;
    const int32_t valueX = longSide + ox - m_panelLeft;
    // The font comes from the sprite manager's cache and others may draw with it, so both its
    // colours are kept here and restored at the end.
    const uint32_t savedColour = m_textFont->GetColor();
    const uint32_t savedGradient = m_textFont->GetGradientColor();
    // Labels slide in from the left and values from the right, both drawn at the current y.
    // Neither moves y, so a label and its value share a row and the caller steps down after them.
    const auto label = [&](int index, int32_t textId) {
        const SSheetFlyIn fly = SheetFlyIn(m_elapsedMs, index, sx);
        if (fly.visible) {
            m_textFont->DrawString(SheetText(textId).c_str(), labelX - fly.shift, y, kSheetLabelAnchor, fly.alpha, 0,
                                   CFont::kWholeText, nullptr, false);
        }
    };
    const auto value = [&](int index, const std::string& text) {
        const SSheetFlyIn fly = SheetFlyIn(m_elapsedMs, index, sx);
        if (fly.visible) {
            m_textFont->DrawString(text.c_str(), valueX + fly.shift, y, kSheetValueAnchor, fly.alpha, 0,
                                   CFont::kWholeText, nullptr, false);
        }
    };
    const auto panel = [&](int index) {
        const SSheetFlyIn fly = SheetFlyIn(m_elapsedMs, index, sx);
        if (fly.visible && m_panelSprite != nullptr) {
            const int32_t panelWidth = m_panelSprite->GetFrameWidth(kPanelFrame);
            m_panelSprite->PaintFrame(kPanelFrame, static_cast<float>(ox + longSide / 2 - panelWidth / 2),
                                      static_cast<float>(y), 0, fly.alpha);
        }
        // Advances even while the panel is still invisible, so the rows below keep their places as
        // elements appear.
        y += panelStep;
    };
    const auto number = [](int32_t n) { return std::to_string(n); };

    label(kSheetSummaryIndex, kSheetSummaryText);
    y += textStep;
    panel(kSheetSummaryIndex + 1);
    // Set only now, so the summary heading above keeps the font's own colour; from here the
    // gradient stays white through the total row as well.
    m_textFont->SetColor(kSheetRowColour);
    m_textFont->SetGradientColor(kSheetWhite);
    for (size_t i = 0; i < m_shown.rows.size(); ++i) {
        const int index = kSheetFirstRowIndex + 2 * static_cast<int>(i);
        label(index, kSheetRowTexts[i]);
        value(index, number(m_shown.rows[i]));
        y += textStep;
    }
    label(kSheetBonusIndex, kSheetBonusText);
    y += textStep;
    panel(kSheetBonusIndex + 1);
    label(kSheetDamageIndex, kSheetDamageText);
    value(kSheetDamageIndex, number(m_shown.damageBonusPercent) + "%");
    y += textStep;
    label(kSheetAccuracyIndex, kSheetAccuracyText);
    value(kSheetAccuracyIndex, number(m_shownAccuracyPercent) + "%");
    y += textStep;
    label(kSheetTimeIndex, kSheetTimeText);
    value(kSheetTimeIndex, SheetFormatLevelTime(m_shownTimeMs));
    y += textStep;
    label(kSheetPenaltyIndex, kSheetPenaltyText);
    y += textStep;
    panel(kSheetPenaltyIndex + 1);
    label(kSheetRestartsIndex, kSheetRestartsText);
    value(kSheetRestartsIndex, number(m_shown.restarts));
    y += textStep;

    // The total row stands at rest from the start and counts with the rows.
    const int32_t iconWidth = m_panelSprite != nullptr ? m_panelSprite->GetFrameWidth(kCreditsFrame) : 0;
    const int32_t iconHeight = m_panelSprite != nullptr ? m_panelSprite->GetFrameHeight(kCreditsFrame) : 0;
    if (m_panelSprite != nullptr) {
        const int32_t panelWidth = m_panelSprite->GetFrameWidth(kPanelFrame);
        m_panelSprite->PaintFrame(kPanelFrame, static_cast<float>(ox + longSide / 2 - panelWidth / 2),
                                  static_cast<float>(y), 0, kSheetOpaque);
    }
    m_textFont->SetColor(kSheetTotalColour);
    m_textFont->DrawString(SheetText(kSheetTotalText).c_str(), labelX, y, kSheetLabelAnchor, kSheetOpaque, 0,
                           CFont::kWholeText, nullptr, false);
    // The number ends one icon width before the right edge, which leaves room for the credits icon
    // drawn next. That icon is centred on the text line: with a line height of 30 and an icon
    // height of 20 it sits 5 pixels below y.
    m_textFont->DrawString(number(GetShownTotal()).c_str(), valueX - iconWidth, y, kSheetValueAnchor, kSheetOpaque, 0,
                           CFont::kWholeText, nullptr, false);
    if (m_panelSprite != nullptr) {
        m_panelSprite->PaintFrame(kCreditsFrame, static_cast<float>(valueX - iconWidth),
                                  static_cast<float>(y + lineHeight / 2 - iconHeight / 2), 0, kSheetOpaque);
    }
    m_textFont->SetColor(savedColour);
    m_textFont->SetGradientColor(savedGradient);
}
