#pragma once

#include "vantor/core/stringc.h"

#include <cstdint>

// What the level catalogue, the statistics and the consumables ask of the application above them:
// localised texts, the coin balance, the level-file names of "locations.bin", and the notices of the running level and
// of the social feature. The application installs one host at start-up (SetProgressHost); without one
// the texts are unknown (-1, "") and the notices go nowhere.
class IProgressHost {
public:
    virtual ~IProgressHost() = default;

    // The string id of a text key ("STR_" is added when absent); -1 for an unknown key.
    virtual int32_t GetStringByKey(const char* key) const = 0;
    // The localised text of a string id; never null.
    virtual const char* GetString(int32_t stringId) const = 0;
    // Entry index of the level-file names (the second list of "locations.bin"); null outside the list.
    virtual const vantor::core::stringc* GetLevelFileName(int32_t index) const = 0;
    // The running level's achievement notice: the text of the string id, formatted with the number
    // unless it is -1.
    virtual void ShowAchievementNotice(int32_t stringId, int32_t number) = 0;
    // A short on-screen message of the running level.
    virtual void ShowLevelMessage(const char* text) = 0;
    // Tells the social feature that an achievement was awarded.
    virtual void NotifyTrophy(int32_t achievement) = 0;
    // The player's coin balance, shared by the single-player game and multiplayer. A host without one
    // answers 0 and keeps nothing.
    virtual int32_t GetCoinsCount() const { return 0; }
    virtual void SetCoinsCount(int32_t /*coins*/) {}
    // A new multiplayer profile: the settings keep one default weapon preset, and it is the current one.
    virtual void ResetWeaponPresets() {}
    // The player's own aim assistance, which a match's options set.
    virtual void SetAimAssist(bool /*on*/) {}
    // The level tracking event of an action, with the multiplayer and tournament flags.
    virtual void SendLevelTrackingEvent(int32_t /*action*/, bool /*multiplayer*/, bool /*tournament*/) {}
};

// The installed host, or null. The host stays the installer's; it clears it before it goes.
IProgressHost* GetProgressHost();
void SetProgressHost(IProgressHost* host);

// The host's answers, or those of no host.
int32_t ProgressStringByKey(const char* key);
const char* ProgressString(int32_t stringId);
// The coin balance (0 without a host); setting it without a host does nothing.
int32_t ProgressCoins();
void SetProgressCoins(int32_t coins);
// Adds to the balance, wrapping as the balance's own arithmetic does.
void AddProgressCoins(int32_t delta);
