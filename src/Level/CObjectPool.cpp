/*
 * Hands out ready objects from one list and takes them back. Acquire takes the first free object
 * where it stands and Release puts a returned one right behind those still out, which keeps the
 * taken objects at the front. The per-frame passes skip objects that are free or in a zone.
 */
#include "Level/CObjectPool.h"

#include "Objects/CGameObject.h"

#include <algorithm>

void CObjectPool::AddObject(CGameObject* object) {
    object->SetOwningPool(this);
    m_objects.push_back(object);
}

CGameObject* CObjectPool::Acquire() {
    for (CGameObject* object : m_objects) {
        if (!object->IsTakenFromPool()) {
            object->TakeFromPool();
            return object;
        }
    }
    return nullptr;
}

void CObjectPool::Release(CGameObject* object) {
    const auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end()) {
        return;
    }
    // The object leaves the list before the first free place is searched, so its own state cannot
    // affect the result: with A, B, C out and D free, releasing A gives B, C, A, D.
    m_objects.erase(it);
    const auto firstFree = std::find_if(m_objects.begin(), m_objects.end(),
                                        [](const CGameObject* other) { return !other->IsTakenFromPool(); });
    m_objects.insert(firstFree, object);
    object->SetActive(false);
    object->ResetForPool();
}

void CObjectPool::StorePreviousPositions() {
    for (size_t i = m_objects.size(); i-- > 0;) {
        CGameObject* object = m_objects[i];
        if (object->IsTakenFromPool() && object->GetZone() == nullptr) {
            object->StorePreviousPosition();
        }
    }
}

void CObjectPool::Update(int elapsedMs) {
    // By index: an object's update may hand it back, which moves it within the list.
    for (size_t i = m_objects.size(); i-- > 0;) {
        if (i >= m_objects.size()) {
            continue;
        }
        CGameObject* object = m_objects[i];
        if (object->IsTakenFromPool() && object->GetZone() == nullptr) {
            // An object that releases itself here lands at or behind index i, which the backward
            // loop has already passed, so no object in front of it is skipped.
            object->Update(elapsedMs);
        }
    }
}
