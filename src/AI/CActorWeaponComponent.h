#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CComponentActorWeapon;
class CLaserBeamSceneNode;

// The behaviour of component type id 82: the weapon of a scripted actor. It hangs on a node of the actor's
// model, shows a muzzle flash, plays its fire sounds in turn, widens its spread with every shot and launches
// one pooled projectile per shot, optionally leading a moving target. In a session only the host launches
// and it replicates the shot. A weapon may carry a laser-beam node and a projectile shown on the weapon
// until it is fired.
//
// The flash object is the weapon's own; the projectiles it holds belong to their pools and are kept as
// handles, so a projectile given back or destroyed elsewhere is simply gone.
class CActorWeaponComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 82;
    // The beam's scene file, its technique and its width.
    static constexpr const char* kBeamSceneFile = "VQ_LaserBeam.bdae";
    static constexpr const char* kBeamTechnique = "LaserBeam-fx";
    static constexpr float kBeamWidth = 10.0f;
    // The shot kind handed to the projectile.
    static constexpr int32_t kShotKind = 2;
    // Collision filter of the beam's ray: every group but 3, 8 and 15.
    static constexpr uint16_t kBeamRayGroup = 1;
    static constexpr int32_t kBeamRayMask = -33033;

    explicit CActorWeaponComponent(CGameObject* owner);
    ~CActorWeaponComponent() override;

    // --- IComponent ------------------------------------------------------------------------------------

    // With a stream the weapon reads and owns its data; else it keeps the template's. Either way the
    // projectile's pool gains a user.
    void CreateData(CDataStream* stream) override;
    // Forgets the projectiles it held and arms the weapon again.
    void Init() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;

    // --- The weapon ------------------------------------------------------------------------------------

    // Makes the flash object, resolves the fire sounds, takes the projectile shown on the weapon, caches
    // the beam's texture and resets the flash timer, the spread and the beam follow.
    void Prepare();
    // One shot at the aim point (or along the owner's facing). With lead, a target and a target motion
    // over targetMotionMs, the aim point moves ahead of the target to where the projectile meets it.
    void Fire(const vantor::core::vector3df& aimPoint, CGameObject* shooter, bool fireAlongFacing, CGameObject* target,
              bool lead, const vantor::core::vector3df& targetMotion, int32_t targetMotionMs);
    // The node used when the attach node is missing, and the actor's attach flag.
    virtual void SetAttachNode(bool flag, const vantor::Ptr<vantor::scene::ISceneNode>& node);
    float GetSweepWidth() const;

    const CComponentActorWeapon* GetWeaponData() const;
    float GetSpread() const { return m_spread; }
    int32_t GetFlashTimer() const { return m_flashTimer; }
    CGameObject* GetFlashObject() const { return m_flashObject.get(); }
    const std::vector<int32_t>& GetFireSoundIds() const { return m_fireSoundIds; }
    int32_t GetNextSoundIndex() const { return m_nextSound; }
    CGameObject* GetProjectileOnWeapon() const { return m_projectileOnWeapon.Get(); }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetAttachNode() const { return m_attachNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetSecondAttachNode() const { return m_secondAttachNode; }
    bool GetSecondNodeFlag() const { return m_secondNodeFlag; }
    CLaserBeamSceneNode* GetBeamNode() const { return m_beam.get(); }
    int32_t GetFollowTimeMs() const { return m_followTime; }

    // The aim point that leads a target moving by targetMotion in targetMotionMs, for a shot from the
    // muzzle at speedPerMs. The aim point itself when the target stands still (|motion| <= 0.001), when the
    // speed or the time is 0, or when target and muzzle coincide. The meeting time is the smallest positive
    // root of (u² - s²)t² - 2du·cosθ·t + d² = 0, else d / s.
    static vantor::core::vector3df LeadAimPoint(const vantor::core::vector3df& aimPoint,
                                                const vantor::core::vector3df& muzzle,
                                                const vantor::core::vector3df& targetPosition,
                                                const vantor::core::vector3df& targetMotion, int32_t targetMotionMs,
                                                float speedPerMs);
    // The horizontal unit vector from `from` towards `to`; (-1, 0, 0) when `to` lies straight above or below.
    static vantor::core::vector3df ComputeFacingDirection(const vantor::core::vector3df& from,
                                                          const vantor::core::vector3df& to);

private:
    // The attach node, else the second one.
    const vantor::Ptr<vantor::scene::ISceneNode>& MuzzleNode() const;
    void RefreshOwnerTransforms() const;
    // Moves the beam's end towards its target point, tests the line from the muzzle and shows or hides
    // the beam. Runs only while the beam follow is active.
    void UpdateBeam(int elapsedMs);
    // The projectile for the next shot: the one on the weapon, the pending one or a pooled one.
    CGameObject* TakeProjectile();
    // The next fire sound of the list, at the owner's node.
    void PlayFireSound();

    std::unique_ptr<CGameObject> m_flashObject;
    vantor::Ptr<vantor::scene::ISceneNode> m_attachNode;
    int32_t m_flashTimer = -1;
    float m_spread = 0.0f;
    std::vector<int32_t> m_fireSoundIds;
    int32_t m_nextSound = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_secondAttachNode;
    bool m_secondNodeFlag = false;
    ObjectHandle m_pendingProjectile;
    ObjectHandle m_projectileOnWeapon;
    vantor::Ptr<CLaserBeamSceneNode> m_beam;
    // Beam follow: never switched on by the game's own code.
    vantor::core::vector3df m_beamEnd;
    vantor::core::vector3df m_beamEndCopy;
    vantor::core::vector3df m_beamOffset;
    vantor::core::vector3df m_beamTarget;
    int32_t m_followTime = 0;
    int32_t m_followElapsed = 0;
    bool m_beamReached = false;
    bool m_beamActive = false;
};
