#include "HUD/CHudFlashback.h"

#include "Data/GameTexture.h"
#include "HUD/CLevelInterface.h"

#include <algorithm>

namespace {

// The zoom the fade-out ends at, and how much larger the picture starts.
constexpr double kFadeOutZoom = 0.9;
constexpr double kStartScale = 0.1;
// The picture starts this share of the way into its fade-in.
constexpr double kFadeInStart = 0.1;

} // namespace

void CHudFlashback::Start(CLevelInterface* view) {
    if (m_shown) {
        return;
    }
    m_shown = true;
    m_stopped = false;
    if (view != nullptr) {
        view->PushState();
        view->SetActive(false);
    }
}

void CHudFlashback::Stop(CLevelInterface* view) {
    if (!m_shown) {
        return;
    }
    m_shown = false;
    m_stopped = true;
    if (view != nullptr) {
        view->PopState();
    }
}

void CHudFlashback::ShowPicture(const char* textureFile, int32_t durationMs, int32_t fadeInMs, int32_t fadeOutMs) {
    if (m_stopped) {
        return;
    }
    m_textureFile = textureFile != nullptr ? textureFile : "";
    m_texture = LoadGameTexture(m_textureFile.c_str(), false);
    m_duration = durationMs;
    m_fadeIn = fadeInMs;
    m_fadeOut = fadeOutMs;
    m_elapsed = static_cast<int32_t>(fadeInMs * kFadeInStart);
}

void CHudFlashback::Update(int32_t elapsedMs) {
    if (m_stopped) {
        return;
    }
    const double e = m_elapsed;
    const double duration = m_duration;
    // A duration of 0 counts as over at once rather than dividing by it.
    const double done = m_duration > 0 ? std::clamp(e, 0.0, duration) / duration : 1.0;
    m_zoom2 = static_cast<float>(1.0 + kStartScale * (1.0 - done));
    double zoom = 0.0;
    // Inside each branch the divisor is above 0: e < fade-in with e >= 0, or D - fade-out < e <= D.
    if (m_elapsed < m_fadeIn) {
        m_useZoom = 1.0f;
        zoom = 1.0 - e / m_fadeIn;
    } else {
        m_useZoom = 0.0f;
        if (m_elapsed > m_duration - m_fadeOut) {
            zoom = m_elapsed <= m_duration ? kFadeOutZoom * (e - duration + m_fadeOut) / m_fadeOut : kFadeOutZoom;
        }
    }
    m_zoom = std::clamp(static_cast<float>(zoom), kMinZoom, 1.0f);
    m_elapsed += elapsedMs;
}
