/*
 * Keeps reusable effects of one name in a vector whose first m_inUseCount entries are in use and
 * the rest free. Acquire hands out the first free entry, and Release swaps the returned one with
 * the last in use to keep that split. The pool owns the effects and callers get plain pointers;
 * each effect has a handle table slot from its creation until just before its destruction.
 */
#include "Level/CEffectPool.h"

#include "Objects/CHandleTable.h"
#include "Render/CEffectsManager.h"
#include "Render/CVeskSceneManager.h"

#include <utility>

CEffectPool::CEffectPool(std::string name) : m_name(std::move(name)) {}

CEffectPool::~CEffectPool() {
    Destroy();
}

std::unique_ptr<CPSEffect> CEffectPool::CreateEffect() {
    CEffectsManager* library = CEffectsManager::Get();
    std::unique_ptr<CPSEffect> effect;
    if (library != nullptr && library->FindEffect(m_name) != nullptr) {
        effect = library->CreateEffect(m_name);
    } else {
        // An effect the library lacks still plays: it has no emitters.
        effect = std::make_unique<CPSEffect>(m_name, 0);
    }
    effect->AttachTo(GetGlobalRootNode());
    effect->SetVisible(false);
    effect->SetOwner(this);
    effect->SetHandleSlot(CHandleTable::Get().Add(effect.get(), EHandleKind::Effect));
    return effect;
}

void CEffectPool::Resize(int32_t capacity) {
    if (capacity > GetCapacity()) {
        m_effects.reserve(static_cast<size_t>(capacity));
        while (GetCapacity() < capacity) {
            m_effects.push_back(CreateEffect());
        }
        return;
    }
    // Entries go from the back, so free ones go first; below m_inUseCount this also destroys
    // effects in use. Reset releases everything beforehand.
    while (GetCapacity() > capacity) {
        DestroyEffect(m_effects.back());
        m_effects.pop_back();
    }
    if (m_inUseCount > GetCapacity()) {
        m_inUseCount = GetCapacity();
    }
}

void CEffectPool::DestroyEffect(std::unique_ptr<CPSEffect>& effect) {
    if (!effect) {
        return;
    }
    // The slot number is stored in the effect, so it has to be read before the effect is
    // destroyed.
    CHandleTable::Get().Remove(effect->GetHandleSlot());
    effect->SetOwner(nullptr);
    effect.reset();
}

CPSEffect* CEffectPool::Acquire() {
    if (m_inUseCount >= GetCapacity()) {
        Resize(m_inUseCount + 2);
    }
    CPSEffect* effect = m_effects[static_cast<size_t>(m_inUseCount)].get();
    effect->SetVisible(true);
    // Release detached a reused effect from its node, and its last user's position and rotation
    // would otherwise remain.
    effect->AttachTo(GetGlobalRootNode());
    effect->SetPosition({0.0f, 0.0f, 0.0f});
    effect->SetRotation(vantor::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    effect->Restart(true);
    effect->SetInUse(true);
    ++m_inUseCount;
    return effect;
}

void CEffectPool::Release(CPSEffect* effect) {
    // An effect that is not in use here leaves the index at -1 and is ignored, so a second release
    // changes nothing. Searching from the back lets ReleaseAll match at the first try.
    int32_t index = m_inUseCount;
    while (index-- > 0) {
        if (m_effects[static_cast<size_t>(index)].get() == effect) {
            break;
        }
    }
    if (index < 0) {
        return;
    }
    --m_inUseCount;
    // With 5 in use and entry 1 released, the count falls to 4 and entries 1 and 4 swap, so
    // entries 0 to 3 are again the ones in use.
    if (index < m_inUseCount) {
        std::swap(m_effects[static_cast<size_t>(index)], m_effects[static_cast<size_t>(m_inUseCount)]);
    }
    effect->SetVisible(false);
    effect->Detach();
    effect->SetInUse(false);
    CHandleTable::Get().Renew(effect->GetHandleSlot());
}

void CEffectPool::ReleaseAll() {
    while (m_inUseCount > 0) {
        Release(m_effects[static_cast<size_t>(m_inUseCount - 1)].get());
    }
}

void CEffectPool::Reset(int32_t capacity) {
    ReleaseAll();
    Resize(capacity);
}

void CEffectPool::Destroy() {
    while (!m_effects.empty()) {
        std::unique_ptr<CPSEffect> effect = std::move(m_effects.back());
        m_effects.pop_back();
        DestroyEffect(effect);
    }
    m_inUseCount = 0;
}
