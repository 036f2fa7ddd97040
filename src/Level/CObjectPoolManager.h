#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGameObject;
class CObjectPool;
class CPSEffect;

// The level's pools: ready game objects by template, and ready particle effects by library name. Users
// count themselves on a pool while their data is made, so that the pool exists before play; objects and
// effects are then taken from it and go back to it. The manager owns the pools, the effects and the
// objects handed to it.
class CObjectPoolManager {
public:
    CObjectPoolManager();
    CObjectPoolManager(const CObjectPoolManager&) = delete;
    CObjectPoolManager& operator=(const CObjectPoolManager&) = delete;
    virtual ~CObjectPoolManager();

    // --- Objects -------------------------------------------------------------------------------------

    // Counts one more user of the template's pool, making the pool when it does not exist.
    void AddObjectPoolRef(int32_t templateId);
    int32_t GetObjectPoolRefCount(int32_t templateId) const;
    // The template's pool, or null.
    CObjectPool* FindObjectPool(int32_t templateId) const;
    // Puts a ready object into the template's pool (made as needed); the manager owns it from now on.
    void AddPooledObject(int32_t templateId, std::unique_ptr<CGameObject> object);
    // A ready object of the template from its pool (made on first use), inactive until the caller
    // activates it; null when the pool has none left.
    CGameObject* AcquireObject(int32_t templateId);

    // Per frame, after the zones' passes: the handed-out objects without a zone store their previous
    // positions, then update.
    void StorePreviousPositions();
    void Update(int elapsedMs);

    // --- Effects -------------------------------------------------------------------------------------

    // Counts one more user of the effect pool of that name, making the pool when it does not exist.
    void AddEffectPoolRef(const std::string& name);
    // Index of the effect pool of that name; -1 when none.
    int32_t FindEffectPool(const std::string& name) const;
    // A ready effect of the pool, shown and placed under the scene's global root; an exhausted pool grows
    // by two. Null for an index without a pool.
    CPSEffect* TakeEffect(int32_t poolIndex);
    // TakeEffect of the pool of that name; null when there is no such pool.
    CPSEffect* AcquireEffect(const std::string& name);
    // Effects of a pool, handed out or not.
    size_t GetEffectPoolSize(int32_t poolIndex) const;

private:
    struct SObjectPool;
    struct SEffectPool;

    SObjectPool* FindObjectPoolEntry(int32_t templateId) const;
    SObjectPool& ObjectPoolEntry(int32_t templateId);

    std::vector<std::unique_ptr<SObjectPool>> m_objectPools;
    std::vector<std::unique_ptr<SEffectPool>> m_effectPools;
};
