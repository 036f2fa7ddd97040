#pragma once

#include "Physics/CPhysicsWorld.h"
#include "Objects/cdecal.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

namespace vantor::video {
class CMaterial;
class ITexture;
} // namespace vantor::video

// The marks impacts leave on the level's collision geometry. The manager owns a fixed pool of decal nodes
// (made by Setup for each level with the device's "Max Decals"), hands one out per accepted impact and
// recycles the one closest to expiring when the pool is full; Update counts their 40 s lifetimes down. The
// nodes live under the scene's global root; the manager keeps counted references, so a scene torn down
// before the next Setup leaves it nothing dangling. Its constructor
// publishes it through Get(); destroying it clears that pointer.
//
// Game thread only.
class CDecalManager {
public:
    static constexpr const char* kTextureFile = "FX_decals_bullets.tga";
    static constexpr const char* kEffectFile = "VQ_DiffuseVC.bdae";
    static constexpr const char* kEffectName = "DiffuseVC-fx";
    static constexpr const char* kTechnique = "AlphaCull";
    // The query of the triangles around a hit: every group but the shoot-through meshes'.
    static constexpr uint16_t kQueryGroup = 216;
    static constexpr uint16_t kQueryMask = 0xF7FF;

    CDecalManager();
    CDecalManager(const CDecalManager&) = delete;
    CDecalManager& operator=(const CDecalManager&) = delete;
    virtual ~CDecalManager();

    static CDecalManager* Get() { return s_instance; }

    // Forgets texture and nodes, makes this the global instance and disables the manager.
    virtual void Init();
    bool IsInitialised() const { return m_initialised; }
    // A new pool of count nodes under the scene's global root with the shared material; a count below 1
    // changes nothing.
    void Setup(int32_t count, bool enabled);
    // A decal of the atlas kind and size at the point, on the triangles around it that face against the
    // normal. The index of the node used, or -1 when none was made (disabled, no pool, a negative kind, no
    // size, no player or camera, no facing triangle near, an active decal too close, no node to take).
    virtual int32_t AddDecal(const vantor::core::vector3df& position, const vantor::core::vector3df& normal,
                             int32_t kind, float size);
    // Counts the lifetimes down, retires expired decals and finds the next one to recycle.
    void Update(int32_t elapsedMs);
    // Forgets nodes and texture and stops being the global instance.
    void Clear();

    bool IsEnabled() const { return m_enabled; }
    int32_t GetActiveCount() const { return m_activeCount; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetRecycleIndex() const { return m_recycleIndex; }
    const std::vector<vantor::Ptr<cdecal>>& GetDecals() const { return m_decals; }
    const vantor::Ptr<vantor::video::CMaterial>& GetMaterial() const { return m_material; }

private:
    static CDecalManager* s_instance;

    bool m_initialised = false;
    bool m_enabled = false;
    int32_t m_activeCount = 0;
    int32_t m_capacity = 0;
    int32_t m_recycleIndex = -1;
    vantor::Ptr<vantor::video::ITexture> m_texture;
    vantor::Ptr<vantor::video::CMaterial> m_material;
    std::vector<vantor::Ptr<cdecal>> m_decals;
    // The query's record, kept to spare an allocation per impact.
    STrianglesInBox m_found;
    STrianglesInBox m_kept;
};
