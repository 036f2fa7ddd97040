#pragma once

#include <atomic>
#include <cstdint>

namespace vantor::video {

// The engine's light description, a plain counted record: no virtual operations, the count first,
// destroyed at the release that takes the count to 0. So far only the count.
class CLight {
public:
    CLight() = default;
    CLight(const CLight&) = delete;
    CLight& operator=(const CLight&) = delete;

    void grab() const { m_referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Answers true when this release destroyed the light.
    bool drop() const {
        if (m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return true;
        }
        return false;
    }
    int32_t getReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

private:
    mutable std::atomic<int32_t> m_referenceCount{0};
};

inline void intrusive_ptr_add_ref(const CLight* light) {
    light->grab();
}
inline void intrusive_ptr_release(const CLight* light) {
    light->drop();
}

} // namespace vantor::video
