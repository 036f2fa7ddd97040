#pragma once

#include "HUD/CPopup.h"
#include "Level/CTutorialStep.h"

#include <cstdint>

// A tutorial lesson's popup: started with the level script's number (and, for the grenade and special-power
// lessons, the flag as a second number), it runs the popup's paged text while it is the level's current popup
// and draws it over the game view. The lesson's own hint and the wait for the player's move come with the
// tutorial's sprite sheet.
class CTutorialStepPopup : public CPopup {
public:
    CTutorialStepPopup(CTutorialStep::EKind kind, CLevel* level) : CPopup(level), m_kind(kind) {}

    void Start(int32_t value) override { StartWithVariant(value, 0); }
    void StartWithVariant(int32_t value, int32_t variant) override {
        m_value = value;
        m_flag = variant != 0;
        m_started = true;
        m_runMs = 0.0f;
    }
    void Update(float elapsedMs) override {
        m_runMs += elapsedMs;
        UpdateText();
    }
    void Draw() override { DrawText(); }

    CTutorialStep::EKind GetKind() const { return m_kind; }
    bool IsStarted() const { return m_started; }
    int32_t GetValue() const { return m_value; }
    bool GetFlag() const { return m_flag; }
    // How long the step has run since its start, in ms.
    float GetRunTime() const { return m_runMs; }

private:
    CTutorialStep::EKind m_kind;
    int32_t m_value = 0;
    bool m_flag = false;
    bool m_started = false;
    float m_runMs = 0.0f;
};
