#pragma once

#include "Progress/IProgressHost.h"

// The application's answers to the level catalogue, the statistics and the consumables: texts from the
// current string table and level-file names from "locations.bin" (both through the application
// object, when it exists); awards are announced to the social view. The notices of the running level go
// nowhere yet: the in-game interface comes with its subsystem.
class GameProgressHost : public IProgressHost {
public:
    int32_t GetStringByKey(const char* key) const override;
    const char* GetString(int32_t stringId) const override;
    const vantor::core::stringc* GetLevelFileName(int32_t index) const override;
    void ShowAchievementNotice(int32_t /*stringId*/, int32_t /*number*/) override {}
    void ShowLevelMessage(const char* /*text*/) override {}
    void NotifyTrophy(int32_t achievement) override;
    int32_t GetCoinsCount() const override;
    void SetCoinsCount(int32_t coins) override;
    void ResetWeaponPresets() override;
    void SetAimAssist(bool on) override;
    void SendLevelTrackingEvent(int32_t action, bool multiplayer, bool tournament) override;
};
