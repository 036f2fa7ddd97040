#pragma once

#include "Objects/IComponent.h"

#include <cstdint>
#include <vector>

class CComponentNPCWeapon;

// The behaviour of component type id 72: one weapon a soldier NPC carries, a game object of its own. It
// keeps the weapon's ammunition, the projectile template it launches (a script may swap it for another
// bullet), the accuracy the NPC hands it and its fire and reload sounds. So far it holds this state for
// the NPC; the shots, the muzzle flash and the laser sight come with the soldier's combat.
class CNPCWeaponComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 72;

    explicit CNPCWeaponComponent(CGameObject* owner) : IComponent(owner) {}

    // With a stream the weapon reads and owns its data; else it keeps the template's. Either way the
    // projectile's pool gains a user.
    void CreateData(CDataStream* stream) override;
    // A full clip, the data's projectile, accuracy 0 and the sound ids of the data's names.
    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    const CComponentNPCWeapon* GetWeaponData() const;

    // The projectile template of the next shots; a negative id gives back the data's own.
    void SetProjectileTemplate(int32_t templateId);
    int32_t GetProjectileTemplate() const { return m_projectileTemplate; }
    void Reload();
    int32_t GetAmmo() const { return m_ammo; }
    // True when n more shots (at most a clip's worth) would take more than the clip holds; never for an
    // unlimited clip.
    bool LacksAmmo(int32_t shots) const;
    void SetAccuracy(float accuracy) { m_accuracy = accuracy; }
    float GetAccuracy() const { return m_accuracy; }
    bool IsAiming() const { return m_aiming; }
    const std::vector<int32_t>& GetFireSoundIds() const { return m_fireSoundIds; }
    const std::vector<int32_t>& GetReloadSoundIds() const { return m_reloadSoundIds; }

private:
    int32_t m_projectileTemplate = -1;
    int32_t m_ammo = 0;
    float m_accuracy = 0.0f;
    bool m_aiming = false;
    std::vector<int32_t> m_fireSoundIds;
    std::vector<int32_t> m_reloadSoundIds;
};
