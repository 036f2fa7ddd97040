/*
 * Lets the player change the weapon preset during a multiplayer match, on top of the pause screen.
 * Enter builds the preset buttons, the nine-place slot grid and the Back and Resume buttons from
 * the pause menu's layout. Choosing a preset in Update writes it to the settings, passes its
 * values to the session and refills the slots. Paint draws the state two below, then the veil, the
 * panel and the enabled controls. The settings' currentPreset ties these together: it decides both
 * the marked button and the slots' contents.
 */
#include "Screens/CMatchMenuState.h"

#include "Game/CGame.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CGameSettings.h"
#include "Screens/ChatboardDialog.h"

#include "bkot/TrackingManager.h"

#include <string>

namespace {

constexpr int32_t kPresetFrame = 150;
constexpr int32_t kPresetSelectedFrame = 151;
constexpr int32_t kSlotFrame = 152;
constexpr int32_t kEmptySlotFrame = 167;
constexpr int32_t kEmptySlotString = 1415;
constexpr int32_t kMatchPanelFrame = 164;
constexpr int32_t kMatchTitleString = 1261;
constexpr int32_t kMatchBackLabel = 387;
constexpr int32_t kMatchResumeLabel = 325;
constexpr int32_t kMatchTracking = 22396;
constexpr int32_t kMatchTrackingEvent = 22379;
// Two presets every player has; the others are extras to unlock.
constexpr int kFreePresets = 2;
constexpr int32_t kMatchSlotColumns[3] = {98, 352, 606};
constexpr int32_t kMatchSlotRows[3] = {159, 275, 393};
constexpr int32_t kMatchTitleAnchor = 0x21;

// Null while no game exists; Update then stops before it touches the stack.
CStateStack* MatchStack() {
    CGame* game = GetGameIfCreated();
    return game != nullptr ? &game->GetStateStack() : nullptr;
}

} // namespace

int CMatchMenuState::Enter() {
    m_sprite = ChatboardDialog::FindSheet();
    m_titleFont = CSpriteManager::GetCachedFont(1);
    m_itemFont = CSpriteManager::GetCachedFont(2);
    // The layout is computed once per Enter, and both the controls' positions and Paint's
    // coordinates come from it. The sheet takes the same scale, so frames and positions fit
    // together.
    m_layout = ComputeCurrentPauseMenuLayout();
    if (m_sprite != nullptr) {
        m_sprite->SetScale(m_layout.scale, m_layout.scale);
    }
    const CGameSettings* settings = CGameSettings::Get();
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Without settings there are no preset buttons. Otherwise their number is capped both by the
    // stored presets and by kMaxPresets, so a button index is also a valid index into
    // weaponPresets.
    const size_t presets = settings != nullptr ? std::min<size_t>(settings->weaponPresets.size(), kMaxPresets) : 0;
    for (size_t i = 0; i < presets; ++i) {
        const int index = static_cast<int>(i);
        // The session numbers the extra presets from 0: preset 2 asks for extra 0 and preset 3 for
        // extra 1. Without a session only presets 0 and 1 are open.
        const bool unlocked =
            index < kFreePresets || (session != nullptr && session->IsLoadoutPresetUnlocked(index - kFreePresets));
        if (!unlocked) {
            // A locked preset leaves a null entry, which keeps the position in the vector equal to
            // the preset's index. Skipping it would shift every later button.
            m_presetButtons.emplace_back();
            continue;
        }
        // The buttons stand 116 layout units apart: index 0 at 144, index 1 at 260, index 2 at
        // 376. Their labels count from 1.
        auto button = std::make_unique<CButtonSpr>(m_layout.X(static_cast<float>(144 + 116 * index)), m_layout.Y(108),
                                                   ChatboardDialog::kSprite, kPresetFrame, kPresetSelectedFrame, -1, 1);
        button->SetTextAnchor(ChatboardDialog::kCentredAnchor);
        button->SetOwnedText(std::to_string(index + 1));
        m_presetButtons.push_back(std::move(button));
        // This must follow the push_back, because MarkSelected looks the button up in the vector.
        MarkSelected(index, index == settings->currentPreset);
    }
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // The slots fill the grid row by row: slot 4 has column 4 % 3 = 1 and row 4 / 3 = 1, so it
        // lands at 352, 275.
        m_slots[i] = std::make_unique<CButtonSpr>(m_layout.X(static_cast<float>(kMatchSlotColumns[i % 3])),
                                                  m_layout.Y(static_cast<float>(kMatchSlotRows[i / 3])),
                                                  ChatboardDialog::kSprite, kSlotFrame, kSlotFrame, -1, 0);
        // Slots stay disabled, and so unpainted, until FillSlots has a preset to show.
        m_slots[i]->SetEnabled(false);
    }
    // FillSlots dereferences every slot, so it can run only once the loop above has made them all.
    FillSlots();
    m_backButton = std::make_unique<CButtonSpr>(m_layout.X(118), m_layout.Y(516), ChatboardDialog::kSprite,
                                                ChatboardDialog::kOkFrame, ChatboardDialog::kOkPressedFrame,
                                                kMatchBackLabel, 3);
    m_resumeButton = std::make_unique<CButtonSpr>(m_layout.X(504), m_layout.Y(516), ChatboardDialog::kSprite,
                                                  ChatboardDialog::kOkFrame, ChatboardDialog::kOkPressedFrame,
                                                  kMatchResumeLabel, 0);
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(kMatchTrackingEvent, 0, {kMatchTracking});
    }
    return 1;
}

void CMatchMenuState::Exit() {
    m_backButton.reset();
    m_resumeButton.reset();
    m_presetButtons.clear();
    for (auto& slot : m_slots) {
        slot.reset();
    }
}

CButtonSpr* CMatchMenuState::GetPresetButton(int index) const {
    // Null stands both for an index out of range and for a locked preset; callers treat the two
    // alike.
    return index >= 0 && index < GetPresetButtonCount() ? m_presetButtons[static_cast<size_t>(index)].get() : nullptr;
}

void CMatchMenuState::MarkSelected(int index, bool selected) {
    if (CButtonSpr* button = GetPresetButton(index)) {
        // Only the resting frame tells whether the preset is chosen; the pressed frame is the
        // selected one in either case.
        button->SetFrames(selected ? kPresetSelectedFrame : kPresetFrame, kPresetSelectedFrame);
    }
}

void CMatchMenuState::FillSlots() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const CGameSettings* settings = CGameSettings::Get();
    // Needs a session with the local player in it and a current preset within the stored ones.
    // Otherwise the slots keep their present look and enabled state.
    if (session == nullptr || session->GetMyMpPlayer() == nullptr || settings == nullptr ||
        settings->currentPreset < 0 || static_cast<size_t>(settings->currentPreset) >= settings->weaponPresets.size()) {
        return;
    }
    const auto values = settings->weaponPresets[static_cast<size_t>(settings->currentPreset)].Values();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        CButtonSpr& slot = *m_slots[i];
        // A value below 1 marks an empty place, which gets its own frame and label. Both branches
        // set frames, text and anchor in full, because a slot may change from one kind to the
        // other when the preset changes.
        if (values[i] < 1) {
            slot.SetFrames(kEmptySlotFrame, kEmptySlotFrame);
            slot.SetTextId(kEmptySlotString);
            slot.SetTextAnchor(ChatboardDialog::kCentredAnchor);
        } else {
            // The icons and names of the armory's entries come with its unlock tables.
            slot.SetFrames(kSlotFrame, kSlotFrame);
            slot.SetTextId(-1);
            slot.SetTextAnchor(0x12);
        }
        slot.SetEnabled(true);
    }
}

void CMatchMenuState::Update() {
    // The pause screen goes on updating underneath. That may change the stack, so the top is
    // looked up afterwards, and this menu handles its controls only while it is the top state.
    if (gxGameState* pause = GetPreviousState(0)) {
        pause->Update();
    }
    CStateStack* stack = MatchStack();
    const gxGameState* top = stack != nullptr ? stack->GetTop() : nullptr;
    if (top == nullptr || !top->IsType(kTypeId)) {
        return;
    }
    CGameSettings* settings = CGameSettings::Get();
    for (int i = 0; i < GetPresetButtonCount(); ++i) {
        CButtonSpr* button = GetPresetButton(i);
        if (button == nullptr || !button->IsEnabled()) {
            continue;
        }
        button->Update();
        // Choosing the preset already in use changes nothing and sends nothing to the session.
        if (!button->IsActivated() || settings == nullptr || i == settings->currentPreset) {
            continue;
        }
        // The old button is unmarked while currentPreset still names it. The new index must then
        // be stored before FillSlots, which reads it to find the values.
        MarkSelected(settings->currentPreset, false);
        settings->currentPreset = i;
        if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
            session->SetLoadoutFromPreset(settings->weaponPresets[static_cast<size_t>(i)].Values());
        }
        MarkSelected(i, true);
        FillSlots();
    }
    for (auto& slot : m_slots) {
        slot->Update();
    }
    m_backButton->Update();
    m_resumeButton->Update();
    // Back wins if both are activated in one update. Once a state has been popped, only the local
    // stack pointer is used and no field of this menu.
    if (m_backButton->IsActivated()) {
        stack->PopState();
    } else if (m_resumeButton->IsActivated()) {
        // This menu, then the pause screen under it.
        stack->PopState();
        stack->PopState();
    }
}

void CMatchMenuState::Paint() {
    // Index 0 is the pause screen directly below, so index 1 skips it and paints what lies under
    // it.
    if (gxGameState* game = GetPreviousState(1)) {
        game->Paint();
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    if (ChatboardDialog::PaintNoticeInstead(paint)) {
        return;
    }
    ChatboardDialog::FillVeil(paint.width, paint.height);
    const int32_t shiftX = paint.shiftX;
    const int32_t shiftY = paint.shiftY;
    // The fonts come from the sprite manager's cache and are not this menu's own, so their spacing
    // is remembered here and put back once the controls are painted.
    const int titleSpacing = m_titleFont != nullptr ? m_titleFont->GetCharSpacing() : 0;
    const int itemSpacing = m_itemFont != nullptr ? m_itemFont->GetCharSpacing() : 0;
    // The cast cuts off the fraction: a scale of 2 gives -3, a scale of 1 gives -1.
    const auto spacing = static_cast<int16_t>(m_layout.scale * -1.5f);
    if (m_titleFont != nullptr) {
        m_titleFont->SetCharSpacing(spacing);
    }
    if (m_itemFont != nullptr) {
        m_itemFont->SetCharSpacing(spacing);
    }
    if (m_sprite != nullptr) {
        m_sprite->PaintFrame(kMatchPanelFrame, static_cast<float>(m_layout.offsetX + shiftX),
                             static_cast<float>(m_layout.offsetY + shiftY), 0, 255);
    }
    if (m_titleFont != nullptr) {
        // The colour is restored right after the title for the same reason as the spacing.
        const uint32_t colour = m_titleFont->GetColor();
        m_titleFont->SetColor(0xFFFFFFFFu);
        m_titleFont->DrawString(ChatboardDialog::LocalisedString(kMatchTitleString), m_layout.X(420) + shiftX,
                                m_layout.Y(76) + shiftY, kMatchTitleAnchor, 255, 0, CFont::kWholeText, nullptr, false);
        m_titleFont->SetColor(colour);
    }
    // A list of borrowed pointers for one paint; the members keep ownership. Locked presets enter
    // it as null and are skipped below, as are disabled slots.
    std::vector<CButtonSpr*> controls = {m_backButton.get(), m_resumeButton.get()};
    for (auto& button : m_presetButtons) {
        controls.push_back(button.get());
    }
    for (auto& slot : m_slots) {
        controls.push_back(slot.get());
    }
    for (CButtonSpr* control : controls) {
        if (control != nullptr && control->IsEnabled()) {
            // The shift belongs to the current paint and is not part of the stored positions, so
            // it is set anew on each control every time.
            control->SetDrawOffsets(shiftX, shiftY);
            control->Paint(255);
        }
    }
    if (m_titleFont != nullptr) {
        m_titleFont->SetCharSpacing(static_cast<int16_t>(titleSpacing));
    }
    if (m_itemFont != nullptr) {
        m_itemFont->SetCharSpacing(static_cast<int16_t>(itemSpacing));
    }
    ChatboardDialog::EndPaint(*this, paint);
}
