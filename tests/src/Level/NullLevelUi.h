#pragma once

#include "Level/ILevelUi.h"

#include <cstdint>
#include <vector>

namespace leveltest {

// The level's interface with nothing behind it: every call does nothing and every question answers "none".
// Test recorders derive from it and override only what they record.
class NullLevelUi : public ILevelUi {
public:
    void CreateViews() override {}
    void ShowNormalView() override {}
    bool HasCurrentView() const override { return false; }
    void Update(int32_t /*elapsedMs*/) override {}
    void ShowControls(bool /*shown*/) override {}
    void PushControlsState() override {}
    void PopControlsState() override {}
    void EnableControl(EControlRole /*role*/, bool /*enabled*/) override {}
    void ShowUseButton(bool /*shown*/) override {}
    float GetControlsSpriteScale() const override { return 1.0f; }
    void BeginLayoutLoad(float /*spriteScale*/) override {}
    bool SaveLayoutRecords(vantor::io::IWriteFile& /*file*/) override { return false; }
    bool LoadLayoutRecords(vantor::io::IReadFile& /*file*/) override { return false; }
    void ApplyControlsSide() override {}
    void LayoutMessageButtons() override {}
    void SetHudShield(bool /*shown*/) override {}
    void ShowHudGrenadeButton(bool /*shown*/) override {}
    void SetHudCameraView(const vantor::core::vector3df& /*position*/,
                          const vantor::core::vector3df& /*direction*/) override {}
    void MeasureHudDigits(const char* /*digits*/, int32_t& width, int32_t& height) const override {
        width = 0;
        height = 0;
    }
    int32_t DrawHudDigits(const char* /*digits*/, int32_t /*x*/, int32_t /*y*/, uint8_t /*alignment*/) override {
        return -1;
    }
    bool ShowDialogue(const std::vector<int32_t>& /*textIds*/, const std::vector<CLevel::SDialogName>& /*speakers*/,
                      int32_t /*holdMs*/) override {
        return false;
    }
    void AddMessageLine(int32_t /*textId*/, int32_t /*durationMs*/, int32_t /*wrapWidth*/,
                        int32_t /*fontKind*/) override {}
};

} // namespace leveltest
