/*
 * Routes requests for ready objects and effects to their pools. Object pools are made on demand
 * and found by template id, while effect pools come from InitEffectPools, which has to run before
 * an effect can be taken, and sit at their library index. TakeEffect serves all four ways to get
 * an effect and lists the live ones as handles; Update walks that list and gives finished effects
 * back. DestroyPools leaves entries without a pool behind, so the lookups test for a null pool
 * first.
 */
#include "Level/CObjectPoolManager.h"

#include "Objects/CGameObject.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"

namespace {

// A pooled object pool starts with this many objects, and a preloaded effect pool with this many effects.
constexpr int32_t kPreparedItems = 3;
// Only the capacity reserved up front, not a limit: the live list still grows past it.
constexpr size_t kLiveEffectCapacity = 64;

// The length test is strict, so a name that is nothing but the suffix does not count as reduced.
// For "fire_low" (8 characters) the comparison starts at 8 - 4 = 4 and matches.
bool IsReducedEffectName(const std::string& name) {
    static constexpr char kSuffix[] = "_low";
    constexpr size_t kSuffixLength = sizeof kSuffix - 1;
    return name.size() > kSuffixLength && name.compare(name.size() - kSuffixLength, kSuffixLength, kSuffix) == 0;
}

} // namespace

CObjectPoolManager::CObjectPoolManager() = default;

CObjectPoolManager::~CObjectPoolManager() {
    // The pools go while m_objectManager is still set. After an earlier DestroyPools the entries
    // hold null pools and this call has nothing left to delete.
    DestroyPools();
    m_objectManager = nullptr;
}

// --- Objects -----------------------------------------------------------------------------------------

CGameObjectPool* CObjectPoolManager::FindObjectPool(int32_t templateId) const {
    for (const TGmObjPool& entry : m_objectPools) {
        if (entry.pool != nullptr && entry.pool->GetTemplateId() == templateId) {
            return entry.pool.get();
        }
    }
    return nullptr;
}

// A pool that already exists only gains a user and is not filled here, even if AcquireObject made
// it with a count of 0.
void CObjectPoolManager::AddObjectPoolRef(int32_t templateId) {
    if (templateId < 0) {
        return;
    }
    for (TGmObjPool& entry : m_objectPools) {
        if (entry.pool != nullptr && entry.pool->GetTemplateId() == templateId) {
            ++entry.users;
            return;
        }
    }
    auto pool = std::make_unique<CGameObjectPool>(m_objectManager, templateId, -1);
    CGameObjectPool* made = pool.get();
    // The pool is listed before it is filled, so a request for the same template during the build
    // finds it instead of making a second one.
    m_objectPools.push_back({1, std::move(pool)});
    // Building may make the objects' own pools: the new pool is reached through its pointer, not the
    // vector entry.
    made->Reset(kPreparedItems);
}

CGameObject* CObjectPoolManager::AcquireObject(int32_t templateId) {
    CGameObjectPool* pool = FindObjectPool(templateId);
    if (pool == nullptr) {
        auto made = std::make_unique<CGameObjectPool>(m_objectManager, templateId, -1);
        pool = made.get();
        // The entry stays listed whatever Acquire returns, so later calls for the template reuse
        // this pool. The raw pointer stays valid when the vector grows, because only the
        // unique_ptr moves.
        m_objectPools.push_back({0, std::move(made)});
    }
    return pool->Acquire();
}

// --- Effects -----------------------------------------------------------------------------------------

void CObjectPoolManager::InitEffectPools() {
    const CEffectsManager* library = CEffectsManager::Get();
    const int32_t count = library != nullptr ? library->GetEffectCount() : 0;
    // Reduced variants keep an entry too, so that an index into m_effectPools is also the effect's
    // index in the library. With a count of 0 the loop below never touches the null library.
    m_effectPools.resize(static_cast<size_t>(count));
    // Room for the effects a busy fight plays at once, so that handing one out does not allocate.
    m_liveEffects.reserve(kLiveEffectCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const std::string& name = library->GetEffectName(i);
        TEffectsPool& entry = m_effectPools[static_cast<size_t>(i)];
        entry.users = 0;
        entry.pool = IsReducedEffectName(name) ? nullptr : std::make_unique<CEffectPool>(name);
    }
}

// The -1 for an unknown name can go straight into TakeEffect, which turns it into a null effect.
int32_t CObjectPoolManager::FindEffectPool(const std::string& name) const {
    for (size_t i = 0; i < m_effectPools.size(); ++i) {
        if (m_effectPools[i].pool != nullptr && m_effectPools[i].pool->GetName() == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Does not stop at the first match: if two entries share a name, both are counted and preloaded,
// while taking by name reaches only the first.
void CObjectPoolManager::AddEffectPoolRef(const std::string& name) {
    for (TEffectsPool& entry : m_effectPools) {
        if (entry.pool != nullptr && entry.pool->GetName() == name) {
            ++entry.users;
        }
    }
}

void CObjectPoolManager::PreloadEffects(int32_t first, int32_t end) {
    // The range is clipped to the entries that exist, so a caller can step through in fixed
    // portions: with 10 entries, a call for 8 to 12 handles 8 and 9.
    for (int32_t i = first < 0 ? 0 : first; i < end && i < static_cast<int32_t>(m_effectPools.size()); ++i) {
        TEffectsPool& entry = m_effectPools[static_cast<size_t>(i)];
        if (entry.pool != nullptr && entry.users > 0) {
            entry.pool->Reset(kPreparedItems);
        }
    }
}

CPSEffect* CObjectPoolManager::TakeEffect(int32_t index, bool live) {
    if (index < 0 || static_cast<size_t>(index) >= m_effectPools.size() ||
        m_effectPools[static_cast<size_t>(index)].pool == nullptr) {
        return nullptr;
    }
    CPSEffect* effect = m_effectPools[static_cast<size_t>(index)].pool->Acquire();
    if (live) {
        // A handle is kept instead of the pointer, so that an effect given back by another route
        // is no longer found through this entry.
        m_liveEffects.push_back(EffectHandle::OfSlot(effect->GetHandleSlot()));
    }
    return effect;
}

CPSEffect* CObjectPoolManager::AcquireEffect(const std::string& name) {
    return TakeEffect(FindEffectPool(name), true);
}

CPSEffect* CObjectPoolManager::AcquireEffectByIndex(int32_t index) {
    return TakeEffect(index, true);
}

// Despite the name this takes an effect out of its pool, as AcquireEffect does. It is not put on
// the live list, so Update does not give it back when it finishes.
CPSEffect* CObjectPoolManager::PeekEffect(const std::string& name) {
    return TakeEffect(FindEffectPool(name), false);
}

CPSEffect* CObjectPoolManager::PeekEffectByIndex(int32_t index) {
    return TakeEffect(index, false);
}

void CObjectPoolManager::ReleaseEffect(CPSEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_liveEffects.size(); ++i) {
        // Stale entries do not match, and neither do effects from the Peek methods, which were not
        // listed; such effects are left alone.
        if (m_liveEffects[i].Get() == effect) {
            m_liveEffects.erase(m_liveEffects.begin() + static_cast<std::ptrdiff_t>(i));
            effect->Remove();
            return;
        }
    }
}

// --- Frame, respawn and teardown ---------------------------------------------------------------------

void CObjectPoolManager::StorePreviousPositions() {
    for (size_t i = 0; i < m_objectPools.size(); ++i) {
        if (CGameObjectPool* pool = m_objectPools[i].pool.get()) {
            pool->StorePreviousPositions();
        }
    }
}

// Objects update first, so effects they acquire during this call are already in the live list when
// it is checked at the end.
void CObjectPoolManager::Update(int elapsedMs) {
    for (size_t i = 0; i < m_objectPools.size(); ++i) {
        if (CGameObjectPool* pool = m_objectPools[i].pool.get()) {
            pool->Update(elapsedMs);
        }
    }
    for (size_t i = 0; i < m_effectPools.size(); ++i) {
        if (CEffectPool* pool = m_effectPools[i].pool.get()) {
            pool->Update(elapsedMs);
        }
    }
    // Going backwards, an erase shifts only entries that were already checked: if b in a, b, c is
    // finished, the list becomes a, c and the next step looks at a. The bounds test covers a list
    // that shrank further during a step.
    for (size_t i = m_liveEffects.size(); i-- > 0;) {
        if (i >= m_liveEffects.size()) {
            continue;
        }
        CPSEffect* effect = m_liveEffects[i].Get();
        // An entry whose effect went back another way (CPSEffect::Remove by its user) is dropped: the
        // effect may already serve someone else.
        if (effect == nullptr || effect->IsFinished()) {
            // The entry is dropped before Remove runs, so the list no longer refers to the effect
            // while it goes back.
            m_liveEffects.erase(m_liveEffects.begin() + static_cast<std::ptrdiff_t>(i));
            if (effect != nullptr) {
                effect->Remove();
            }
        }
    }
}

// The pools take back everything, including effects outside the live list. The list is cleared
// afterwards because its entries have nothing left to track; user counts are not touched.
void CObjectPoolManager::ReleaseAll() {
    for (size_t i = 0; i < m_objectPools.size(); ++i) {
        if (CGameObjectPool* pool = m_objectPools[i].pool.get()) {
            pool->ReleaseAll();
        }
    }
    for (size_t i = 0; i < m_effectPools.size(); ++i) {
        if (CEffectPool* pool = m_effectPools[i].pool.get()) {
            pool->ReleaseAll();
        }
    }
    m_liveEffects.clear();
}

void CObjectPoolManager::DestroyPools() {
    // Deleting an object may make its components reach the pools: each pool is taken out of its entry
    // before its items go.
    for (size_t i = 0; i < m_objectPools.size(); ++i) {
        // Moving leaves null in the entry, so FindObjectPool skips this pool while its objects are
        // deleted. A pool made in the meantime is appended and deleted by this same loop, as the
        // size is read at each step.
        std::unique_ptr<CGameObjectPool> pool = std::move(m_objectPools[i].pool);
        pool.reset();
    }
    // Effect pools go after the object pools, so they still exist while the objects' components
    // are torn down.
    for (size_t i = 0; i < m_effectPools.size(); ++i) {
        std::unique_ptr<CEffectPool> pool = std::move(m_effectPools[i].pool);
        pool.reset();
    }
    m_liveEffects.clear();
}
