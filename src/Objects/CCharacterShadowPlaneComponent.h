#pragma once

#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CComponentCharacterShadowPlane;

namespace vantor::scene {
class ISceneNode;
}
namespace vantor::video {
class CMaterial;
}

// The behaviour of component type id 163: a character's blob shadow. A plane from the level's pool of the data's
// scene is placed under the character (optionally snapped to the ground within 6 units, turned to the ground
// normal, the character's up or the navigation's ground normal), faded toward 1 by a tenth of the difference
// per update while the player can see the spot and the character lives, and toward 0 otherwise, and fed the
// heights of chosen body nodes above it ("SPosition%d") so its material can shape the shadow. Nothing happens
// on devices whose options switch "CharacterShadow" off.
class CCharacterShadowPlaneComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 163;
    // The ground ray runs from 2 above to 6 below the character; the sight ray stops after 32 units.
    static constexpr float kGroundRayUp = 2.0f;
    static constexpr float kGroundRayDown = 6.0f;
    static constexpr float kSightRange = 32.0f;
    static constexpr float kTrackedHeightLimit = 100.0f;

    // One tracked body node: its parameter "SPosition%d" and the lowest height it may send.
    struct sShadowInfo {
        float minimumHeight = 0.0f;
        vantor::Ptr<vantor::scene::ISceneNode> node;
        uint16_t parameter = 0xFFFF;
    };

    explicit CCharacterShadowPlaneComponent(CGameObject* owner) : IComponent(owner) {}
    // Gives a plane it still holds back to its pool.
    ~CCharacterShadowPlaneComponent() override;

    // With a stream the object reads a record of its own; with character shadows on, the level's pool of the
    // plane scene (without shadow volumes) is found or made.
    void CreateData(CDataStream* stream) override;
    void Init() override { m_initialised = true; }
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Takes a plane from the pool and the tracked nodes from the character's tree.
    void OnSceneNodeLoaded() override;
    // Gives the plane back and lets the tracked nodes go.
    void OnSceneNodeUnloaded() override;

    bool IsActive() const { return m_active; }
    int32_t GetPoolIndex() const { return m_poolIndex; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetPlane() const { return m_plane; }
    const vantor::Ptr<vantor::video::CMaterial>& GetMaterial() const { return m_material; }
    const std::vector<sShadowInfo>& GetTrackedNodes() const { return m_tracked; }
    // The cloak byte: while clear (before Init) the shadow counts as unseen.
    void SetInitialised(bool initialised) { m_initialised = initialised; }

private:
    const CComponentCharacterShadowPlane* GetPlaneData() const;
    // Where the plane goes and the ground's normal below the character (zero without a hit).
    vantor::core::vector3df PlacePlane(const vantor::core::vector3df& position, vantor::core::vector3df& normal) const;
    // Whether the local player's eye sees the spot (no player, no physics: no test, seen).
    bool IsSpotSeen(const vantor::core::vector3df& spot) const;
    void Orient(const vantor::core::vector3df& groundNormal);
    void ReleasePlane();

    vantor::Ptr<vantor::scene::ISceneNode> m_plane;
    vantor::Ptr<vantor::video::CMaterial> m_material;
    vantor::core::vector3df m_offset;
    std::vector<sShadowInfo> m_tracked;
    bool m_active = false;
    int32_t m_poolIndex = -1;
    uint16_t m_factorParameter = 0xFFFF;
    bool m_initialised = false;
};
