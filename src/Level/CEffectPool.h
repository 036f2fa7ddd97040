#pragma once

#include "Render/CPSEffect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Ready particle effects of one library effect. The pool owns its effects; those handed out lie at
// indices 0 to the in-use count - 1, the free ones after them, and an exhausted pool grows by two.
// Every effect has a slot in the game's handle table; giving it back renews the slot, so holders of an
// old handle find nothing. A handed-out effect hangs under the global root until its user attaches it
// elsewhere; a free one is hidden and detached.
class CEffectPool final : public IPSEffectOwner {
public:
    // An empty pool (capacity 0) of the library effect.
    explicit CEffectPool(std::string name);
    CEffectPool(const CEffectPool&) = delete;
    CEffectPool& operator=(const CEffectPool&) = delete;
    ~CEffectPool();

    // The next free effect, shown under the global root at the origin, unturned and restarted; the pool
    // grows by two when none is free.
    CPSEffect* Acquire();
    // Takes a handed-out effect back (it swaps places with the last one in use, is hidden and detached);
    // an effect that is not in use here is left alone.
    void Release(CPSEffect* effect) override;
    void ReleaseAll();
    // ReleaseAll, then the capacity becomes the given one.
    void Reset(int32_t capacity);
    // Builds effects one by one up to the capacity, or destroys them from the top down to it.
    void Resize(int32_t capacity);
    // One effect of the library entry (emitters only when the library has it), hidden, under the global
    // root, owned by this pool.
    std::unique_ptr<CPSEffect> CreateEffect();
    // The per-frame hook: nothing to do.
    void Update(int /*elapsedMs*/) {}
    // Destroys every effect; the capacity and in-use count become 0.
    void Destroy();

    const std::string& GetName() const { return m_name; }
    int32_t GetCapacity() const { return static_cast<int32_t>(m_effects.size()); }
    int32_t GetInUseCount() const { return m_inUseCount; }
    CPSEffect* GetEffect(int32_t index) const { return m_effects[static_cast<size_t>(index)].get(); }

private:
    void DestroyEffect(std::unique_ptr<CPSEffect>& effect);

    std::string m_name;
    int32_t m_inUseCount = 0;
    std::vector<std::unique_ptr<CPSEffect>> m_effects;
};
