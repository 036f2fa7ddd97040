#pragma once

#include "HUD/CLevelInterface.h"

// The level's second, minimal interface: the scheme alone, without buttons of its own and without a layout
// record. It stays inactive unless the level switches to it.
class CLevelInterfaceReduced : public CLevelInterface {
public:
    // With the device flag the scheme is the level's scheme 0, otherwise that of the player's setting.
    CLevelInterfaceReduced(CLevel* level, std::vector<CControlScheme*> schemes, CHud* hud, bool deviceFlag);

    void Update(int32_t elapsedMs) override { UpdateTimeCounter(elapsedMs); }
    void Draw() override;
    void SetActive(bool active) override;
    void ShowUseButton(bool /*shown*/) override {}
    void SetLayoutEditing(bool on) override;
    void ResetControlPositions() override;
    bool SaveLayout(vantor::io::IWriteFile& /*file*/) override { return true; }
    bool LoadLayout(vantor::io::IReadFile& /*file*/) override { return true; }
};
