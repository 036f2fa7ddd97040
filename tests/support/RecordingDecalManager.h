#pragma once

#include "Objects/CDecalManager.h"

#include <cstdint>

namespace tests {

// A decal manager that records the decals asked of it (kind -1 asks for none) instead of placing them, for
// callers tested without collision geometry around their impacts.
class RecordingDecalManager : public CDecalManager {
public:
    struct SDecal {
        vantor::core::vector3df position;
        vantor::core::vector3df normal;
        int32_t kind = 0;
        float size = 0.0f;
    };

    int32_t AddDecal(const vantor::core::vector3df& position, const vantor::core::vector3df& normal, int32_t kind,
                     float size) override {
        if (kind != -1) {
            m_last = {position, normal, kind, size};
            ++m_count;
        }
        return -1;
    }
    const SDecal& GetLastDecal() const { return m_last; }
    int32_t GetDecalCount() const { return m_count; }

private:
    SDecal m_last;
    int32_t m_count = 0;
};

} // namespace tests
