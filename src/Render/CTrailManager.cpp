#include "Render/CTrailManager.h"

CTrailManager* CTrailManager::s_instance = nullptr;

CTrailManager::CTrailManager() {
    s_instance = this;
}

CTrailManager::~CTrailManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
