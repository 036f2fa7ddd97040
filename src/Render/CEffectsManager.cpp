#include "Render/CEffectsManager.h"

#include "vantor/io/IFileSystem.h"

CEffectsManager* CEffectsManager::s_instance = nullptr;

CEffectsManager::CEffectsManager(vantor::CDevice* device) : m_device(device) {
    s_instance = this;
}

CEffectsManager::~CEffectsManager() {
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
