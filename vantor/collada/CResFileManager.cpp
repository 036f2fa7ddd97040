#include "vantor/collada/CResFileManager.h"

namespace vantor::collada {

namespace {
CResFileManager* g_instance = nullptr;
}

CResFileManager::CResFileManager(CDevice* device) : m_device(device) {
    g_instance = this;
}

CResFileManager::~CResFileManager() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

CResFileManager* CResFileManager::getInstance() {
    return g_instance;
}

} // namespace vantor::collada
