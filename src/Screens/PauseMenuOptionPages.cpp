// The pause screen's option pages: the options hub, sound, controls, controls layout and game options. Each
// changes the player's settings at once; the pause screen's exit writes them.
#include "Screens/CPauseMenuState.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/GameDelegateServices.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CCycleButton.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CSlider.h"
#include "HUD/CSprite.h"
#include "HUD/CTextButton.h"
#include "Multiplayer/GameMpManager.h"
#include "HUD/LayoutScale.h"
#include "Menu/CButtonList.h"
#include "Level/CLevel.h"
#include "Screens/CControlsCustomizeState.h"
#include "Screens/CGameSettings.h"
#include "Screens/ChatboardDialog.h"
#include "Sound/CSoundManager.h"

#include "bkot/TrackingManager.h"

#include <algorithm>

namespace {

// Each page here has a builder that puts its widgets into a page list and keeps plain pointers in
// m_options, and an updater that updates the list and then polls those pointers. Rows that the
// mode or device does not offer stay null and count as not pressed. A change is written into the
// shared CGameSettings object first, then the toggle is redrawn from it and any live system, such
// as sound, device motion or the control layout, is told. The layout page is different: its arrows
// change m_controlsLayout and not the settings.
constexpr int32_t kRowFrame = 29;
constexpr int32_t kRowSoundKind = 6;
constexpr int32_t kControlsRowSoundKind = 8;
constexpr int32_t kToggleOnFrame = 123;
constexpr int32_t kToggleOffFrame = 124;
constexpr int32_t kToggleOnLabel = 1108;
constexpr int32_t kToggleOffLabel = 1109;
constexpr int32_t kSliderTrackFrame = 127;
constexpr int32_t kSliderKnobFrame = 128;
constexpr int32_t kSliderKnobPressedFrame = 129;
constexpr int32_t kSliderSoundKind = 7;
constexpr int32_t kRowLabelAnchor = 33;
constexpr int32_t kSliderLabelAnchor = 66;
// Group masks the effects volume is applied to, and the music's.
constexpr int32_t kEffectsGroups[] = {204, 48};
constexpr int32_t kMusicGroups = 2;
constexpr const char* kButtonSound = "sfx_i_button.wav";
constexpr const char* kSelectSound = "sfx_menu_in_game_select";
constexpr int32_t kSessionMusicFadeMs = 4000;
constexpr int32_t kCustomerCareTracking = 28335;
// The options hub's rows: customer care, then the pages.
constexpr int32_t kHubLabels[4] = {1720, 444, 445, 446};
// Runs parallel to kHubLabels: row 1 shows string 444 and opens the sound page. A 0 means that the
// row opens no page, and UpdateOptionsPage then goes to customer care, so a page with the value 0
// could not be linked from here.
constexpr int32_t kHubPages[4] = {0, CPauseMenuState::PAGE_SOUND, CPauseMenuState::PAGE_CONTROLS,
                                  CPauseMenuState::PAGE_GAME_OPTIONS};

// The texts and picture of a controls layout: the name label, the three labels and the picture frame.
struct SLayoutTexts {
    int32_t layout;
    int32_t name;
    int32_t labels[3];
    int32_t picture;
};
// Has to contain every value that NextLayoutLeft and NextLayoutRight can return, which is 2, 4 and
// 5. ShowLayoutTexts changes nothing for a layout missing from this table.
constexpr SLayoutTexts kLayoutTexts[] = {
    {2, 401, {396, 395, 397}, 159},
    {4, 399, {396, 397, 395}, 159},
    {5, 400, {396, 397, 395}, 160},
};

CSoundManager* PauseMenuSoundManager() {
    return CSoundManager::Get();
}

// A dragged slider can change its value on many frames in a row; without the check the sound would
// be started again on each of them.
void PlayButtonSoundOnce() {
    CSoundManager* sound = PauseMenuSoundManager();
    if (sound != nullptr && !sound->IsSoundNamePlaying(kButtonSound)) {
        sound->PlaySoundByName(kButtonSound, -1, 0);
    }
}

// Accepts null so that the updaters can poll optional rows, such as gyro or aim assist, without
// checking each one.
bool IsActivated(const CButton* button) {
    return button != nullptr && button->IsActivated();
}

} // namespace

// Steps through 4, 2, 5 and back to 4, the reverse of NextLayoutRight. A value outside the cycle,
// such as 0, goes to 4 in both directions and so joins it.
int32_t CPauseMenuState::NextLayoutLeft(int32_t layout) {
    return layout == 4 ? 2 : layout == 2 ? 5 : 4;
}

int32_t CPauseMenuState::NextLayoutRight(int32_t layout) {
    return layout == 5 ? 2 : layout == 4 ? 5 : 4;
}

bool CPauseMenuState::HasAimAssistRow() const {
    // In a session only while the match allows aim assistance (the flag its creation copied).
    const GameMpManager* multiplayer = GameMpManager::Get();
    // A session without a multiplayer object gets no row.
    return !IsSession() || (multiplayer != nullptr && multiplayer->IsAimAssist());
}

// m_pageLists owns the list and the result is a borrowed pointer. Building the same page again
// would destroy the earlier list, so pointers kept from it must not be used after that. The list
// starts disabled, because pages are built before they are shown.
CButtonList* CPauseMenuState::MakePageList(int32_t page, const SClipRect& clip) {
    auto list = std::make_unique<CButtonList>(
        CButton::Rect{static_cast<int16_t>(clip.left), static_cast<int16_t>(clip.top),
                      static_cast<int16_t>(clip.right), static_cast<int16_t>(clip.bottom)});
    list->SetScrollBar(m_scrollBar.get());
    list->SetEnabled(false);
    m_pageLists[static_cast<size_t>(page)] = std::move(list);
    return m_pageLists[static_cast<size_t>(page)].get();
}

// Sets the same frame for both button states, so a press does not change the picture: true gives
// frame 123 with label 1108, false gives 124 with 1109. Callers change the setting first and pass
// the new value.
void CPauseMenuState::RefreshToggle(CButtonSpr& toggle, bool value) {
    const int32_t frame = value ? kToggleOnFrame : kToggleOffFrame;
    toggle.SetFrames(frame, frame);
    toggle.SetTextId(value ? kToggleOnLabel : kToggleOffLabel);
}

// A row is two widgets, a passive label at the left and the button that is polled, and just the
// button is returned. The pointer is a handle into the list.
CButtonSpr* CPauseMenuState::AddToggleRow(CButtonList& list, int32_t rowY, int32_t label, bool value,
                                          int32_t soundKind) {
    const int32_t frameHeight = m_chatboard != nullptr ? m_chatboard->GetFrameHeight(kToggleOnFrame) : 0;
    // Moves the label down by half the button's scaled height: a frame 80 high at a scale of 0.5
    // gives 20 pixels.
    auto* text = new CTextButton(m_layout.listX, rowY + static_cast<int32_t>(frameHeight * 0.5f * m_layout.scale),
                                 label, false, kRowLabelAnchor);
    text->SetActive(false);
    text->SetTextColor(true, kRowColour);
    list.AddButton(text);
    auto* toggle = new CButtonSpr(m_layout.X(648), rowY, ChatboardDialog::kSprite, kToggleOnFrame, kToggleOnFrame,
                                  kToggleOnLabel, soundKind);
    toggle->SetTextColour(kTitleColour);
    // The button is created with the look for on; this gives it the real state before it is first
    // painted.
    RefreshToggle(*toggle, value);
    list.AddButton(toggle);
    return toggle;
}

void CPauseMenuState::BuildOptionsPage() {
    CButtonList* list = MakePageList(PAGE_OPTIONS, m_layout.pageClip);
    // The row count comes from the hub array, but the labels and pages come from four-entry
    // tables, so the array must not grow beyond them.
    for (size_t row = 0; row < m_options.hub.size(); ++row) {
        m_options.hub[row] = AddCommandButton(*list, m_layout.listX,
                                              m_layout.listY + static_cast<int32_t>(row) * m_layout.rowStep,
                                              kHubLabels[row], kRowFrame, kRowSoundKind);
    }
}

// Places the toggle first and the two volume sliders below it. When the settings are missing the
// page stays empty and its pointers unset, which is why UpdateSoundPage has to check the settings
// before it touches a slider.
void CPauseMenuState::BuildSoundPage() {
    CButtonList* list = MakePageList(PAGE_SOUND, m_layout.pageClip);
    // The game holds the settings while a pause screen can exist; the updates skip a page built without.
    const CGameSettings* settings = CGameSettings::Get();
    if (settings == nullptr) {
        return;
    }
    const CGameSettings& values = *settings;
    const int32_t y0 = m_layout.listY + m_layout.Length(10);
    m_options.gameSound = AddToggleRow(*list, y0, 1808, values.gameSound, 0);

    // The slider labels sit over the middle of the 480-unit design strip.
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    GetLayoutViewportSize(viewWidth, viewHeight);
    const float s = std::min(static_cast<float>(viewWidth) / 480.0f, static_cast<float>(viewHeight) / 320.0f);
    // The result is the middle of the viewport. At 1136 x 640 the scale is the smaller of 2.37 and
    // 2, so 480 plus half of the 176 pixels left over gives 568.
    const int32_t centreX = static_cast<int32_t>(s * 240.0f) + (viewWidth - static_cast<int32_t>(s * 480.0f)) / 2;
    const int32_t sliderX = m_layout.X(228);
    const int32_t knobSize = m_layout.Length(60);
    // Adds a slider and, 28 design units above it, a passive label. The slider is returned for
    // polling and belongs with the list it was added to.
    const auto addSlider = [&](int32_t y, float maximum, float value, int32_t soundKind, int32_t label) {
        auto* slider = new CFloatSlider(sliderX, y, m_chatboard, kSliderTrackFrame, kSliderTrackFrame,
                                        kSliderKnobFrame, kSliderKnobPressedFrame, 0.0f, maximum, value, soundKind,
                                        knobSize / 2);
        list->AddButton(slider);
        auto* text = new CTextButton(centreX, y - m_layout.Length(28), label, false, kSliderLabelAnchor);
        text->SetActive(false);
        text->SetTextColor(true, kRowColour);
        list->AddButton(text);
        return slider;
    };
    // The gap below the toggle is 1.3 times the distance between the sliders: at a scale of 0.5
    // that is 65 pixels, with the music slider another 50 further down.
    const int32_t y1 = y0 + static_cast<int32_t>(static_cast<float>(m_layout.Length(100)) * 1.3f);
    m_options.effectsVolume = addSlider(y1, 1.0f, values.sfxVolume, kSliderSoundKind, 426);
    // The slider's value is the volume itself, not a share of its track, so the far end sets the
    // music to 0.6 while the effects go up to 1.
    m_options.musicVolume = addSlider(y1 + m_layout.Length(100), 0.6f, values.musicVolume, 0, 427);
    m_musicPreviewTimer = 0;
}

// Rows are stacked with a running y, so a row that is left out leaves no gap. The gyro row depends
// on the device and the cycle button on a session; when absent, their pointers stay null for
// UpdateControlsPage to skip.
void CPauseMenuState::BuildControlsPage() {
    CButtonList* list = MakePageList(PAGE_CONTROLS, m_layout.pageClip);
    // The game holds the settings while a pause screen can exist; the updates skip a page built without.
    const CGameSettings* settings = CGameSettings::Get();
    if (settings == nullptr) {
        return;
    }
    const CGameSettings& values = *settings;
    int32_t y = m_layout.Y(174);
    m_options.sensitivity = new CFloatSlider(m_layout.X(228), y, m_chatboard, kSliderTrackFrame, kSliderTrackFrame,
                                             kSliderKnobFrame, kSliderKnobPressedFrame, 0.5f, 2.0f,
                                             values.controlSensitivity, kSliderSoundKind, m_layout.Length(60) / 2);
    list->AddButton(m_options.sensitivity);
    auto* sensitivityLabel = new CTextButton(m_layout.X(480), y - m_layout.Length(30), 394, false, kSliderLabelAnchor);
    sensitivityLabel->SetActive(false);
    sensitivityLabel->SetTextColor(true, kRowColour);
    list->AddButton(sensitivityLabel);
    // The step after the slider is 36 design units, not a full rowStep; the regular spacing starts
    // with the first toggle.
    y += m_layout.Length(36);
    m_options.leftHanded = AddToggleRow(*list, y, 1116, values.leftHanded, kRowSoundKind);
    y += m_layout.rowStep;
    m_options.invertY = AddToggleRow(*list, y, 1117, values.invertY, kRowSoundKind);
    y += m_layout.rowStep;
    if (IsGyroAvailable()) {
        m_options.useGyro = AddToggleRow(*list, y, 1118, values.useGyro, kRowSoundKind);
        y += m_layout.rowStep;
    }
    m_options.layoutPage = AddCommandButton(*list, m_layout.listX, y, 398, kRowFrame, kControlsRowSoundKind);
    y += m_layout.rowStep;
    m_options.customize = AddCommandButton(*list, m_layout.listX, y, 455, kRowFrame, kControlsRowSoundKind);
    y += m_layout.rowStep;
    if (IsSession()) {
        m_options.mpOption = new CCycleButton(m_layout.listX, y, ChatboardDialog::kSprite, kRowFrame, kRowFrame + 1,
                                              {406, 407}, kRowSoundKind);
        // The setting is stored as the button's index, so the order of the two labels decides what
        // a stored value means.
        m_options.mpOption->SetIndex(values.mpOption);
        list->AddButton(m_options.mpOption);
    }
}

// Unlike the other settings pages this one is built without settings too, with layout 0. No table
// entry matches 0, so the placeholder texts given below stay until an arrow is pressed. The page
// works on its own copy of the layout.
void CPauseMenuState::BuildControlsLayoutPage() {
    CButtonList* list = MakePageList(PAGE_CONTROLS_LAYOUT, m_layout.pageClip);
    const CGameSettings* settings = CGameSettings::Get();
    m_controlsLayout = settings != nullptr ? settings->controlScheme : 0;
    m_layoutPicture = 0;
    m_layoutPicturePosition[0] = m_layout.X(312);
    m_layoutPicturePosition[1] = m_layout.Y(170);
    m_options.layoutLeft = new CButtonSpr(m_layout.X(152), m_layout.Y(274), ChatboardDialog::kSprite, 19, 20, -1,
                                          kRowSoundKind);
    list->AddButton(m_options.layoutLeft);
    m_options.layoutRight = new CButtonSpr(m_layout.X(798), m_layout.Y(274), ChatboardDialog::kSprite, 16, 17, -1,
                                           kRowSoundKind);
    list->AddButton(m_options.layoutRight);
    m_options.layoutName = new CTextButton(m_layout.X(490), m_layout.Y(164), 401, false, kSliderLabelAnchor);
    m_options.layoutName->SetActive(false);
    m_options.layoutName->SetTextColor(true, kRowColour);
    list->AddButton(m_options.layoutName);
    // Frame 163 is only measured here, to centre the labels on it. The frame size is in pixels and
    // is not scaled, while the design position is: with a width of 120 and a scale of 0.5, the
    // first label sits at 60 + 88 = 148 pixels from the offset.
    const int32_t frameWidth = m_chatboard != nullptr ? m_chatboard->GetFrameWidth(163) : 0;
    const int32_t frameHeight = m_chatboard != nullptr ? m_chatboard->GetFrameHeight(163) : 0;
    constexpr int32_t kLabelX[3] = {176, 392, 592};
    for (size_t i = 0; i < m_layoutLabels.size(); ++i) {
        m_layoutLabels[i] = std::make_unique<CTextButton>(m_layout.offsetX + frameWidth / 2 +
                                                              m_layout.Length(static_cast<float>(kLabelX[i])),
                                                          m_layout.Y(402) + frameHeight / 2, 395, false,
                                                          ChatboardDialog::kCentredAnchor);
        m_layoutLabels[i]->SetActive(false);
        // These labels are not in the page list. They stay disabled and are painted directly by
        // PaintControlsLayoutExtras.
        m_layoutLabels[i]->SetEnabled(false);
    }
    ShowLayoutTexts();
}

// Copies the name, the three labels and the picture frame of the current layout into the widgets.
// If no entry matches, the previous texts and picture remain. It needs the name and all labels to
// exist, so the builder calls it last.
void CPauseMenuState::ShowLayoutTexts() {
    for (const SLayoutTexts& texts : kLayoutTexts) {
        if (texts.layout != m_controlsLayout) {
            continue;
        }
        m_options.layoutName->SetTextId(texts.name);
        for (size_t i = 0; i < m_layoutLabels.size(); ++i) {
            m_layoutLabels[i]->SetTextId(texts.labels[i]);
        }
        m_layoutPicture = texts.picture;
    }
}

// The rows depend on the mode: outside a session there are aim assist, auto levelling and units,
// while a session adds weapon switching and may lose aim assist. The running y closes the gaps,
// and the rows left out keep null pointers.
void CPauseMenuState::BuildGameOptionsPage() {
    CButtonList* list = MakePageList(PAGE_GAME_OPTIONS, m_layout.pageClip);
    // The game holds the settings while a pause screen can exist; the updates skip a page built without.
    const CGameSettings* settings = CGameSettings::Get();
    if (settings == nullptr) {
        return;
    }
    const CGameSettings& values = *settings;
    const int32_t frameHeight = m_chatboard != nullptr ? m_chatboard->GetFrameHeight(kToggleOnFrame) : 0;
    int32_t y = m_layout.listY + static_cast<int32_t>(frameHeight * 0.5f * m_layout.scale);
    if (HasAimAssistRow()) {
        // The setting is a number here, so it is turned into a yes or no for the toggle.
        m_options.aimAssist = AddToggleRow(*list, y, 1120, values.aimAssist != 0, kRowSoundKind);
        y += m_layout.rowStep;
    }
    if (IsSession()) {
        m_options.autoSwitchWeapon = AddToggleRow(*list, y, 1722, values.autoSwitchWeapon, kRowSoundKind);
        y += m_layout.rowStep;
    }
    m_options.autoLeveling = AddToggleRow(*list, y, 1119, values.autoLeveling, kRowSoundKind);
    y += m_layout.rowStep;
    m_options.metricUnits = AddToggleRow(*list, y, 1724, values.metricUnits, kRowSoundKind);
}

void CPauseMenuState::UpdateOptionsPage() {
    GetPageList(PAGE_OPTIONS)->Update();
    for (size_t row = 0; row < m_options.hub.size(); ++row) {
        if (!IsActivated(m_options.hub[row])) {
            continue;
        }
        if (kHubPages[row] == 0) {
            TrackPauseMenuEvent(kCustomerCareTracking);
            OpenCustomerCare();
        } else {
            SetPage(kHubPages[row]);
        }
        // One row acts per frame. After a page change the remaining rows of this page are not
        // looked at any more.
        return;
    }
}

// Handles one thing per frame, in the order toggle, effects volume, music volume, preview. As each
// change returns early, the preview timer does not count down in a frame in which a volume was
// changed.
void CPauseMenuState::UpdateSoundPage() {
    GetPageList(PAGE_SOUND)->Update();
    CGameSettings* settings = CGameSettings::Get();
    CSoundManager* sound = PauseMenuSoundManager();
    if (settings == nullptr) {
        return;
    }
    if (IsActivated(m_options.gameSound)) {
        // The preview is ended before the setting flips, so it does not carry over into the new
        // state.
        StopMusicPreview();
        settings->gameSound = !settings->gameSound;
        if (sound != nullptr) {
            sound->SetEnabled(settings->gameSound);
            // Requested after the switch, so the click is subject to the new setting.
            sound->PlaySoundByName(kSelectSound, -1, 0);
        }
        RefreshToggle(*m_options.gameSound, settings->gameSound);
        CLevel* level = GetLevel();
        if (IsSession() && sound != nullptr && level != nullptr) {
            // In a session the level's music is faded out over four seconds whichever way the
            // toggle went. When sound was switched on, resetting the timer below brings it back.
            sound->StopSound(level->GetMusic().soundId, CSoundManager::kNoEmitter, kSessionMusicFadeMs);
        }
        if (settings->gameSound && level != nullptr) {
            // The level's music comes back at its next update.
            level->SetMusicTimer(0);
        }
        return;
    }
    if (m_options.effectsVolume->GetSliderValue() != settings->sfxVolume) {
        // The effects volume covers two group masks, and both have to be set or part of the
        // effects would keep the old volume.
        for (int32_t groups : kEffectsGroups) {
            settings->SetGroupVolume(groups, m_options.effectsVolume->GetSliderValue(), 0);
        }
        PlayButtonSoundOnce();
        return;
    }
    if (m_options.musicVolume->GetSliderValue() != settings->musicVolume) {
        settings->SetGroupVolume(kMusicGroups, m_options.musicVolume->GetSliderValue(), 0);
        PlayButtonSoundOnce();
        return;
    }
    const CGame* game = GetGameIfCreated();
    // Counts down by the frame time and is refilled while the slider is touched, so the preview
    // goes on for a while after release. If the hold were 1000 and a frame 33, it would end on the
    // 31st frame, at -23.
    m_musicPreviewTimer -= game != nullptr ? game->GetFrameTime() : 0;
    // A release is the slider's activation in the frame after it.
    const bool touched = m_options.musicVolume->IsHeld() || m_options.musicVolume->WasActivated();
    // With the sound switched off no preview starts and the timer is not refilled.
    if (settings->gameSound && touched && sound != nullptr) {
        if (!sound->IsSoundNamePlaying(kPreviewMusic)) {
            sound->PlaySoundByName(kPreviewMusic, -1, kPreviewFadeMs);
        }
        m_musicPreviewTimer = kPreviewHoldMs;
    }
    // The timer is not reset once it has run out, so this is called on every idle frame and
    // StopMusicPreview has to accept being called with nothing to stop.
    if (m_musicPreviewTimer < 0) {
        StopMusicPreview();
    }
}

// Applies at most one change per frame: a moved slider returns early, and the rows form a single
// chain in which the first activated one wins.
void CPauseMenuState::UpdateControlsPage() {
    GetPageList(PAGE_CONTROLS)->Update();
    CGameSettings* settings = CGameSettings::Get();
    if (settings == nullptr) {
        return;
    }
    // The exact comparison works because the slider's own value is copied into the setting; the
    // two are equal again at the next update unless the slider has moved.
    if (m_options.sensitivity->GetSliderValue() != settings->controlSensitivity) {
        settings->controlSensitivity = m_options.sensitivity->GetSliderValue();
        return;
    }
    if (IsActivated(m_options.leftHanded)) {
        settings->leftHanded = !settings->leftHanded;
        RefreshToggle(*m_options.leftHanded, settings->leftHanded);
        if (CGame* game = GetGameIfCreated()) {
            // Swapping hands affects controls that are already laid out, so the game is told at
            // once; the invert setting needs no such call here.
            game->ApplyControlsLayout();
        }
    } else if (IsActivated(m_options.invertY)) {
        settings->invertY = !settings->invertY;
        RefreshToggle(*m_options.invertY, settings->invertY);
    } else if (IsActivated(m_options.useGyro)) {
        settings->useGyro = !settings->useGyro;
        RefreshToggle(*m_options.useGyro, settings->useGyro);
        // Turns the device's motion input on or off together with the setting, so that the two do
        // not drift apart.
        SetDeviceMotionEnabled(settings->useGyro);
    } else if (IsActivated(m_options.layoutPage)) {
        SetPage(PAGE_CONTROLS_LAYOUT);
    } else if (IsActivated(m_options.customize)) {
        if (CGame* game = GetGameIfCreated()) {
            game->GetStateStack().PushState(new CControlsCustomizeState());
        }
    } else if (m_options.mpOption != nullptr && m_options.mpOption->WasActivated()) {
        // The button keeps the choice itself, so its index is copied instead of the setting being
        // flipped.
        settings->mpOption = m_options.mpOption->GetIndex();
    }
}

// Moves through the layouts on the page's own copy and refreshes the texts: from layout 4 the left
// arrow gives 2, with name 401 and picture 159. The settings object is not changed here.
void CPauseMenuState::UpdateControlsLayoutPage() {
    GetPageList(PAGE_CONTROLS_LAYOUT)->Update();
    if (IsActivated(m_options.layoutLeft)) {
        m_controlsLayout = NextLayoutLeft(m_controlsLayout);
        ShowLayoutTexts();
    } else if (IsActivated(m_options.layoutRight)) {
        m_controlsLayout = NextLayoutRight(m_controlsLayout);
        ShowLayoutTexts();
    }
}

// Paints what the page list does not hold, namely the picture and its labels. They must receive
// the same pixel shift as the page to move along with it.
void CPauseMenuState::PaintControlsLayoutExtras(int32_t shiftX, int32_t shiftY) {
    DrawFrame(m_layoutPicture, m_layoutPicturePosition[0] + shiftX, m_layoutPicturePosition[1] + shiftY);
    for (auto& label : m_layoutLabels) {
        label->SetDrawOffsets(shiftX, shiftY);
        label->Paint(255);
    }
}

// Flips the first activated row and redraws it from the stored value. Rows missing in this mode
// are null and fall through to the next test.
void CPauseMenuState::UpdateGameOptionsPage() {
    GetPageList(PAGE_GAME_OPTIONS)->Update();
    CGameSettings* settings = CGameSettings::Get();
    if (settings == nullptr) {
        return;
    }
    if (IsActivated(m_options.aimAssist)) {
        // Any non-zero value counts as on and becomes 0; from 0 it goes to 1.
        settings->aimAssist = settings->aimAssist != 0 ? 0 : 1;
        RefreshToggle(*m_options.aimAssist, settings->aimAssist != 0);
    } else if (IsActivated(m_options.autoSwitchWeapon)) {
        settings->autoSwitchWeapon = !settings->autoSwitchWeapon;
        RefreshToggle(*m_options.autoSwitchWeapon, settings->autoSwitchWeapon);
    } else if (IsActivated(m_options.autoLeveling)) {
        settings->autoLeveling = !settings->autoLeveling;
        RefreshToggle(*m_options.autoLeveling, settings->autoLeveling);
    } else if (IsActivated(m_options.metricUnits)) {
        settings->metricUnits = !settings->metricUnits;
        RefreshToggle(*m_options.metricUnits, settings->metricUnits);
    }
}
