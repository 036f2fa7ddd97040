#include "Render/CEffectsManager.h"

CEffectsManager* CEffectsManager::s_instance = nullptr;

CEffectsManager::CEffectsManager() {
    s_instance = this;
}

CEffectsManager::~CEffectsManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
