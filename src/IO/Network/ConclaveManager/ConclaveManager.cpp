#include "IO/Network/ConclaveManager/ConclaveManager.h"

ConclaveManager* ConclaveManager::s_instance = nullptr;

ConclaveManager::ConclaveManager() {
    s_instance = this;
}

ConclaveManager::~ConclaveManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
