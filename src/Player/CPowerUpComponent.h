#pragma once

#include "Objects/IComponent.h"

#include <cstddef>
#include <cstdint>

class CComponentPowerUp;
class CWeaponManager;

// The behaviour of component type id 74: a pickup lying in the level, placed by it, respawned by it or
// dropped by a killed enemy or player. When the local player comes close it gives ammunition, a weapon or
// throwables to the player's weapon manager and special powers, shows the pickup's icon, plays its sound and
// goes; the level brings it back after its respawn delay.
class CPowerUpComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 74;
    // Sent when the owner is activated: the last picker is forgotten.
    static constexpr int kMessageActivated = 27;
    // How long a pickup's icon shows.
    static constexpr int32_t kIconMs = 2000;
    // Objects made at run time (dropped power-ups) have ids from here on; placed ones below.
    static constexpr int32_t kFirstRuntimeId = 900000;

    explicit CPowerUpComponent(CGameObject* owner) : IComponent(owner) {}

    // The pickup sound's id; no last picker.
    void Init() override;
    // Single player: the local player within the pickup distance picks it up.
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // The object's power-up; when it has none but carries linked objects, the index-th linked object
    // replaces the reference and its power-up is the answer. Null otherwise.
    static CPowerUpComponent* FindPowerUp(CGameObject*& object, int index);

    // The data's fields; a power-up without data gives nothing (-1, -1, 0, -1).
    int32_t GetWeaponId() const;
    int32_t GetThrowableType() const;
    // The amount set for this object (a dropped weapon's remaining ammunition told in message 39) while one is
    // set, else the data's.
    int32_t GetAmount() const;
    // An amount of this object's own instead of the data's; a negative one clears it.
    void SetAmountOverride(int32_t amount) { m_amountOverride = amount < 0 ? -1 : amount; }
    bool HasAmountOverride() const { return m_amountOverride >= 0; }
    int32_t GetRespawnDelay() const;
    // True when it names no weapon, else whether the local player's weapon manager has that weapon
    // available (false without a weapon manager).
    bool HasWeapon() const;

    // The local player's single-player pickup: throwables up to their maximum, the weapon or its
    // ammunition, the icon; used (gone, and listed for its respawn) when it gave something.
    void PickUp();

    // Dropped by the session player of that participant index.
    void SetDropped(int32_t dropper) {
        m_dropped = true;
        m_dropper = dropper;
    }
    bool IsDropped() const { return m_dropped; }
    int32_t GetDropper() const { return m_dropper; }
    int32_t GetLastPicker() const { return m_lastPicker; }

    // --- Sessions ------------------------------------------------------------------------------------------
    // Message 37, the server's word that a participant took a power-up: {37, participant, the holder's id
    // (or the owner's without a holder) as 32 bits big-endian, the owner's index among the holder's linked
    // objects (0 without a holder)}.
    static constexpr uint8_t kMessagePickedUp = 37;
    static constexpr size_t kPickedUpMessageSize = 7;
    // Participant indices a message may name.
    static constexpr int32_t kMaxParticipants = 12;
    // The session's pickup by the participant: the local player takes what it gives (used whatever it gave),
    // the server tells everybody with message 37 and lists it for its respawn, and it leaves the level.
    void PickUpMp(int32_t participant);
    // Applies a received message 37 (its bytes from the type byte on) to the power-up it names. A message cut
    // short, of another type, naming no participant or no power-up is refused (logged, false).
    static bool HandlePickedUpMessage(const uint8_t* message, size_t size);

private:
    const CComponentPowerUp* GetPowerUpData() const;
    // The pickup's icon. A single-player pickup also counts one dropped power-up of the owner's zone as
    // taken; a session's plays the pickup sound instead.
    void ShowIcon(int32_t throwableType, int32_t weaponId, int32_t value, bool session) const;
    void PlayPickUpSound() const;
    // Gives the throwables, the weapon or its ammunition to the local player; true when the power-up is used.
    bool GiveToLocalPlayer(bool session);
    // A session's weapon power-up under the weapons-stay setting: an owned weapon gets nothing, another is
    // made available with its reserve as it is and shows the data's maximum reserve.
    void GiveStayingWeapon(CWeaponManager& weapons, int index, int slot, bool throwableTaken) const;
    // A mine of the participant lies in the level (out of its pool).
    static bool HasMineOut(int32_t participant);
    // Respawn and drop bookkeeping, the sound, and the owner leaves the level.
    void Consume();
    // A run-time object leaves the level's list of dropped power-ups.
    void ForgetDropped() const;
    // The owner is deactivated and, without a holder, goes back to its pool.
    void Leave();
    // The server's update: the first participant in reach picks it up.
    void UpdateSession();
    void SendPickedUp(int32_t participant) const;

    int32_t m_soundId = -1;
    bool m_dropped = false;
    int32_t m_dropper = -1;
    int32_t m_lastPicker = -1;
    int32_t m_amountOverride = -1;
};
