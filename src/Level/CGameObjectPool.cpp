/*
 * Keeps game objects ready for reuse in one array, split by the in-use count into handed-out and
 * free parts. Taking an object moves that border up by one; giving one back swaps it to the border
 * and moves the border down, so neither shifts the array. The array owns the objects and callers
 * hold plain pointers, which shrinking or deleting the pool leaves dangling.
 */
#include "Level/CGameObjectPool.h"

#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/scene/ISceneNode.h"

#include <utility>

CGameObjectPool::CGameObjectPool(CGameObjectManager* objectManager, int32_t templateId, int32_t aliasId)
    : m_templateId(templateId), m_aliasId(aliasId), m_objectManager(objectManager) {}

CGameObjectPool::~CGameObjectPool() {
    DeleteObjects();
}

// The caller has to take ownership of the returned pointer; Resize puts it straight into the
// array.
CGameObject* CGameObjectPool::CreateObject() {
    if (m_objectManager == nullptr || m_objectManager->GetTemplate(m_templateId) == nullptr) {
        return nullptr;
    }
    CGameObject* object = m_objectManager->CreateObject(m_templateId, nullptr, nullptr);
    if (object == nullptr) {
        return nullptr;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode();
    if (vantor::scene::ISceneNode* root = GetGlobalRootNode(); node && root != nullptr) {
        root->addChild(node);
    }
    object->Init(nullptr);
    object->SetActive(false);
    object->SetOwningPool(this);
    object->MarkPoolFree();
    return object;
}

void CGameObjectPool::Resize(int32_t capacity) {
    if (capacity > GetCapacity()) {
        m_objects.reserve(static_cast<size_t>(capacity));
        while (GetCapacity() < capacity) {
            CGameObject* object = CreateObject();
            if (object == nullptr) {
                // A failed build leaves the capacity below the one asked for, which Acquire checks
                // for afterwards.
                break;
            }
            m_objects.emplace_back(object);
        }
        return;
    }
    while (GetCapacity() > capacity) {
        DestroyObject(m_objects.back());
        m_objects.pop_back();
    }
    if (m_inUseCount > GetCapacity()) {
        m_inUseCount = GetCapacity();
    }
}

void CGameObjectPool::DestroyObject(std::unique_ptr<CGameObject>& object) {
    if (!object) {
        return;
    }
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode()) {
        // The local pointer keeps the node alive while it leaves its parent, before the object
        // goes.
        node->remove();
    }
    object.reset();
}

CGameObject* CGameObjectPool::Acquire() {
    if (m_inUseCount >= GetCapacity()) {
        // With 4 of 4 in use this asks for 6. If just one more can be built, the call still
        // succeeds.
        Resize(m_inUseCount + 2);
        if (m_inUseCount >= GetCapacity()) {
            return nullptr;
        }
    }
    CGameObject* object = m_objects[static_cast<size_t>(m_inUseCount)].get();
    object->Reset();
    object->Init(nullptr);
    object->SetActive(true);
    object->MarkPoolInUse();
    ++m_inUseCount;
    return object;
}

void CGameObjectPool::Release(CGameObject* object) {
    // Searches the in-use part from the top; the index ends at -1 when nothing matches.
    int32_t index = m_inUseCount;
    while (index-- > 0) {
        if (m_objects[static_cast<size_t>(index)].get() == object) {
            break;
        }
    }
    if (index < 0) {
        return;
    }
    // Lowered first, so the count is now the index of the last object in use. Giving back index 1
    // of 5 swaps entries 1 and 4, and entry 4 becomes the first free one.
    --m_inUseCount;
    if (index < m_inUseCount) {
        std::swap(m_objects[static_cast<size_t>(index)], m_objects[static_cast<size_t>(m_inUseCount)]);
    }
    object->SetActive(false);
    object->MarkPoolFree();
}

void CGameObjectPool::ReleaseAll() {
    while (m_inUseCount > 0) {
        --m_inUseCount;
        CGameObject* object = m_objects[static_cast<size_t>(m_inUseCount)].get();
        object->SetActive(false);
        object->MarkPoolFree();
    }
}

void CGameObjectPool::Reset(int32_t capacity) {
    ReleaseAll();
    Resize(capacity);
}

void CGameObjectPool::Update(int elapsedMs) {
    // By index, checked again at every step: an update may give objects back (the in-use part shrinks
    // and entries swap) or take more (the array grows and moves).
    for (int32_t i = m_inUseCount; i-- > 0;) {
        // If 5 are in use and the update of entry 4 gives three back, the count is 2 and entries 3
        // and 2 are skipped.
        if (i >= m_inUseCount) {
            continue;
        }
        CGameObject* object = m_objects[static_cast<size_t>(i)].get();
        if (object->GetZone() == nullptr) {
            object->Update(elapsedMs);
        }
    }
}

void CGameObjectPool::StorePreviousPositions() {
    for (int32_t i = m_inUseCount; i-- > 0;) {
        CGameObject* object = m_objects[static_cast<size_t>(i)].get();
        if (object->GetZone() == nullptr) {
            object->StorePreviousPosition();
        }
    }
}

void CGameObjectPool::DeleteObjects() {
    // The objects' destructors may look at the pool: it is emptied entry by entry from the top.
    while (!m_objects.empty()) {
        // Taken out of the array before it is destroyed, so a destructor that calls Release does
        // not find its own object.
        std::unique_ptr<CGameObject> object = std::move(m_objects.back());
        m_objects.pop_back();
        // Keeps the count within the shrunken array, since Release starts its search from it.
        if (m_inUseCount > GetCapacity()) {
            m_inUseCount = GetCapacity();
        }
        object.reset();
    }
    m_inUseCount = 0;
}
