/*
 * Turns a loadout record of table rows into weapon, add-on, perk and item ids and answers
 * questions about them. ApplyLoadout resolves the rows through the session's tables, and SetPerk
 * can then replace single perks. The tuning getters read the component's data record and give 0
 * when there is none. Update advances the timed perk's clock and, for this device's player,
 * credits the time spent with each perk. Init has to run before PlayPerkSound, which uses the
 * sound list it builds.
 */
#include "Multiplayer/CMPLoadoutComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpDebugLog.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Sound/CSoundManager.h"

#include <cmath>
#include <string>

namespace {
// The loadout rules' values: the timed perk's duration, then the health perk's percentage.
constexpr size_t kTimedPerkDurationValue = 0;
constexpr size_t kHealthPerkPercentValue = 1;
constexpr size_t kLowHealthThresholdValue = 2;
// Co-operative matches keep the loadout they started with.
constexpr int32_t kCoopMode = 7;

// Rows count from 1, so row 3 reads table entry 2 and row 0 means nothing chosen. No weapon is -1,
// whereas the add-on, perk and item helpers below return 0 for none.
int32_t WeaponIdOfRow(const GameMpManager* session, int32_t kind, int32_t row) {
    const CContainerWeapon__* weapon =
        session != nullptr && row >= 1 ? session->GetWeaponEntry(kind, row - 1) : nullptr;
    return weapon != nullptr ? weapon->weaponId : -1;
}

int32_t AddOnIdOfRow(const GameMpManager* session, int32_t row) {
    const CContainerAddOn* addOn = session != nullptr && row >= 1 ? session->GetAddOn(row - 1) : nullptr;
    return addOn != nullptr ? addOn->addOnId : 0;
}

int32_t PerkIdOfRow(const GameMpManager* session, int32_t row) {
    const CContainerPerk* perk = session != nullptr && row >= 1 ? session->GetPerk(row - 1) : nullptr;
    return perk != nullptr ? perk->perkId : 0;
}

int32_t ItemIdOfRow(const GameMpManager* session, int32_t row) {
    const CContainerItem* item = session != nullptr && row >= 1 ? session->GetItem(row - 1) : nullptr;
    return item != nullptr ? item->itemId : 0;
}
} // namespace

void CMPLoadoutComponent::Init() {
    m_perkSounds.clear();
    const CComponentMPLoadout* data = GetLoadoutData();
    const CSoundManager* sounds = CSoundManager::Get();
    // Without data or a sound manager the list stays empty, and PlayPerkSound then logs a warning
    // instead of playing.
    if (data == nullptr || sounds == nullptr) {
        return;
    }
    for (const CContainerPerks& perk : data->perks) {
        const int32_t sound = sounds->GetSoundId(std::string(perk.perk.c_str()));
        if (sound >= 0) {
            m_perkSounds.push_back(sound);
        }
    }
}

void CMPLoadoutComponent::ApplyLoadout(const Record& record) {
    const GameMpManager* session = GameMpManager::Get();
    // Returns before anything is written, so the record and the resolved ids both stay as they
    // were.
    if (session != nullptr && session->GetGameMode() == kCoopMode) {
        return;
    }
    // The raw rows are kept beside the ids resolved from them. Without a session the rows are
    // still stored, but the ids come out as none.
    m_record = record;
    // Kind 0 selects the primary weapon table and kind 1 the secondary one.
    m_primaryWeaponId = WeaponIdOfRow(session, 0, record[kPrimaryRow]);
    m_secondaryWeaponId = WeaponIdOfRow(session, 1, record[kSecondaryRow]);
    for (size_t i = 0; i < 2; ++i) {
        // The four add-on rows are consecutive: the first two belong to the primary weapon, the
        // next two to the secondary.
        m_primaryAddOns[i] = AddOnIdOfRow(session, record[kFirstAddOnRow + i]);
        m_secondaryAddOns[i] = AddOnIdOfRow(session, record[kFirstAddOnRow + 2 + i]);
        m_perks[i] = PerkIdOfRow(session, record[kFirstPerkRow + i]);
    }
    m_itemId = ItemIdOfRow(session, record[kItemRow]);
}

void CMPLoadoutComponent::ResetLoadout() {
    // The ids go back to the same "none" values that the row helpers return: -1 for weapons, 0 for
    // the rest.
    m_record = GamePlayerDescription::EmptyLoadout();
    m_primaryWeaponId = -1;
    m_secondaryWeaponId = -1;
    for (size_t i = 0; i < 2; ++i) {
        m_primaryAddOns[i] = 0;
        m_secondaryAddOns[i] = 0;
        m_perks[i] = 0;
    }
    m_itemId = 0;
    m_perkTimerMs = 0;
}

bool CMPLoadoutComponent::HasAddOn(int32_t weaponId, int32_t addOnId) const {
    // The weapon id picks the pair of add-ons to search. If both slots hold the same weapon, a
    // miss in the primary pair still goes on to the secondary one.
    if (weaponId == m_primaryWeaponId && (addOnId == m_primaryAddOns[0] || addOnId == m_primaryAddOns[1])) {
        return true;
    }
    return weaponId == m_secondaryWeaponId && (addOnId == m_secondaryAddOns[0] || addOnId == m_secondaryAddOns[1]);
}

void CMPLoadoutComponent::PlayPerkSound(int32_t perkId) {
    // The same range HasPerk accepts; perk 0, an empty slot, returns here without a log entry.
    if (perkId < 1 || perkId > 15) {
        return;
    }
    // Perk ids count from 1 and the list from 0: with ten sounds, perk 10 takes entry 9 and perk
    // 11 ends in this warning.
    if (static_cast<size_t>(perkId) > m_perkSounds.size()) {
        MpDebugLog(nullptr, MpLog::kWarning, "No sound for perk %d: the loadout rules name %zu\n", perkId,
                   m_perkSounds.size());
        return;
    }
    if (CSoundManager* sounds = CSoundManager::Get()) {
        sounds->PlaySound(m_perkSounds[static_cast<size_t>(perkId - 1)], 0);
    }
    MpDebugLog(nullptr, MpLog::kInformation, "Playing perk sound %d\n", perkId);
}

const CComponentMPLoadout* CMPLoadoutComponent::GetLoadoutData() const {
    return ComponentDataCast<CComponentMPLoadout>(m_data);
}

void CMPLoadoutComponent::SetPerk(int slot, int32_t perkId) {
    // A slot out of range is ignored; the perk id itself is not checked here, but HasPerk does not
    // report one outside 1 to 15.
    if (slot >= 0 && slot < kPerkSlots) {
        m_perks[slot] = perkId;
    }
}

bool CMPLoadoutComponent::HasPerk(int32_t perkId) const {
    // The range test keeps 0 from matching an empty slot.
    return perkId >= 1 && perkId <= 15 && (m_perks[0] == perkId || m_perks[1] == perkId);
}

float CMPLoadoutComponent::GetTimedPerkDuration() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    // Compared with the millisecond timer, so the value is in milliseconds. Without data it is 0,
    // and a timer starting at 0 does not count as running.
    return data != nullptr ? data->values1[kTimedPerkDurationValue] : 0.0f;
}

float CMPLoadoutComponent::GetHealthPerkPercent() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values1[kHealthPerkPercentValue] : 0.0f;
}

float CMPLoadoutComponent::GetLowHealthThreshold() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values1[kLowHealthThresholdValue] : 0.0f;
}

int32_t CMPLoadoutComponent::GetDamageOverTimeDuration() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->damageOverTimeDurationMs : 0;
}

int32_t CMPLoadoutComponent::GetTimedEffectDuration() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values2[CComponentMPLoadout::kTimedEffectDurationValue] : 0;
}

float CMPLoadoutComponent::GetDamageOverTimeRate() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->damageOverTimeRate : 0.0f;
}

float CMPLoadoutComponent::GetRegenerationRate() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values1[CComponentMPLoadout::kRegenerationRateValue] : 0.0f;
}

void CMPLoadoutComponent::ResetPerkTimer() {
    // With the timed perk the clock starts at 0. Without it the clock is parked just past the end:
    // a duration of 5000 gives 5001, so gaining the perk later through SetPerk does not start its
    // effect.
    m_perkTimerMs = HasPerk(kTimedPerk) ? 0 : static_cast<int32_t>(std::floor(GetTimedPerkDuration() + 1.0f));
}

bool CMPLoadoutComponent::IsPerkTimerRunning() const {
    // The comparison is strict: at exactly the duration the perk has ended.
    return HasPerk(kTimedPerk) && static_cast<float>(m_perkTimerMs) < GetTimedPerkDuration();
}

void CMPLoadoutComponent::Update(int elapsedMs) {
    if (HasPerk(kTimedPerk)) {
        m_perkTimerMs += elapsedMs;
        const float duration = GetTimedPerkDuration();
        // Parks the clock past the end so that it cannot grow without limit: with a duration of
        // 5000, 4990 plus a step of 33 gives 5023, which is set back to 5001.
        if (static_cast<float>(m_perkTimerMs) > duration) {
            m_perkTimerMs = static_cast<int32_t>(std::floor(duration + 1.0f));
        }
    }
    GameMpManager* session = GameMpManager::Get();
    // Other players' loadouts also run through this update, but only the local player's perks may
    // be credited.
    if (session == nullptr || !IsOwnerLocalPlayer(*session)) {
        return;
    }
    for (const int32_t perk : m_perks) {
        // An empty slot holds 0 and earns no time.
        if (perk != 0) {
            session->AddPerkTime(perk, elapsedMs);
        }
    }
}

bool CMPLoadoutComponent::IsOwnerLocalPlayer(const GameMpManager& session) const {
    if (m_owner == nullptr) {
        return false;
    }
    const int32_t player = session.GetPlayerIndexForObject(m_owner);
    // A known player index settles the question. For an object the session does not know, the
    // absence of a remote player component means it is this device's own.
    if (player >= 0) {
        return player == session.GetMyPlayerId();
    }
    return m_owner->GetComponent(COMPONENT_REMOTE_PLAYER) == nullptr;
}
