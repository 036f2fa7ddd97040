#include "Anim/CAnimationComponent.h"

int CAnimationComponent::FindClip(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_clipNames.size(); ++i) {
        if (m_clipNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CAnimationComponent::Play(int clip, int /*flags*/) {
    m_currentClip = clip;
    m_finished = false;
}
