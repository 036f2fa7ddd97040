#pragma once

#include "HUD/CTutorialStepPopup.h"

// "StartShieldTutorial": shows what the shield (the player's health) does. It drains at 75 points a second
// down to 2, sounding the low-shield warning once as it passes half, then refills by 2 points an update up to
// the maximum, and the step ends. The level's skip button may end it, with the shield full.
class CShieldTutorial : public CTutorialStepPopup {
public:
    static constexpr float kDrainPerSecond = 75.0f;
    static constexpr float kFloor = 2.0f;
    static constexpr float kRefillPerUpdate = 2.0f;
    static constexpr int32_t kMaxFrameMs = 100;
    static constexpr const char* kLowShieldSound = "sfx_shield_low.wav";

    explicit CShieldTutorial(CLevel* level) : CTutorialStepPopup(CTutorialStep::KIND_SHIELD, level) {}

    void Start(int32_t value) override;
    void Update(float elapsedMs) override;
    void Draw() override {}
    void OnTextFinished() override {}
    void Stop() override;

private:
    void Drain(CGameObject& player, float elapsedMs);
    void Refill(CGameObject& player);

    bool m_draining = false;
    bool m_refilling = false;
};
