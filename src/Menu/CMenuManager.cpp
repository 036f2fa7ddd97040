#include "Menu/CMenuManager.h"

CMenuManager* CMenuManager::s_instance = nullptr;

CMenuManager::CMenuManager() {
    s_instance = this;
}

CMenuManager::~CMenuManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CMenuManager::Reset() {
    m_screens.clear();
    m_updatedMs = 0;
}

void CMenuManager::GoToScreenById(int32_t screenId) {
    m_screens.push_back(screenId);
}
