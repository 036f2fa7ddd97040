#pragma once

#include "Screens/PauseMenuLayout.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <array>
#include <memory>
#include <vector>

class CButtonSpr;
class CFont;
class CSprite;

// The pause screen's match menu in a session: the player's loadout presets (buttons "1" to "6", the locked ones
// absent) over the nine items of the selected preset; a preset chosen becomes the player's loadout. Back returns
// to the pause screen, resume to the game. It answers the pause screen's type too, so what tests for the pause
// screen on top treats it alike; the game keeps running under it.
class CMatchMenuState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMatchMenu;
    static constexpr int kSlotCount = 9;
    static constexpr int kMaxPresets = 6;

    bool IsType(int typeId) const override { return typeId == kTypeId || typeId == StateTypeId::kPauseMenu; }
    int Enter() override;
    void Exit() override;
    void Update() override;
    void Paint() override;

    // The preset's button; null for a locked preset or one past the settings' presets.
    CButtonSpr* GetPresetButton(int index) const;
    int GetPresetButtonCount() const { return static_cast<int>(m_presetButtons.size()); }
    CButtonSpr* GetSlot(int index) const { return m_slots[static_cast<size_t>(index)].get(); }
    CButtonSpr* GetBackButton() const { return m_backButton.get(); }
    CButtonSpr* GetResumeButton() const { return m_resumeButton.get(); }

private:
    // The slots show the current preset's nine values (when the local player is in the session).
    void FillSlots();
    void MarkSelected(int index, bool selected);

    SPauseMenuLayout m_layout;
    CSprite* m_sprite = nullptr;
    CFont* m_titleFont = nullptr;
    CFont* m_itemFont = nullptr;
    std::unique_ptr<CButtonSpr> m_backButton;
    std::unique_ptr<CButtonSpr> m_resumeButton;
    std::vector<std::unique_ptr<CButtonSpr>> m_presetButtons;
    std::array<std::unique_ptr<CButtonSpr>, kSlotCount> m_slots;
};
