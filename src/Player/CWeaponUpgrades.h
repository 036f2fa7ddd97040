#pragma once

#include <cstdint>

// The weapon upgrades the player bought and the credits they cost, kept in "../Documents/a6.dat"
// (save container of format 9). Its constructor publishes it through Get(); destroying it clears that
// pointer. So far it holds the credits; the upgrades and the content of their file come with the
// weapon upgrades themselves.
class CWeaponUpgrades {
public:
    static constexpr const char* kFileName = "../Documents/a6.dat";
    static constexpr int32_t kFileFormat = 9;

    CWeaponUpgrades();
    CWeaponUpgrades(const CWeaponUpgrades&) = delete;
    CWeaponUpgrades& operator=(const CWeaponUpgrades&) = delete;
    virtual ~CWeaponUpgrades();

    static CWeaponUpgrades* Get() { return s_instance; }

    // True when the file was read.
    virtual bool Load();
    // Writes the file (nothing is written while there are no upgrades to keep).
    virtual void Save(bool /*flag*/) {}
    // The credits after the bought upgrades were brought in line with the balance.
    virtual int32_t SyncCredits() { return m_credits; }
    int32_t GetCredits() const { return m_credits; }

private:
    static CWeaponUpgrades* s_instance;

    int32_t m_credits = 0;
};
