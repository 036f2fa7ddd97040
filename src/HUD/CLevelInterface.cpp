/*
 * Keeps what level control layers have in common: a stack of the scheme's enabled roles, the
 * choice of a scheme by number, and the countdown's stepping and text. PushState and PopState are
 * virtual, so Reset unwinds through the derived class, whose PopState must remove an entry each
 * time or the loop would not end. The countdown's value is held by CLevel, and a negative one
 * means that none runs.
 */
#include "HUD/CLevelInterface.h"

#include "HUD/CButtonSpr.h"
#include "Level/CLevel.h"
#include "Screens/CGameSettings.h"
#include "Sound/CSoundManager.h"

#include <cstdio>

CLevelInterface::CLevelInterface(CLevel* level, std::vector<CControlScheme*> schemes, CHud* hud)
    : m_level(level), m_schemes(std::move(schemes)), m_hud(hud) {}

CLevelInterface::~CLevelInterface() = default;

void CLevelInterface::SetReleaseButtonEnabled(bool enabled) {
    if (m_releaseButton) {
        m_releaseButton->SetEnabled(enabled);
    }
}

void CLevelInterface::PushState() {
    // Starts as zeros, so the bytes a push does not fill read as disabled.
    LVIState state{};
    if (m_scheme != nullptr) {
        const CControlScheme::EnabledStates roles = m_scheme->GetEnabledStates();
        std::copy(roles.begin(), roles.end(), state.begin());
    }
    m_states.push_back(state);
}

void CLevelInterface::PopState() {
    // Every push is matched by one pop; a stray pop must not take what is not there.
    if (m_states.empty()) {
        return;
    }
    if (m_scheme != nullptr) {
        CControlScheme::EnabledStates roles{};
        std::copy_n(m_states.back().begin(), roles.size(), roles.begin());
        m_scheme->SetEnabledStates(roles);
    }
    m_states.pop_back();
}

void CLevelInterface::Reset() {
    CLevel::SetLevelTimer(-1.0f);
    CLevel::SetLevelTimerPaused(false);
    while (!m_states.empty()) {
        PopState();
    }
}

void CLevelInterface::SetControlScheme(int32_t kind) {
    if (kind < 0 || kind > CGameSettings::kLastControlScheme) {
        kind = 0;
    }
    if (CGameSettings* settings = CGameSettings::Get()) {
        settings->controlScheme = kind;
    }
    // No setting selects scheme 5: kind 5 is the seventh scheme.
    const size_t index = kind == 5 ? 6 : static_cast<size_t>(kind);
    // An index beyond the given schemes leaves none in use, although the setting is already
    // stored.
    m_scheme = index < m_schemes.size() ? m_schemes[index] : nullptr;
    OnControlSchemeChanged();
}

void CLevelInterface::UpdateTimeCounter(int32_t elapsedMs) {
    const float before = CLevel::GetLevelTimer();
    if (before < 0.0f || CLevel::IsLevelTimerPaused()) {
        return;
    }
    const float after = before - static_cast<float>(elapsedMs) * 0.001f;
    CLevel::SetLevelTimer(after);
    // Compares whole seconds: 5.01 to 4.99 ticks, 4.9 to 4.6 does not.
    if (static_cast<int32_t>(before) != static_cast<int32_t>(after)) {
        if (CSoundManager* sounds = CSoundManager::Get()) {
            sounds->PlaySoundByName("sfx_ui_time_counter", 0, 0);
        }
    }
}

std::string CLevelInterface::FormatTimeCounter(float seconds) {
    if (seconds < 0.0f) {
        return {};
    }
    const auto whole = static_cast<int32_t>(seconds);
    char text[32];
    // Below 600 seconds the minutes need a leading zero: 65.8 gives 01:05, 600 gives 10:00.
    std::snprintf(text, sizeof text, "%s%d:%s%d", whole < 600 ? "0" : "", whole / 60, whole % 60 <= 9 ? "0" : "",
                  whole % 60);
    return text;
}
