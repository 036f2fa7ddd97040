#include "Render/CEffectsManager.h"

#include "Render/CPSEffect.h"
#include "Render/CVeskSceneManager.h"

#include <algorithm>

#include "vantor/io/IFileSystem.h"

CEffectsManager* CEffectsManager::s_instance = nullptr;

CEffectsManager::CEffectsManager(vantor::CDevice* device) : m_device(device) {
    s_instance = this;
}

CEffectsManager::~CEffectsManager() {
    m_released.clear();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool CEffectsManager::Load(const char* fileName) {
    vantor::io::IFileSystem* fileSystem = m_device != nullptr ? m_device->getFileSystem() : nullptr;
    if (fileName == nullptr || fileSystem == nullptr || fileSystem->createAndOpenFile(fileName) == nullptr) {
        return false;
    }
    m_libraryFile = fileName;
    return true;
}

std::unique_ptr<CPSEffect> CEffectsManager::CreateEffect(const std::string& name) {
    return std::make_unique<CPSEffect>(name);
}

void CEffectsManager::ReleaseEffect(CPSEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    effect->MoveUnder(GetGlobalRootNode());
    effect->SetEmitting(false);
    if (std::find(m_released.begin(), m_released.end(), effect) == m_released.end()) {
        m_released.push_back(effect);
    }
}

void CEffectsManager::ForgetEffect(const CPSEffect* effect) {
    m_released.erase(std::remove(m_released.begin(), m_released.end(), effect), m_released.end());
}

void CEffectsManager::Update() {
    for (size_t i = m_released.size(); i-- > 0;) {
        CPSEffect* effect = m_released[i];
        if (!effect->HasParticles()) {
            m_released.erase(m_released.begin() + static_cast<std::ptrdiff_t>(i));
            effect->Remove();
        }
    }
}
