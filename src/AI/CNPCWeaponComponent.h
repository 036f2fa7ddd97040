#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CComponentNPCWeapon;
class CLaserBeamSceneNode;

// The behaviour of component type id 72: one weapon a soldier NPC carries, a game object of its own. It
// keeps the weapon's ammunition, the projectile template it launches (a script may swap it for another
// bullet), the accuracy the NPC hands it, its fire and reload sounds, its muzzle flash and its spread. Its
// shots are real projectiles taken from the level's pools and launched from the muzzle; a laser sight sweeps
// a shrinking circle around the target until it locks on.
class CNPCWeaponComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 72;
    // The beam of the laser sight.
    static constexpr const char* kBeamMesh = "FX_LaserBeam.bdae";
    static constexpr const char* kBeamMaterialFile = "VQ_LaserBeam.bdae";
    static constexpr const char* kBeamTechnique = "LaserBeam-fx";
    // The sight's ray passes through collision groups 0x8, 0x100 and 0x8000.
    static constexpr uint16_t kLaserRayGroup = 1;
    static constexpr uint16_t kLaserRayMask = static_cast<uint16_t>(~(0x8u | 0x100u | 0x8000u));
    // The kind of damage of an NPC's shot.
    static constexpr int32_t kShotMode = 2;

    explicit CNPCWeaponComponent(CGameObject* owner);
    // The beam and the flash node leave the scene; the flash object is deleted with this component.
    ~CNPCWeaponComponent() override;

    // With a stream the weapon reads and owns its data; else it keeps the template's. Either way the
    // projectile's pool gains a user.
    void CreateData(CDataStream* stream) override;
    // A full clip, the data's projectile, accuracy 0, no spread, the flash object made, the sound ids of the
    // data's names.
    void Init() override;
    // Runs the flash timer down and, while aiming with a beam, the laser sight.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Finds the muzzle, hangs the flash and a preloaded projectile from it, makes the laser beam.
    void OnSceneNodeLoaded() override;
    // Takes the flash down, gives a preloaded projectile back and forgets the muzzle.
    void OnSceneNodeUnloaded() override;

    const CComponentNPCWeapon* GetWeaponData() const;

    // One shot: the flash, the ammunition, then (with a muzzle or attach node and a projectile template) a
    // projectile launched from the muzzle towards the aim point, along the weapon's forward with alongForward,
    // spread by the accuracy. A direction hint turns the shot's heading to the hint's.
    void Fire(const vantor::core::vector3df& aimPoint, CGameObject* shooter, const vantor::core::vector3df* hint,
              CGameObject* target, bool alongForward, bool extraFlag);
    // Hides the flash and gives a projectile taken for the next shot back to its pool.
    void StopFiring();
    void ShowFlash();
    void Reload();
    // The next reload sound in turn.
    void PlayReloadSound();
    // Takes the next shot's projectile from its pool and shows it in the hand (under the muzzle).
    void SpawnInHand();
    // Only with a laser beam: shows or hides the beam; aiming again while it was hidden unlocks the sight.
    void SetAiming(bool aiming);
    // Only with a laser beam: a new target restarts the sweep around it.
    void SetTarget(CGameObject* target, const vantor::core::vector3df& aimOffset);
    // Whether the holder last saw its target: a laser soldier calls out once when it loses sight.
    bool RemembersTargetVisible() const { return m_rememberedVisible; }
    void SetRemembersTargetVisible(bool visible) { m_rememberedVisible = visible; }
    // The node the NPC hangs the weapon from when the weapon object has no scene node of its own.
    void SetAttachNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_attachNode = node; }

    // The projectile template of the next shots; a negative id gives back the data's own.
    void SetProjectileTemplate(int32_t templateId);
    int32_t GetProjectileTemplate() const { return m_projectileTemplate; }
    int32_t GetAmmo() const { return m_ammo; }
    // True when n more shots (at most a clip's worth) would take more than the clip holds; never for an
    // unlimited clip.
    bool LacksAmmo(int32_t shots) const;
    void SetAccuracy(float accuracy) { m_accuracy = accuracy; }
    float GetAccuracy() const { return m_accuracy; }
    float GetSpread() const { return m_spread; }
    bool IsAiming() const { return m_aiming; }
    bool IsProjectileReady() const;
    bool IsLaserLocked() const { return m_laserLocked; }
    float GetSweepRadius() const { return m_sweepRadius; }
    const vantor::core::vector3df& GetLaserEnd() const { return m_laserEnd; }
    // The weapon's aim point: where its laser sight ends (the aim offset taken off, so at the target's feet
    // level). False until the sight has run once: a weapon without a running laser has no point of its own.
    bool GetAimPoint(vantor::core::vector3df& out) const;
    int32_t GetFlashTimer() const { return m_flashTimer; }
    CGameObject* GetFlashObject() const { return m_flash.get(); }
    CGameObject* GetReadyProjectile() const { return m_readyProjectile.Get(); }
    CLaserBeamSceneNode* GetBeam() const { return m_beam.get(); }
    const std::vector<int32_t>& GetFireSoundIds() const { return m_fireSoundIds; }
    const std::vector<int32_t>& GetReloadSoundIds() const { return m_reloadSoundIds; }
    // The muzzle, else the node the NPC hung the weapon from; null when there is neither.
    vantor::Ptr<vantor::scene::ISceneNode> GetMuzzle() const { return m_muzzle ? m_muzzle : m_attachNode; }

private:
    // The next shot's object: the preloaded projectile, the one in hand, or a new one from the pool.
    CGameObject* TakeShotObject();
    vantor::core::vector3df ShotDirection(const vantor::core::vector3df& muzzle, const vantor::core::vector3df& aimPoint,
                                          const vantor::core::vector3df* hint, bool alongForward) const;
    void PlaySoundAtWeapon(int32_t soundId) const;
    void UpdateLaser(int elapsedMs);

    std::unique_ptr<CGameObject> m_flash;
    vantor::Ptr<vantor::scene::ISceneNode> m_muzzle;
    vantor::Ptr<vantor::scene::ISceneNode> m_attachNode;
    int32_t m_flashTimer = -1;
    float m_spread = 0.0f;
    std::vector<int32_t> m_fireSoundIds;
    int32_t m_lastFireSound = 0;
    std::vector<int32_t> m_reloadSoundIds;
    int32_t m_lastReloadSound = 0;
    int32_t m_projectileTemplate = -1;
    // Pool objects: handles, so that a pool that takes them back leaves nothing dangling here.
    ObjectHandle m_readyProjectile;
    ObjectHandle m_preloadedProjectile;
    vantor::Ptr<CLaserBeamSceneNode> m_beam;
    vantor::core::vector3df m_laserEnd;
    // Set once the sight has placed m_laserEnd (Init clears it).
    bool m_laserEndValid = false;
    vantor::core::vector3df m_laserNormal;
    vantor::core::vector3df m_laserPoint;
    vantor::core::vector3df m_aimOffset;
    bool m_targetSeen = false;
    bool m_rememberedVisible = false;
    ObjectHandle m_laserTarget;
    vantor::core::vector3df m_laserAnchor;
    vantor::core::vector3df m_laserTargetPos;
    float m_sweepRadius = 0.0f;
    float m_sweepAngle = 0.0f;
    float m_sweepDirection = 1.0f;
    bool m_laserLocked = false;
    bool m_aiming = false;
    int32_t m_ammo = 0;
    float m_accuracy = 0.0f;
};
