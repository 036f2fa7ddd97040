#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

struct SPhysicsUserData;

// The decals of the level (bullet holes, scorch marks). Its constructor publishes it through Get();
// destroying it clears that pointer. So far it holds whether its set-up ran and the decals asked of it;
// clipping them to the triangles around the point comes with the decal geometry.
class CDecalManager {
public:
    CDecalManager();
    CDecalManager(const CDecalManager&) = delete;
    CDecalManager& operator=(const CDecalManager&) = delete;
    virtual ~CDecalManager();

    static CDecalManager* Get() { return s_instance; }

    virtual void Init() { m_initialised = true; }
    bool IsInitialised() const { return m_initialised; }

    // A decal of a kind and size at the point, facing along the normal, on the object the contact names;
    // a kind of -1 gives none.
    struct SDecal {
        vantor::core::vector3df position;
        vantor::core::vector3df normal;
        int32_t kind;
        float size;
        const SPhysicsUserData* userData;
    };
    virtual void AddDecal(const vantor::core::vector3df& position, const vantor::core::vector3df& normal,
                          int32_t /*flags*/, int32_t kind, float size, const SPhysicsUserData* userData) {
        if (kind != -1) {
            m_lastDecal = {position, normal, kind, size, userData};
            ++m_decalCount;
        }
    }
    const SDecal& GetLastDecal() const { return m_lastDecal; }
    int32_t GetDecalCount() const { return m_decalCount; }

private:
    static CDecalManager* s_instance;

    bool m_initialised = false;
    SDecal m_lastDecal{};
    int32_t m_decalCount = 0;
};
