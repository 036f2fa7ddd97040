#include "Player/CWeaponUpgrades.h"

#include "Data/CDataStream.h"
#include "Save/SaveFileKeeper.h"

CWeaponUpgrades* CWeaponUpgrades::s_instance = nullptr;

CWeaponUpgrades::CWeaponUpgrades() {
    s_instance = this;
}

CWeaponUpgrades::~CWeaponUpgrades() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool CWeaponUpgrades::Load() {
    CDataStream stream(1024);
    return LoadSaveFile(kFileName, kFileFormat, stream);
}
