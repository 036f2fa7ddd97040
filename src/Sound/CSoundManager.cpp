#include "Sound/CSoundManager.h"

CSoundManager* CSoundManager::s_instance = nullptr;

CSoundManager::CSoundManager() {
    s_instance = this;
}

CSoundManager::~CSoundManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

// Without a sound pack no name is known, so nothing plays.
int32_t CSoundManager::GetSoundId(const std::string& /*name*/) const {
    return -1;
}

int64_t CSoundManager::PlaySoundByName(const std::string& /*name*/, int /*loop*/, int /*fadeInMs*/) {
    return kNoEmitter;
}

bool CSoundManager::IsSoundNamePlaying(const std::string& /*name*/) const {
    return false;
}

CustomEmitterHandle CSoundManager::PlaySound3D(int32_t /*soundId*/, const vantor::core::vector3df& /*position*/,
                                               int /*loop*/, int /*flags*/) {
    return {};
}

void CSoundManager::PlaySound3DByName(const std::string& /*fileName*/, const vantor::core::vector3df& /*position*/,
                                      int /*flags*/) {}
