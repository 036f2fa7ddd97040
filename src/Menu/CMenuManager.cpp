#include "Menu/CMenuManager.h"

#include "Menu/CMenuContainer.h"
#include "Menu/CMenuWalk.h"
#include "Menu/IMenuObject.h"
#include "Menu/MenuObjectFactory.h"

#include <cassert>
#include <utility>

CMenuManager* CMenuManager::s_instance = nullptr;

CMenuManager::CMenuManager() {
    s_instance = this;
}

CMenuManager::~CMenuManager() {
    m_loadedScreens2d.clear();
    m_loadedScreens.clear();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CMenuManager::Reset() {
    m_screens.clear();
    m_updatedMs = 0;
    m_pressedButtonId = -1;
}

void CMenuManager::GoToScreenById(int32_t screenId) {
    m_screens.push_back(screenId);
}

IMenuObject* CMenuManager::CreateMenuObject(int32_t kind, IMenuObject* prototype) {
    if (prototype == nullptr) {
        return MakeMenuObject(kind);
    }
    assert(kind == prototype->GetKind() && "a copy is made by its prototype's class");
    IMenuObject* copy = CopyMenuObject(*prototype);
    if (copy != nullptr) {
        copy->InitClone();
    }
    return copy;
}

void CMenuManager::AddLoadedScreen(std::unique_ptr<CMenuContainer> screen) {
    m_loadedScreens.push_back(std::move(screen));
}

void CMenuManager::AddLoadedScreen2d(std::unique_ptr<CMenuContainer> screen) {
    m_loadedScreens2d.push_back(std::move(screen));
}

IMenuObject* CMenuManager::FindWidget(int32_t id) const {
    for (const auto* screens : {&m_loadedScreens, &m_loadedScreens2d}) {
        for (const std::unique_ptr<CMenuContainer>& screen : *screens) {
            if (IMenuObject* found = screen->FindObject(id)) {
                return found;
            }
        }
    }
    return nullptr;
}

CMenuContainer* CMenuManager::FindGroup(int32_t id) const {
    for (const auto* screens : {&m_loadedScreens, &m_loadedScreens2d}) {
        for (const std::unique_ptr<CMenuContainer>& screen : *screens) {
            if (CMenuContainer* found = screen->FindGroup(id)) {
                return found;
            }
        }
    }
    return nullptr;
}

void CMenuManager::DestroyObject(int32_t id) {
    if (IMenuObject* object = FindWidget(id)) {
        CMenuWalk::Destroy(*object);
    }
}
