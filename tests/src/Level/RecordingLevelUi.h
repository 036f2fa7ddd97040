/*
 * Stands in for the level's interface in tests. Calls from the level write into public fields that
 * the test reads afterwards, while the skip fields run the other way: the test sets them and the
 * level reads them as player input. Switches keep only the last value, whereas counters and lists
 * grow for the object's whole life, so a test compares them with an earlier reading or starts from
 * a fresh object.
 */
#pragma once

#include "tests/src/Level/NullLevelUi.h"
#include "tests/src/Level/RecordingPopup.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace leveltest {

// The level's interface objects as a test sees them: the enabled state of each control role (all on at the
// start), the HUD switches, the control scheme's flag and the conversations and message lines handed to it.
class RecordingLevelUi : public NullLevelUi {
public:
    // Indexed by the numeric value of EControlRole without a range check, so a role must be below
    // 8.
    std::array<bool, 8> controls{true, true, true, true, true, true, true, true};
    bool shield = true;
    bool grenadeButton = true;
    bool weaponsControl = true;
    bool itemsControl = true;
    int messageHides = 0;
    int dialogueHides = 0;
    bool schemeFlag = false;
    struct SDialogue {
        std::vector<int32_t> textIds;
        int32_t holdMs = 0;
    };
    std::vector<SDialogue> dialogues;
    std::vector<int32_t> tutorialActions;
    bool skipPressed = false;
    bool popupSkipShown = false;
    bool popupSkipPressed = false;
    int qteUpdates = 0;
    int qteResets = 0;

    bool Control(EControlRole role) const { return controls[static_cast<size_t>(role)]; }

    void EnableControl(EControlRole role, bool enabled) override { controls[static_cast<size_t>(role)] = enabled; }
    void EnableItemsControl(bool enabled) override { itemsControl = enabled; }
    void EnableWeaponsControl(bool enabled) override { weaponsControl = enabled; }
    void SetHudShield(bool shown) override { shield = shown; }
    void ShowHudGrenadeButton(bool shown) override { grenadeButton = shown; }
    void HideMessages() override { ++messageHides; }
    void HideDialogue() override { ++dialogueHides; }
    void SetControlSchemeFlag(bool flag) override { schemeFlag = flag; }
    void SetTutorialAction(int32_t action) override { tutorialActions.push_back(action); }
    bool ShowDialogue(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& /*speakers*/,
                      int32_t holdMs) override {
        // The call is recorded even when it is refused for having no text, so the size of the list
        // counts calls, not conversations shown.
        dialogues.push_back({textIds, holdMs});
        return !textIds.empty();
    }

    bool HasCurrentView() const override { return true; }
    bool IsSkipButtonPressed() const override { return skipPressed; }
    void ShowPopupSkipButton(bool shown) override { popupSkipShown = shown; }
    // A press counts only while the button is shown, and it is answered again on each call until
    // the test clears it.
    bool TakePopupSkip() override { return popupSkipShown && popupSkipPressed; }
    void UpdateQte(int32_t /*elapsedMs*/) override { ++qteUpdates; }
    void ResetQte() override { ++qteResets; }
    // The caller owns the popup; no pointer to it is kept here.
    std::unique_ptr<ILevelPopup> MakeTutorialStep(int32_t kind) override {
        return std::make_unique<RecordingPopup>(kind);
    }
};

} // namespace leveltest
