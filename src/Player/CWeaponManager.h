#pragma once

#include <cstdint>
#include <vector>

class CDataStream;

// The local player's weapon inventory and current weapon. At most one exists: its constructor
// publishes it through Get() and its destructor clears that pointer. So far it holds the inventory
// entries with their ownership, the index of the current weapon and the setting that the hit tests use;
// the weapon objects, switching, aim and trigger come with the weapons.
class CWeaponManager {
public:
    // One inventory entry: a player weapon's template id, whether the player has it, whether it is drawn
    // at start, whether the settings' all-weapons flag leaves it out, and the template ids of the next and
    // previous weapons of the weapon list (-1 outside it).
    struct TWeapon {
        int32_t id = 0;
        bool owned = false;
        bool startSelected = false;
        bool locked = false;
        int32_t nextId = -1;
        int32_t prevId = -1;
    };

    CWeaponManager();
    CWeaponManager(const CWeaponManager&) = delete;
    CWeaponManager& operator=(const CWeaponManager&) = delete;
    virtual ~CWeaponManager();

    static CWeaponManager* Get() { return s_instance; }

    // Sets the factor by which the capsule and sphere contact tests scale the second shape's radius.
    static void SetContactFactor(float factor);

    // The weapon state that the profile and the checkpoints carry: the 16-bit current index, then per
    // inventory entry its owned byte and the weapon's own state.
    virtual void SaveState(CDataStream& stream) const;
    virtual void LoadState(CDataStream& stream);

    int16_t GetCurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(int16_t index) { m_currentIndex = index; }

    // Appends an entry of the template (the inventory is in ascending template id).
    void AddWeaponTemplate(int32_t templateId);
    const std::vector<TWeapon>& GetInventory() const { return m_inventory; }
    // The inventory index of the first entry of the template id, or -1.
    int FindWeapon(int32_t templateId) const;
    // False outside the inventory; else owned, or (outside multiplayer) the all-weapons flag for an entry
    // that is not locked.
    bool IsWeaponAvailable(int index) const;
    // Gives (true) or takes (false) the weapon of the index; nothing outside the inventory.
    void SetWeaponAvailable(int index, bool owned);
    // The template id of the current weapon; -1 without one.
    int32_t GetCurrentWeaponId() const;
    // Releases the trigger of the fire mode (0 primary, 1 secondary); the weapon's attack comes with the
    // weapons.
    virtual void StopFire(int /*mode*/) {}
    // Plays the named state on the current weapon's camera layer; the weapon's animation comes with the weapons.
    virtual void PlayCameraAnimation(const char* /*stateName*/) {}
    // True while the current weapon is aimed through its sights.
    virtual bool IsAimingThroughSights() const { return false; }

private:
    static CWeaponManager* s_instance;

    std::vector<TWeapon> m_inventory;
    int16_t m_currentIndex = -1;
};
