#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <array>
#include <cstdint>
#include <vector>

// The behaviour of component type id 44: another device's player in a session. So far the two looks
// the consumables switch on, the weapon in its hands and the knock-down of the last-standing mode; the
// rest comes with the multiplayer subsystem.
class RemotePlayerComponent : public IComponent {
public:
    explicit RemotePlayerComponent(CGameObject* owner) : IComponent(owner) {}

    // Draws the player where the session's received positions put it, a render delay behind the match clock.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_REMOTE_PLAYER; }

    // Consumable kind 7: the player's armour look is on.
    virtual void ShowArmourLook() { SetBioArmor(true); }
    bool IsArmourLookShown() const { return m_armourLook; }
    // The bio-armour look on or off (the player's timer of it switches it off when it runs out).
    void SetBioArmor(bool on) { m_armourLook = on; }
    // Consumable kind 8: its effect object is shown on the player (the effect comes with the
    // multiplayer subsystem's objects).
    virtual void ShowKind8Effect() { SetPowerUpObject(true); }
    bool IsKind8EffectShown() const { return m_kind8Effect; }
    // The power-up object shown on the player or taken away (the player's timer of it runs out).
    void SetPowerUpObject(bool on) { m_kind8Effect = on; }
    // The protecting killchain's effect object (template kProtectionEffectTemplate, scaled
    // kProtectionEffectScale, in the player's zone) attached to the player or taken away.
    static constexpr int32_t kProtectionEffectTemplate = 4554;
    static constexpr float kProtectionEffectScale = 1.4f;
    void SetProtectionEffect(bool on) { m_protectionEffect = on; }
    bool IsProtectionEffectShown() const { return m_protectionEffect; }
    // The mech the player drives: remembered on entering, forgotten on leaving; null on foot.
    void EnterMech(CGameObject* mech);
    void LeaveMech() { m_mech.Reset(); }
    CGameObject* GetMech() const { return m_mech.Get(); }

    // Whether the player's avatar shows (the start countdown sets it from the player's state every frame).
    void SetAvatarActive(bool active) { m_avatarActive = active; }
    bool IsAvatarActive() const { return m_avatarActive; }
    // The template id of the weapon in the player's hands; -1 for none.
    int32_t GetCurrentWeaponId() const { return m_currentWeaponId; }
    // The pitch its device last sent for its aim (degrees).
    float GetAimPitch() const { return m_aimPitch; }
    void SetAimPitch(float degrees) { m_aimPitch = degrees; }
    void SetCurrentWeaponId(int32_t weaponId) { m_currentWeaponId = weaponId; }
    // The player goes down: health 1, and its session record down since now. The ragdoll and the
    // message to the clients come with the multiplayer subsystem.
    virtual void KnockDown();

    // The player's weapons as this device knows them: which it owns and the reserve of each (a power-up it
    // took marks its weapon owned and adds to its reserve).
    void MarkWeaponOwned(int32_t weaponId) { Entry(weaponId).owned = true; }
    void AddReserve(int32_t weaponId, int32_t amount) { Entry(weaponId).reserve += amount; }
    bool IsWeaponOwned(int32_t weaponId) const;
    // 0 for a weapon it has no entry of.
    int32_t GetReserve(int32_t weaponId) const;

    // Two state words the session sets for the player; while either is set, the server's rewind of a shot
    // leaves the player where it stands.
    static constexpr int kStateWordCount = 2;
    int32_t GetStateWord(int index) const { return m_stateWords[index]; }
    void SetStateWord(int index, int32_t value) { m_stateWords[index] = value; }
    bool HasStateWordSet() const { return m_stateWords[0] != 0 || m_stateWords[1] != 0; }

    // Entering the match: the spawn point it comes back at (-1 none), the skin colour of its body (red, green,
    // blue, alpha) and the id of the gun object it sits at (0 none). Spawning shows the avatar; its way into
    // the world comes with the remote player's own motion.
    void SetSpawnPointId(int32_t spawnPointId) { m_spawnPointId = spawnPointId; }
    int32_t GetSpawnPointId() const { return m_spawnPointId; }
    void SetSkinColour(const std::array<uint8_t, 4>& colour) { m_skinColour = colour; }
    const std::array<uint8_t, 4>& GetSkinColour() const { return m_skinColour; }
    void MountGun(int32_t gunObjectId) { m_mountedGunId = gunObjectId; }
    int32_t GetMountedGunId() const { return m_mountedGunId; }
    virtual void Spawn() {
        m_avatarActive = true;
        ++m_spawnCount;
    }
    int GetSpawnCount() const { return m_spawnCount; }

private:
    float m_aimPitch = 0.0f;
    struct SWeapon {
        int32_t weaponId;
        bool owned;
        int32_t reserve;
    };
    // The weapon's entry, made when it has none.
    SWeapon& Entry(int32_t weaponId);

    ObjectHandle m_mech;
    bool m_avatarActive = false;
    bool m_armourLook = false;
    bool m_kind8Effect = false;
    bool m_protectionEffect = false;
    int32_t m_currentWeaponId = -1;
    int32_t m_stateWords[kStateWordCount] = {};
    int32_t m_spawnPointId = -1;
    std::array<uint8_t, 4> m_skinColour{0, 0, 0, 255};
    int32_t m_mountedGunId = 0;
    int m_spawnCount = 0;
    std::vector<SWeapon> m_weapons;
};
