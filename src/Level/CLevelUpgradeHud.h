#pragma once

#include <cstdint>
#include <string>

// What the level's HUD shows of the player's credits and bought upgrades: the credits just gained (shown for
// a while) and the look of the health display while the player has bought extra health. The HUD comes with
// its own area; until it does, the level keeps here what it was told.
class CLevelUpgradeHud {
public:
    static constexpr int32_t kCreditsGainMs = 2000;

    void ShowCreditsGain(int32_t amount, int32_t ms) {
        m_creditsGain = amount;
        m_creditsGainMs = ms;
        ++m_creditsGainShown;
    }
    // The health display shows the extra health with the look, scaled by the upgrade's value.
    void SetExtraHealthLook(const char* look, float scale) {
        m_extraHealthLook = look != nullptr ? look : "";
        m_extraHealthScale = scale;
    }

    int32_t GetCreditsGain() const { return m_creditsGain; }
    int32_t GetCreditsGainMs() const { return m_creditsGainMs; }
    int GetCreditsGainShown() const { return m_creditsGainShown; }
    const std::string& GetExtraHealthLook() const { return m_extraHealthLook; }
    float GetExtraHealthScale() const { return m_extraHealthScale; }

private:
    int32_t m_creditsGain = 0;
    int32_t m_creditsGainMs = 0;
    int m_creditsGainShown = 0;
    std::string m_extraHealthLook;
    float m_extraHealthScale = 0.0f;
};
