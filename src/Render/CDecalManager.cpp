/*
 * The newest manager takes the pointer, and destroying an older one leaves it alone.
 */
#include "Render/CDecalManager.h"

CDecalManager* CDecalManager::s_instance = nullptr;

CDecalManager::CDecalManager() {
    s_instance = this;
}

CDecalManager::~CDecalManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
