#include "Anim/CAnimationComponent.h"

#include <cmath>

void CAnimationComponent::AddClip(const char* name, int32_t lengthMs) {
    m_clips.push_back({vantor::core::stringc(name != nullptr ? name : ""), lengthMs});
}

int CAnimationComponent::FindClip(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_clips.size(); ++i) {
        if (m_clips[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CAnimationComponent::Play(int clip, int /*flags*/) {
    if (!HasLayers() || clip < 0) {
        return;
    }
    if (clip != m_clip) {
        m_length = static_cast<size_t>(clip) < m_clips.size() ? m_clips[static_cast<size_t>(clip)].lengthMs : 0;
        m_clip = clip;
        m_speed = 1.0f;
    }
    m_time = 0;
    m_endReached = false;
}

void CAnimationComponent::PlayDefaultClip() {
    Play(0, 0);
}

bool CAnimationComponent::IsFinished() const {
    return !HasLayers() || (m_endReached && !m_loop);
}

bool CAnimationComponent::UpdateLayer(int elapsedMs) {
    if (m_clip < 0 || static_cast<float>(m_length) <= 0.0f) {
        return false;
    }
    const bool alreadyEnded = m_endReached;
    const auto newTime =
        static_cast<int32_t>(m_time + static_cast<int32_t>(std::fabs(m_speed) * static_cast<float>(elapsedMs)));
    m_endReached = newTime >= m_length;
    m_time = newTime;
    if (m_endReached) {
        m_time = m_loop ? newTime % m_length : m_length - 1;
    }
    // A clip that does not loop is reported once, at the step that reaches its end.
    return alreadyEnded || !(m_endReached && !m_loop);
}

void CAnimationComponent::Update(int elapsedMs) {
    if (!HasLayers() || UpdateLayer(elapsedMs)) {
        return;
    }
    SClipEndInfo info{m_clip, 0};
    // The count is read again after each call: a listener may remove itself.
    for (int i = 0; i < m_endListeners.GetCount(); ++i) {
        IComponent* listener = m_endListeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(kMessageClipEnded, &info);
        }
        if (i < m_endListeners.GetCount() && m_endListeners.Get(i) != listener) {
            --i;
        }
    }
}
