#include "IO/Network/ConclaveManager/ConclaveManager.h"

#include "IO/Network/ConclaveManager/CQuorra.h"

ConclaveManager* ConclaveManager::s_instance = nullptr;

ConclaveManager::ConclaveManager() : m_storage(std::make_unique<CQuorra>()) {
    s_instance = this;
}

ConclaveManager::~ConclaveManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
