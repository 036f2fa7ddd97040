#pragma once

#include "Level/ILevelUi.h"

#include <array>
#include <cstdint>
#include <vector>

namespace leveltest {

// The level's interface objects as a test sees them: the enabled state of each control role (all on at the
// start), the HUD switches, the control scheme's flag and the conversations and message lines handed to it.
class RecordingLevelUi : public ILevelUi {
public:
    std::array<bool, 8> controls{true, true, true, true, true, true, true, true};
    bool shield = true;
    bool grenadeButton = true;
    bool weaponsControl = true;
    bool itemsControl = true;
    int messageHides = 0;
    bool schemeFlag = false;
    struct SDialogue {
        std::vector<int32_t> textIds;
        int32_t holdMs = 0;
    };
    std::vector<SDialogue> dialogues;

    bool Control(EControlRole role) const { return controls[static_cast<size_t>(role)]; }

    void EnableControl(EControlRole role, bool enabled) override { controls[static_cast<size_t>(role)] = enabled; }
    void EnableItemsControl(bool enabled) override { itemsControl = enabled; }
    void EnableWeaponsControl(bool enabled) override { weaponsControl = enabled; }
    void SetHudShield(bool shown) override { shield = shown; }
    void ShowHudGrenadeButton(bool shown) override { grenadeButton = shown; }
    void HideMessages() override { ++messageHides; }
    void SetControlSchemeFlag(bool flag) override { schemeFlag = flag; }
    bool ShowDialogue(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& /*speakers*/,
                      int32_t holdMs) override {
        dialogues.push_back({textIds, holdMs});
        return !textIds.empty();
    }

    void CreateViews() override {}
    void ShowNormalView() override {}
    bool HasCurrentView() const override { return true; }
    void Update(int32_t /*elapsedMs*/) override {}
    void ShowControls(bool /*shown*/) override {}
    void PushControlsState() override {}
    void PopControlsState() override {}
    void ShowUseButton(bool /*shown*/) override {}
    float GetControlsSpriteScale() const override { return 1.0f; }
    void BeginLayoutLoad(float /*spriteScale*/) override {}
    bool SaveLayoutRecords(vantor::io::IWriteFile& /*file*/) override { return false; }
    bool LoadLayoutRecords(vantor::io::IReadFile& /*file*/) override { return false; }
    void ApplyControlsSide() override {}
    void LayoutMessageButtons() override {}
    void SetHudCameraView(const vantor::core::vector3df& /*position*/,
                          const vantor::core::vector3df& /*direction*/) override {}
    void MeasureHudDigits(const char* /*digits*/, int32_t& width, int32_t& height) const override {
        width = 0;
        height = 0;
    }
    int32_t DrawHudDigits(const char* /*digits*/, int32_t /*x*/, int32_t /*y*/, uint8_t /*alignment*/) override {
        return -1;
    }
    void AddMessageLine(int32_t /*textId*/, int32_t /*durationMs*/, int32_t /*wrapWidth*/,
                        int32_t /*fontKind*/) override {}
};

} // namespace leveltest
