#pragma once

#include <cstdint>

class CDataStream;

// The local player's weapon inventory and current weapon. At most one exists: its constructor
// publishes it through Get() and its destructor clears that pointer. So far it holds the index of the
// current weapon and the setting that the hit tests use; the inventory comes with the weapons.
class CWeaponManager {
public:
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

private:
    static CWeaponManager* s_instance;

    int16_t m_currentIndex = -1;
};
