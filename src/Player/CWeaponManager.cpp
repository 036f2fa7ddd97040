#include "Player/CWeaponManager.h"

#include "Data/CDataStream.h"
#include "Math/CapsuleTests.h"

CWeaponManager* CWeaponManager::s_instance = nullptr;

CWeaponManager::CWeaponManager() {
    s_instance = this;
}

CWeaponManager::~CWeaponManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CWeaponManager::SetContactFactor(float factor) {
    ::SetContactFactor(factor);
}

void CWeaponManager::SaveState(CDataStream& stream) const {
    stream.WriteShort(m_currentIndex);
}

void CWeaponManager::LoadState(CDataStream& stream) {
    m_currentIndex = stream.ReadShort();
}
