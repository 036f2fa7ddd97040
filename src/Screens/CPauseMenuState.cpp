/*
 * Runs the in-game pause menu as a tree of pages drawn over the level. One current page id decides
 * which page update runs and which painter draws, while the page's button list is switched on and
 * off with it. Enter measures the layout and builds the widgets and lists, SetPage goes down into
 * a page, GoBack climbs to the parent, and Exit stores the settings and destroys what was built.
 * In a multiplayer game Update also drives the state underneath, so the match goes on behind the
 * menu. Paint changes fonts and a clip rectangle that other drawing code uses too, so it saves
 * their values first and puts them back at the end.
 */
#include "Screens/CPauseMenuState.h"

#include "Game/CGame.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CCycleButton.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CFont.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSlider.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTabBar.h"
#include "HUD/CTextButton.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Menu/CCircularSweep.h"
#include "Menu/CButtonList.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CGameSettings.h"
#include "Screens/CheatsFlag.h"
#include "Screens/ChatboardDialog.h"
#include "Sound/CSoundManager.h"
#include "Store/CInAppStoreController.h"

#include "bkot/TrackingManager.h"

namespace {

constexpr int32_t kButtonFrame = 26;
constexpr int32_t kButtonPressedFrame = 27;
constexpr int32_t kBackLabel = 387;
constexpr int32_t kResumeLabel = 325;
constexpr int32_t kBackSoundKind = 3;
constexpr int32_t kScrollTrackFrame = 109;
constexpr int32_t kScrollThumbFrame = 110;
constexpr int32_t kSmallFont = 2;
constexpr int32_t kStoreMessageMs = 3000;
constexpr int32_t kStoreBusyString = 1843;
constexpr int32_t kStoreUnavailableString = 1242;
constexpr int32_t kPageBackgroundFrame = 112;
constexpr size_t kWrappedTextBytes = 1024;
constexpr const char* kUnpauseSound = "sfx_menu_unpause.wav";
constexpr int32_t kOpenedTracking = 28709;

// Accepts null, so callers can pass a widget that was not built or the list of a page that has
// none.
void SetShown(CButton* control, bool shown) {
    if (control != nullptr) {
        control->SetEnabled(shown);
    }
}

// Null while no game exists, so callers test the result before using it.
CStateStack* GameStack() {
    CGame* game = GetGameIfCreated();
    return game != nullptr ? &game->GetStateStack() : nullptr;
}

// Compares the type of the top state and reads no member of the screen. It can therefore be asked
// even when the screen may just have been removed from the stack.
bool IsTopPauseScreen() {
    CStateStack* stack = GameStack();
    const gxGameState* top = stack != nullptr ? stack->GetTop() : nullptr;
    return top != nullptr && top->IsType(CPauseMenuState::kTypeId);
}

} // namespace

// Without a tracker the event is silently dropped.
void CPauseMenuState::TrackPauseMenuEvent(int32_t code) {
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(kTrackingEvent, 0, {code});
    }
}

CPauseMenuState::CPauseMenuState() = default;


// Zero stands for "no parent" and is what the main page and unknown ids get. GoBack stops on it,
// so PAGE_MAIN itself must keep a non-zero id or its child pages could not be left. The two store
// messages differ: the busy one returns to the store, the unavailable one to the main page.
int32_t CPauseMenuState::ParentPage(int32_t page) {
    switch (page) {
    case PAGE_OPTIONS:
    case PAGE_CHEATS:
    case PAGE_MISSION:
    case PAGE_STORE:
    case PAGE_STORE_UNAVAILABLE:
        return PAGE_MAIN;
    case PAGE_SOUND:
    case PAGE_CONTROLS:
    case PAGE_GAME_OPTIONS:
        return PAGE_OPTIONS;
    case PAGE_CONTROLS_LAYOUT:
        return PAGE_CONTROLS;
    case PAGE_STORE_BUSY:
        return PAGE_STORE;
    default:
        return 0;
    }
}

// Answers with the value Enter captured, so it stays the same for as long as the menu is open.
bool CPauseMenuState::IsSession() const {
    return m_session;
}

// The order matters: the layout is computed before the widgets that take their positions and scale
// from it, and the scroll bar is created before the lists that hold it.
int CPauseMenuState::Enter() {
    m_chatboard = ChatboardDialog::FindSheet();
    m_mediumFont = CSpriteManager::GetCachedFont(ChatboardDialog::kMediumFont);
    m_smallFont = CSpriteManager::GetCachedFont(kSmallFont);
    m_session = GameMpManager::IsMultiplayerGame();
    m_page = PAGE_MAIN;
    m_layout = ComputeCurrentPauseMenuLayout();
    if (m_chatboard != nullptr) {
        // The scale goes in before the frame bounds are computed, so that the bounds belong to
        // this layout's scale.
        m_chatboard->SetScale(m_layout.scale, m_layout.scale);
        m_chatboard->ComputeFrameBounds();
    }
    BuildCarousel();
    BuildMainPageButtons();

    const SClipRect& clip = m_layout.pageClip;
    // One scroll bar, spanning the page clip, serves the page lists. It starts disabled.
    m_scrollBar = std::make_unique<CSlider>(
        m_chatboard, m_layout.scale, kScrollTrackFrame, kScrollThumbFrame,
        CButton::Rect{static_cast<int16_t>(clip.left), static_cast<int16_t>(clip.top),
                      static_cast<int16_t>(clip.right), static_cast<int16_t>(clip.bottom)});
    m_scrollBar->SetEnabled(false);
    m_backButton = std::make_unique<CButtonSpr>(m_layout.backX, m_layout.backY, ChatboardDialog::kSprite, kButtonFrame,
                                                kButtonPressedFrame, kBackLabel, kBackSoundKind);
    // The main page has no parent, so the back button starts off. Update and Paint both skip it
    // while it is disabled, and SetPage turns it on.
    m_backButton->SetEnabled(false);
    UseAccentText(*m_backButton, true);
    m_resumeButton = std::make_unique<CButtonSpr>(m_layout.resumeX, m_layout.resumeY, ChatboardDialog::kSprite,
                                                  kButtonFrame, kButtonPressedFrame, kResumeLabel, 0);
    UseAccentText(*m_resumeButton, true);

    BuildMainList();
    BuildMissionPage();
    BuildOptionsPage();
    BuildSoundPage();
    BuildControlsPage();
    BuildControlsLayoutPage();
    BuildGameOptionsPage();
    MakePageList(PAGE_STORE, m_layout.pageClip);
    // The cheats list exists only if cheats were active when the menu opened, which is why Update
    // tests for the list as well as for the flag.
    if (AreCheatsActivated()) {
        BuildCheatsPage();
    }
    ShowPageList(PAGE_MAIN, true);
    TrackPauseMenuEvent(kOpenedTracking);
    return 1;
}

// Settings are written before any widget is destroyed. The save happens whether or not the control
// scheme changed.
void CPauseMenuState::Exit() {
    CGameSettings* settings = CGameSettings::Get();
    if (settings != nullptr) {
        // The scheme chosen in the menu reaches the settings only here. On a change the level's
        // current view is told as well, so that play resumes with the new scheme; a level UI of
        // another type gives a null cast and is skipped.
        if (m_controlsLayout != settings->controlScheme) {
            settings->controlScheme = m_controlsLayout;
            CLevel* level = GetLevel();
            auto* ui = level != nullptr ? dynamic_cast<CLevelUi*>(level->GetUi()) : nullptr;
            if (ui != nullptr && ui->GetCurrentView() != nullptr) {
                ui->GetCurrentView()->SetControlScheme(m_controlsLayout);
            }
        }
        settings->Save();
    }
    // Leaving from the sound page by the resume button does not pass through GoBack, so the
    // preview has to be stopped here too.
    StopMusicPreview();
    m_carousel.reset();
    m_buyButton.reset();
    m_noCoinsLabel.reset();
    m_groupTabA.reset();
    m_groupTabB.reset();
    m_arrowLeft.reset();
    m_arrowRight.reset();
    m_coinsButton.reset();
    // The lists hold the scroll bar: they go first.
    for (auto& list : m_pageLists) {
        list.reset();
    }
    m_commands.clear();
    m_storeRows.clear();
    m_options = {};
    m_missionTabs = nullptr;
    m_cheats = {};
    m_scrollBar.reset();
    m_backButton.reset();
    m_resumeButton.reset();
    for (auto& label : m_layoutLabels) {
        label.reset();
    }
    CSoundManager* sound = CSoundManager::Get();
    CStateStack* stack = GameStack();
    // Directly above the level the opening paused the sounds; with a screen between, it did not.
    if (sound != nullptr && stack != nullptr && stack->GetTopIndex() == 1) {
        sound->ResumeAllSounds();
    }
    if (sound != nullptr) {
        sound->PlaySoundByName(kUnpauseSound, -1, 0);
    }
}

// Gives null both for an id outside 0 to PAGE_COUNT - 1 and for a page whose list was not built.
CButtonList* CPauseMenuState::GetPageList(int32_t page) const {
    return page >= 0 && page < PAGE_COUNT ? m_pageLists[static_cast<size_t>(page)].get() : nullptr;
}

void CPauseMenuState::ShowPageList(int32_t page, bool shown) {
    SetShown(GetPageList(page), shown);
}

// Switches the main page's widgets that are not part of its button list. The no-coins label is not
// among them, and SetPage turns it off separately. The casts give the different widget types one
// common pointer type for the loop.
void CPauseMenuState::SetMainControlsEnabled(bool enabled) {
    for (CButton* control : {static_cast<CButton*>(m_carousel.get()), static_cast<CButton*>(m_buyButton.get()),
                             static_cast<CButton*>(m_groupTabA.get()), static_cast<CButton*>(m_groupTabB.get()),
                             static_cast<CButton*>(m_arrowLeft.get()), static_cast<CButton*>(m_arrowRight.get()),
                             static_cast<CButton*>(m_coinsButton.get())}) {
        SetShown(control, enabled);
    }
}

// Moves down the tree only: it hides the list of the expected parent and shows the page's own.
// Going from PAGE_OPTIONS to PAGE_SOUND, for example, disables the options list and enables the
// sound list. It is not the way back to PAGE_MAIN, because it would enable the back button and
// leave the main list and controls as they were; GoBack does that job.
void CPauseMenuState::SetPage(int32_t page) {
    m_page = page;
    SetShown(m_backButton.get(), true);
    switch (page) {
    case PAGE_OPTIONS:
    case PAGE_CHEATS:
    case PAGE_MISSION:
    case PAGE_STORE:
        ShowPageList(PAGE_MAIN, false);
        ShowPageList(page, true);
        break;
    case PAGE_SOUND:
    case PAGE_CONTROLS:
    case PAGE_GAME_OPTIONS:
        ShowPageList(PAGE_OPTIONS, false);
        ShowPageList(page, true);
        break;
    case PAGE_CONTROLS_LAYOUT:
        ShowPageList(PAGE_CONTROLS, false);
        ShowPageList(page, true);
        break;
    case PAGE_STORE_BUSY:
    case PAGE_STORE_UNAVAILABLE:
        // The message time starts afresh at each entry to either message page.
        m_storeTimer = kStoreMessageMs;
        ShowPageList(PAGE_STORE, false);
        // The main page's command list gives way to the message too.
        ShowPageList(PAGE_MAIN, false);
        break;
    default:
        break;
    }
    // The mission tabs are switched apart from the page's list, here and in GoBack, so the two
    // calls must stay paired.
    if (page == PAGE_MISSION) {
        ShowMissionTabs(true);
    }
    if (page != PAGE_MAIN) {
        SetMainControlsEnabled(false);
        SetShown(m_noCoinsLabel.get(), false);
    }
}

// Climbs one level and undoes what SetPage did. From PAGE_CONTROLS_LAYOUT three calls lead through
// PAGE_CONTROLS and PAGE_OPTIONS to PAGE_MAIN, and only the last one enables the main controls and
// hides the back button. On a page without a parent it does nothing.
void CPauseMenuState::GoBack() {
    const int32_t leaving = m_page;
    const int32_t parent = ParentPage(leaving);
    if (parent == 0) {
        return;
    }
    if (leaving == PAGE_SOUND) {
        StopMusicPreview();
    }
    if (leaving == PAGE_MISSION) {
        ShowMissionTabs(false);
    }
    if (leaving == PAGE_STORE) {
        if (CGame* game = GetGameIfCreated(); game != nullptr && game->GetStoreGlue() != nullptr) {
            game->GetStoreGlue()->ClearResult();
        }
    }
    ShowPageList(leaving, false);
    ShowPageList(parent, true);
    m_page = parent;
    if (parent == PAGE_MAIN) {
        SetMainControlsEnabled(true);
    }
    SetShown(m_backButton.get(), parent != PAGE_MAIN);
}

// Handles at most one change of screen or page per frame: back is tried first, then resume, and
// the page's own update runs only if neither was activated.
void CPauseMenuState::Update() {
    if (IsSession()) {
        if (gxGameState* below = GetPreviousState(0)) {
            below->Update();
        }
        // The game's update may have covered or removed this screen.
        if (!IsTopPauseScreen()) {
            return;
        }
    }
    if (m_backButton != nullptr && m_backButton->IsEnabled()) {
        m_backButton->Update();
        if (m_backButton->IsActivated()) {
            GoBack();
            // Returning here keeps the parent page from being updated in the frame in which the
            // press took effect.
            return;
        }
    }
    if (m_resumeButton == nullptr) {
        return;
    }
    m_resumeButton->Update();
    if (m_resumeButton->IsActivated()) {
        if (CStateStack* stack = GameStack()) {
            stack->PopState();
        }
        // Popping the state may destroy this object, so no member is used afterwards.
        return;
    }
    m_resumeButton->SetX(m_layout.resumeX);
    m_resumeButton->SetY(m_layout.resumeY);
    switch (m_page) {
    case PAGE_MAIN:
        UpdateMainPage();
        break;
    case PAGE_OPTIONS:
        UpdateOptionsPage();
        break;
    case PAGE_SOUND:
        UpdateSoundPage();
        break;
    case PAGE_CONTROLS:
        UpdateControlsPage();
        break;
    case PAGE_CONTROLS_LAYOUT:
        UpdateControlsLayoutPage();
        break;
    case PAGE_GAME_OPTIONS:
        UpdateGameOptionsPage();
        break;
    case PAGE_STORE:
        UpdateStorePage();
        break;
    case PAGE_CHEATS:
        if (AreCheatsActivated() && GetPageList(PAGE_CHEATS) != nullptr) {
            UpdateCheatsPage();
        }
        break;
    // Pages without an update of their own, such as the mission page, just run their list; with no
    // list nothing happens.
    default:
        if (CButtonList* list = GetPageList(m_page)) {
            list->Update();
        }
        break;
    }
}

// Fades the preview out if it is playing. The timer is cleared even when there is no sound
// manager, and calling this with no preview running is harmless.
void CPauseMenuState::StopMusicPreview() {
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && sound->IsSoundNamePlaying(kPreviewMusic)) {
        sound->StopSoundAll(sound->GetSoundId(kPreviewMusic), kPreviewFadeMs);
    }
    m_musicPreviewTimer = 0;
}

void CPauseMenuState::DrawFrame(int32_t frame, int32_t x, int32_t y) const {
    if (m_chatboard != nullptr) {
        m_chatboard->PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), 0, 255);
    }
}

void CPauseMenuState::DrawText(CFont* font, const char* text, int32_t x, int32_t y, int32_t anchor) const {
    if (font != nullptr && text != nullptr) {
        font->DrawString(text, x, y, anchor, 255, 0, CFont::kWholeText, nullptr, false);
    }
}

// Draws the background, then the title, then the list. A negative title means no title. A page
// without a list still gets the first two, and returns before the clip rectangle is touched.
void CPauseMenuState::PaintCommonPage(int32_t page, int32_t title, int32_t shiftX, int32_t shiftY) {
    DrawFrame(kPageBackgroundFrame, m_layout.offsetX + shiftX, m_layout.offsetY + shiftY);
    if (title >= 0 && m_mediumFont != nullptr) {
        // The title colour is set back at once, so that it does not leak into text the list draws
        // with the same font.
        const uint32_t colour = m_mediumFont->GetColor();
        m_mediumFont->SetColor(kTitleColour);
        DrawText(m_mediumFont, ChatboardDialog::LocalisedString(title), m_layout.titleX + shiftX,
                 m_layout.titleY + shiftY, ChatboardDialog::kCentredAnchor);
        m_mediumFont->SetColor(colour);
    }
    CButtonList* list = GetPageList(page);
    if (list == nullptr) {
        return;
    }
    const SClipRect& clip = m_layout.pageClip;
    list->SetDrawOffsets(shiftX, shiftY);
    // The list and its clip are moved by the same shift, so scrolled rows are cut at the page's
    // edge even while the page is drawn displaced.
    const SClipRect saved = SpriteClipRect;
    ChatboardDialog::SetShiftedClip(clip, shiftX, shiftY);
    list->Paint(255);
    SetClipRectFrom(saved);
}

// Wraps the text to three quarters of the screen width and places it at four tenths of the height.
// On a 1280 by 720 screen that is a width of 960, centred on x 640 at y 288.
void CPauseMenuState::PaintStoreMessage(int32_t stringId) {
    if (m_mediumFont == nullptr) {
        return;
    }
    char wrapped[kWrappedTextBytes] = {};
    m_mediumFont->WrapText(ChatboardDialog::LocalisedString(stringId), wrapped, sizeof(wrapped),
                           static_cast<int>(0.75f * static_cast<float>(m_layout.screenWidth)), ' ');
    DrawText(m_mediumFont, wrapped, m_layout.screenWidth / 2,
             static_cast<int32_t>(0.4f * static_cast<float>(m_layout.screenHeight)), ChatboardDialog::kCentredAnchor);
}

// The state below is painted first, as the menu lies over it. If another kind of screen is on top,
// the menu itself is left out and only what lies below is drawn.
void CPauseMenuState::Paint() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    if (!IsTopPauseScreen()) {
        return;
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    // This way out comes before the fonts are altered, so there is nothing to put back.
    if (ChatboardDialog::PaintNoticeInstead(paint)) {
        return;
    }
    const uint32_t mediumColour = m_mediumFont != nullptr ? m_mediumFont->GetColor() : 0;
    const int mediumSpacing = m_mediumFont != nullptr ? m_mediumFont->GetCharSpacing() : 0;
    const int smallSpacing = m_smallFont != nullptr ? m_smallFont->GetCharSpacing() : 0;
    const CGame* game = GetGameIfCreated();
    const float scaleY = game != nullptr ? game->GetScaleY() : 1.0f;
    if (m_mediumFont != nullptr) {
        // The spacing follows the vertical scale and the cast drops the fraction: at a scale of
        // 1.5 the medium font gets -4.5, stored as -4, and the small font -2.25, stored as -2.
        m_mediumFont->SetCharSpacing(static_cast<int16_t>(scaleY * -3.0f));
    }
    if (m_smallFont != nullptr) {
        m_smallFont->SetCharSpacing(static_cast<int16_t>(scaleY * -1.5f));
    }
    const SClipRect saved = SpriteClipRect;
    const int32_t shiftX = paint.shiftX;
    const int32_t shiftY = paint.shiftY;
    if (m_scrollBar != nullptr) {
        m_scrollBar->SetDrawOffsets(shiftX, shiftY);
    }
    ChatboardDialog::FillVeil(paint.width, paint.height);
    switch (m_page) {
    case PAGE_MAIN:
        PaintMainPage(shiftX, shiftY);
        break;
    case PAGE_OPTIONS:
        // The command's id doubles as the string id of the title here, and likewise for the cheats
        // page.
        PaintCommonPage(m_page, COMMAND_OPTIONS, shiftX, shiftY);
        break;
    case PAGE_SOUND:
        PaintCommonPage(m_page, 444, shiftX, shiftY);
        break;
    case PAGE_CONTROLS:
        PaintCommonPage(m_page, 445, shiftX, shiftY);
        break;
    case PAGE_GAME_OPTIONS:
        PaintCommonPage(m_page, 446, shiftX, shiftY);
        break;
    case PAGE_CONTROLS_LAYOUT:
        PaintCommonPage(m_page, 398, shiftX, shiftY);
        PaintControlsLayoutExtras(shiftX, shiftY);
        break;
    case PAGE_STORE:
        PaintStorePage(shiftX, shiftY);
        break;
    case PAGE_MISSION:
        PaintMissionPage(shiftX, shiftY);
        break;
    case PAGE_CHEATS:
        PaintCommonPage(m_page, COMMAND_CHEATS, shiftX, shiftY);
        break;
    case PAGE_STORE_BUSY:
        PaintStoreMessage(kStoreBusyString);
        break;
    case PAGE_STORE_UNAVAILABLE:
        PaintStoreMessage(kStoreUnavailableString);
        break;
    default:
        PaintCommonPage(m_page, -1, shiftX, shiftY);
        break;
    }
    // The resume and back buttons are drawn after the page and under the clip that was in force on
    // entry, so a page's own clip cannot cut them.
    SetClipRectFrom(saved);
    for (CButtonSpr* button : {m_resumeButton.get(), m_backButton.get()}) {
        if (button != nullptr && button->IsEnabled()) {
            button->SetDrawOffsets(shiftX, shiftY);
            button->Paint(255);
        }
    }
    ChatboardDialog::EndPaint(*this, paint);
    // The fonts come from the sprite manager's cache, so a colour or spacing left behind would
    // show up in other text drawn with them.
    if (m_mediumFont != nullptr) {
        m_mediumFont->SetColor(mediumColour);
        m_mediumFont->SetCharSpacing(static_cast<int16_t>(mediumSpacing));
    }
    if (m_smallFont != nullptr) {
        m_smallFont->SetCharSpacing(static_cast<int16_t>(smallSpacing));
    }
}
