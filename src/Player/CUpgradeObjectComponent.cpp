/*
 * Pays out credits when the player comes within reach of the owner object, and tracks in m_flags
 * on which difficulties it is still to be had. OnNodesChanged sets all the bits, SetFlags replaces
 * them with saved ones and Update clears one on collection; these paths end in SetPresent, which
 * also returns a hidden object to its pool. Init goes through OnNodesChanged, so saved bits have
 * to be applied after it.
 */
#include "Player/CUpgradeObjectComponent.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentUpgradeObject.h"
#include "Player/CWeaponUpgrades.h"
#include "Player/IPlayerHost.h"
#include "Sound/CSoundManager.h"

#include <cmath>

namespace {

// The presence bit of the current difficulty, or 0 on a difficulty without one.
uint8_t CurrentDifficultyBit() {
    const int32_t difficulty = PlayerDifficulty();
    return difficulty >= 0 && difficulty < CUpgradeObjectComponent::kDifficultyCount
               ? static_cast<uint8_t>(1u << difficulty)
               : uint8_t{0};
}

} // namespace

const CComponentUpgradeObject* CUpgradeObjectComponent::Data() const {
    return ComponentDataCast<CComponentUpgradeObject>(m_data);
}

void CUpgradeObjectComponent::Init() {
    OnNodesChanged();
    const CComponentUpgradeObject* data = Data();
    const CSoundManager* sounds = CSoundManager::Get();
    m_soundId = data != nullptr && !data->sound.empty() && sounds != nullptr
                    ? sounds->GetSoundId(std::string(data->sound.c_str()))
                    : -1;
}

void CUpgradeObjectComponent::OnNodesChanged() {
    m_flags = kAllDifficulties;
    SetPresent(PlayerDifficulty() < kDifficultyCount);
}

void CUpgradeObjectComponent::SetFlags(uint8_t flags) {
    m_flags = flags;
    SetPresent((m_flags & CurrentDifficultyBit()) != 0);
}

void CUpgradeObjectComponent::SetPresent(bool present) {
    m_owner->SetActive(present);
    if (!present) {
        m_owner->ReturnToPool();
    }
}

void CUpgradeObjectComponent::Update(int /*elapsedMs*/) {
    if (!m_owner->IsActive()) {
        return;
    }
    const CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    const CComponentUpgradeObject* data = Data();
    if (player == nullptr || data == nullptr) {
        return;
    }
    // With a radius of 100 and a collision radius of 50 the pick-up triggers below a squared
    // distance of 22500; at exactly 150 it is still out of reach.
    const float reach = data->radius + player->GetCollisionRadius();
    if (m_owner->GetPosition().getDistanceFromSQ(player->GetPosition()) >= reach * reach) {
        return;
    }
    CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    if (upgrades != nullptr) {
        // The fraction is dropped: 25 credits at a factor of 1.5 make 37.5, so 37 are added.
        upgrades->AddCredits(static_cast<int32_t>(std::trunc(static_cast<float>(data->credits) *
                                                             upgrades->GetCreditFactor())));
    }
    // On difficulty 1 flags of 7 become 5, which leaves the pick-up available on difficulties 0
    // and 2.
    m_flags = static_cast<uint8_t>(m_flags & ~CurrentDifficultyBit());
    if (upgrades != nullptr) {
        // Noted before the pick-up goes back to its pool, where its handle no longer finds it.
        upgrades->NoteLevelObjectFlags(m_owner->GetId(), m_flags);
    }
    // Copied before SetPresent gives the object back, so the sound plays where the pick-up stood.
    const vantor::core::vector3df position = m_owner->GetAbsolutePosition();
    SetPresent(false);
    if (CSoundManager* sounds = CSoundManager::Get(); sounds != nullptr && m_soundId >= 0) {
        sounds->PlaySound3D(m_soundId, position, 0, 0);
    }
}

void CUpgradeObjectComponent::SaveState(CDataStream& stream) {
    stream.WriteUByte(m_flags);
}

void CUpgradeObjectComponent::LoadState(CDataStream& stream) {
    // Unlike SetFlags, this restores the bits without showing or hiding the object.
    m_flags = static_cast<uint8_t>(stream.ReadByte());
}
