#pragma once

#include "Level/ILevelUi.h"

#include <cstdint>
#include <vector>

namespace tests {

// Records the icons shown; the rest of the interface does nothing.
class IconRecorder : public ILevelUi {
public:
    struct SIcon {
        int32_t throwableType;
        int32_t weaponId;
        int32_t value;
        int32_t durationMs;
        bool operator==(const SIcon&) const = default;
    };
    explicit IconRecorder(std::vector<SIcon>& icons) : m_icons(icons) {}
    void ShowTimedIcon(int32_t throwableType, int32_t weaponId, int32_t value, int32_t durationMs) override {
        m_icons.push_back({throwableType, weaponId, value, durationMs});
    }
    void CreateViews() override {}
    void ShowNormalView() override {}
    bool HasCurrentView() const override { return false; }
    void Update(int32_t) override {}
    void ShowControls(bool) override {}
    void PushControlsState() override {}
    void PopControlsState() override {}
    void EnableControl(EControlRole, bool) override {}
    void ShowUseButton(bool) override {}
    float GetControlsSpriteScale() const override { return 1.0f; }
    void BeginLayoutLoad(float) override {}
    bool SaveLayoutRecords(vantor::io::IWriteFile&) override { return false; }
    bool LoadLayoutRecords(vantor::io::IReadFile&) override { return false; }
    void ApplyControlsSide() override {}
    void LayoutMessageButtons() override {}
    void SetHudShield(bool) override {}
    void ShowHudGrenadeButton(bool) override {}
    void SetHudCameraView(const vantor::core::vector3df&, const vantor::core::vector3df&) override {}
    void MeasureHudDigits(const char*, int32_t& width, int32_t& height) const override { width = height = 0; }
    int32_t DrawHudDigits(const char*, int32_t, int32_t, uint8_t) override { return -1; }
    bool ShowDialogue(const std::vector<int32_t>&, const std::vector<CLevel::SDialogName>&, int32_t) override {
        return false;
    }
    void AddMessageLine(int32_t, int32_t, int32_t, int32_t) override {}

private:
    std::vector<SIcon>& m_icons;
};

} // namespace tests
