// The level script's screen fade: a colour that the overlay blends over the scene while the time runs out.
#include "Level/CLevel.h"

#include <algorithm>
#include <cstdint>

void CLevel::StartScriptFade(int32_t durationMs, int32_t kind, uint32_t color) {
    // A negative duration is taken as none: the fade stands at its end.
    m_scriptFadeDurationMs = std::max(durationMs, 0);
    m_scriptFadeTimeLeft = m_scriptFadeDurationMs;
    m_scriptFadeKind = kind;
    m_scriptFadeColor = color & 0xFFFFFFu;
}

int32_t CLevel::GetScriptFadeAlpha() const {
    if (m_scriptFadeKind != SCRIPT_FADE_IN && m_scriptFadeKind != SCRIPT_FADE_OUT) {
        return 0;
    }
    // The share of the fade still to run: 0 at its end, also for a fade of 0 ms (no division by it).
    const int64_t left = std::clamp<int64_t>(m_scriptFadeTimeLeft, 0, m_scriptFadeDurationMs);
    const int32_t remaining =
        m_scriptFadeDurationMs > 0 ? static_cast<int32_t>(left * 255 / m_scriptFadeDurationMs) : 0;
    return m_scriptFadeKind == SCRIPT_FADE_IN ? remaining : 255 - remaining;
}
