#include "Level/CObjectPoolManager.h"

#include "Level/CObjectPool.h"
#include "Objects/CGameObject.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"
#include "Render/CVeskSceneManager.h"

struct CObjectPoolManager::SObjectPool {
    int32_t templateId = 0;
    int32_t references = 0;
    CObjectPool pool;
    std::vector<std::unique_ptr<CGameObject>> objects;
};

struct CObjectPoolManager::SEffectPool {
    std::string name;
    int32_t references = 0;
    std::vector<std::unique_ptr<CPSEffect>> effects;
};

CObjectPoolManager::CObjectPoolManager() = default;

CObjectPoolManager::~CObjectPoolManager() = default;

CObjectPoolManager::SObjectPool* CObjectPoolManager::FindObjectPoolEntry(int32_t templateId) const {
    for (const std::unique_ptr<SObjectPool>& entry : m_objectPools) {
        if (entry->templateId == templateId) {
            return entry.get();
        }
    }
    return nullptr;
}

CObjectPoolManager::SObjectPool& CObjectPoolManager::ObjectPoolEntry(int32_t templateId) {
    if (SObjectPool* entry = FindObjectPoolEntry(templateId)) {
        return *entry;
    }
    m_objectPools.push_back(std::make_unique<SObjectPool>());
    m_objectPools.back()->templateId = templateId;
    return *m_objectPools.back();
}

void CObjectPoolManager::AddObjectPoolRef(int32_t templateId) {
    ++ObjectPoolEntry(templateId).references;
}

int32_t CObjectPoolManager::GetObjectPoolRefCount(int32_t templateId) const {
    const SObjectPool* entry = FindObjectPoolEntry(templateId);
    return entry != nullptr ? entry->references : 0;
}

CObjectPool* CObjectPoolManager::FindObjectPool(int32_t templateId) const {
    SObjectPool* entry = FindObjectPoolEntry(templateId);
    return entry != nullptr ? &entry->pool : nullptr;
}

void CObjectPoolManager::AddPooledObject(int32_t templateId, std::unique_ptr<CGameObject> object) {
    if (!object) {
        return;
    }
    SObjectPool& entry = ObjectPoolEntry(templateId);
    entry.pool.AddObject(object.get());
    entry.objects.push_back(std::move(object));
}

void CObjectPoolManager::StorePreviousPositions() {
    for (const std::unique_ptr<SObjectPool>& entry : m_objectPools) {
        entry->pool.StorePreviousPositions();
    }
}

void CObjectPoolManager::Update(int elapsedMs) {
    for (const std::unique_ptr<SObjectPool>& entry : m_objectPools) {
        entry->pool.Update(elapsedMs);
    }
}

CGameObject* CObjectPoolManager::AcquireObject(int32_t templateId) {
    return ObjectPoolEntry(templateId).pool.Acquire();
}

void CObjectPoolManager::AddEffectPoolRef(const std::string& name) {
    const int32_t index = FindEffectPool(name);
    if (index >= 0) {
        ++m_effectPools[static_cast<size_t>(index)]->references;
        return;
    }
    m_effectPools.push_back(std::make_unique<SEffectPool>());
    m_effectPools.back()->name = name;
    m_effectPools.back()->references = 1;
}

int32_t CObjectPoolManager::FindEffectPool(const std::string& name) const {
    for (size_t i = 0; i < m_effectPools.size(); ++i) {
        if (m_effectPools[i]->name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

size_t CObjectPoolManager::GetEffectPoolSize(int32_t poolIndex) const {
    if (poolIndex < 0 || static_cast<size_t>(poolIndex) >= m_effectPools.size()) {
        return 0;
    }
    return m_effectPools[static_cast<size_t>(poolIndex)]->effects.size();
}

CPSEffect* CObjectPoolManager::TakeEffect(int32_t poolIndex) {
    if (poolIndex < 0 || static_cast<size_t>(poolIndex) >= m_effectPools.size()) {
        return nullptr;
    }
    SEffectPool& pool = *m_effectPools[static_cast<size_t>(poolIndex)];
    CPSEffect* ready = nullptr;
    for (const std::unique_ptr<CPSEffect>& effect : pool.effects) {
        if (!effect->IsInUse()) {
            ready = effect.get();
            break;
        }
    }
    if (ready == nullptr) {
        CEffectsManager* manager = CEffectsManager::Get();
        for (int i = 0; i < 2; ++i) {
            pool.effects.push_back(manager != nullptr ? manager->CreateEffect(pool.name)
                                                      : std::make_unique<CPSEffect>(pool.name));
        }
        ready = pool.effects[pool.effects.size() - 2].get();
    }
    ready->SetInUse(true);
    ready->SetVisible(true);
    ready->AttachTo(GetGlobalRootNode());
    return ready;
}

CPSEffect* CObjectPoolManager::AcquireEffect(const std::string& name) {
    return TakeEffect(FindEffectPool(name));
}
