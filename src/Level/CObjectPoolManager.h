#pragma once

#include "Level/CEffectPool.h"
#include "Level/CGameObjectPool.h"
#include "Objects/CHandleTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGameObject;
class CGameObjectManager;
class CPSEffect;

// The level's pools: ready game objects by template id and ready particle effects by library effect, so
// that play takes them from a pool instead of building them. Users count themselves on a pool while the
// level loads (an object pool then builds three objects at once; the loading screen preloads three
// effects for every effect pool with users). The manager owns the pools and so their objects and
// effects; DestroyPools deletes them all. It also keeps the effects it hands out itself and gives each
// one back once it has finished playing.
//
// Every loop over pools and items goes by index and reads the bounds again at each step: what an
// object's update does (take or give back objects and effects, make pools) never invalidates it.
class CObjectPoolManager {
public:
    // One object pool with the number of AddObjectPoolRef calls for its template.
    struct TGmObjPool {
        int32_t users = 0;
        std::unique_ptr<CGameObjectPool> pool;
    };
    // One entry per library effect, in library order; no pool for the reduced "_low" variants.
    struct TEffectsPool {
        int32_t users = 0;
        std::unique_ptr<CEffectPool> pool;
    };

    CObjectPoolManager();
    CObjectPoolManager(const CObjectPoolManager&) = delete;
    CObjectPoolManager& operator=(const CObjectPoolManager&) = delete;
    // Frees the pools that DestroyPools left.
    virtual ~CObjectPoolManager();

    // The template library the object pools build from (not owned); set before the first pool is made.
    CGameObjectManager* GetObjectManager() const { return m_objectManager; }
    void SetObjectManager(CGameObjectManager* manager) { m_objectManager = manager; }

    // --- Objects -------------------------------------------------------------------------------------

    // The first pool of the template, or null.
    CGameObjectPool* FindObjectPool(int32_t templateId) const;
    // Counts one more user of the template's pool; a new pool starts with three objects. A negative id is
    // ignored.
    void AddObjectPoolRef(int32_t templateId);
    // A ready object of the template, made a pool first when there is none (user count 0; its first
    // acquisition builds two objects). Null when the library lacks the template.
    CGameObject* AcquireObject(int32_t templateId);
    const std::vector<TGmObjPool>& GetObjectPools() const { return m_objectPools; }

    // --- Effects -------------------------------------------------------------------------------------

    // One entry per effect of the effects library, in its order, with an empty pool for every name that
    // does not end in "_low" and user counts 0. Without a library there are no entries.
    void InitEffectPools();
    // Index of the first entry whose pool has exactly that name; -1 when none.
    int32_t FindEffectPool(const std::string& name) const;
    // Counts one more user on every entry whose pool has exactly that name; nothing for other names.
    void AddEffectPoolRef(const std::string& name);
    // Every entry from first to end (exclusive) with a pool and users gets three ready effects.
    void PreloadEffects(int32_t first, int32_t end);
    // An effect of the named pool, kept in the live list until it has finished or is released; null when
    // no pool has the name.
    CPSEffect* AcquireEffect(const std::string& name);
    // The same by an index from FindEffectPool; null for an index without a pool.
    CPSEffect* AcquireEffectByIndex(int32_t index);
    // An effect of the named pool that the caller keeps and gives back itself (CPSEffect::Remove); null
    // when no pool has the name.
    CPSEffect* PeekEffect(const std::string& name);
    CPSEffect* PeekEffectByIndex(int32_t index);
    // Gives an effect of the live list back and drops it from the list; nothing for other effects.
    void ReleaseEffect(CPSEffect* effect);
    const std::vector<TEffectsPool>& GetEffectPools() const { return m_effectPools; }
    // The live list (effects handed out by AcquireEffect and AcquireEffectByIndex), oldest first; an
    // entry whose effect went back to its pool another way no longer finds it.
    const std::vector<EffectHandle>& GetLiveEffects() const { return m_liveEffects; }

    // --- Frame, respawn and teardown -----------------------------------------------------------------

    // The objects in use outside zones store their previous positions (before Update, each frame).
    void StorePreviousPositions();
    // The objects in use outside zones update (zones run their own), every effect pool's hook runs, and
    // live effects that have finished go back to their pools.
    void Update(int elapsedMs);
    // Before a respawn: everything handed out goes back; the pools and their capacities stay.
    void ReleaseAll();
    // Deletes every pooled object and effect and every pool; the entries stay, without pools.
    void DestroyPools();

private:
    CPSEffect* TakeEffect(int32_t index, bool live);

    CGameObjectManager* m_objectManager = nullptr;
    std::vector<TGmObjPool> m_objectPools;
    std::vector<TEffectsPool> m_effectPools;
    std::vector<EffectHandle> m_liveEffects;
};
