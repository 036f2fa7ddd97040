// The local player's statistics of a kill it made: head shots, the weapon's statistic and match kill counter,
// the weapon's add-ons, the movement state, the active killchains and the equipped perks.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"
#include "Progress/CPlayerStats.h"

#include "vantor/os/Printer.h"

#include <array>

namespace {

constexpr int32_t kStatKillHeadShot = 1;
constexpr int32_t kStatNoWeapon = -1;
// Must not equal a real index, since CountKillStatistics uses every other value directly as an
// index into m_matchKillCounters.
constexpr int32_t kNoCounter = -1;

// A weapon's statistic and match kill counter (-1 none).
struct SWeaponKillStat {
    int32_t weaponId;
    int32_t stat;
    int32_t counter;
};
// Weapons may share a row's values, as 2586 and 23073 both count statistic 30 and counter 4, but
// each id may appear only once because the search stops at its first match.
constexpr std::array<SWeaponKillStat, 17> kWeaponKillStats = {{
    {2586, 30, 4},
    {23073, 30, 4},
    {3037, 39, kNoCounter},
    {23105, 39, kNoCounter},
    {7001, 38, kNoCounter},
    {23052, 29, 3},
    {23057, 37, 11},
    {23060, 39, kNoCounter},
    {23072, 27, 1},
    {23079, 33, 7},
    {23085, 28, 2},
    {23088, 34, 8},
    {23091, 36, 10},
    {23092, 35, 9},
    {23093, 35, 9},
    {23094, 31, 5},
    {23096, 32, 6},
}};
// Statistics of the weapon's add-ons 1 to 5, of two weapons, of movement state 2 and of killchains 0 to 3.
constexpr std::array<int32_t, 5> kAddOnStats = {44, 42, 43, 40, 41};
// These two weapons have no row in kWeaponKillStats, so their kills are counted by the separate
// test further down.
constexpr int32_t kWeaponStatA = 2587;
constexpr int32_t kStatWeaponA = 46;
constexpr int32_t kWeaponStatB = 6008;
constexpr int32_t kStatWeaponB = 45;
constexpr int32_t kMovementStateCounted = 2;
constexpr int32_t kStatMovement = 47;
// Killchain n counts statistic 48 + n, so the four chains fill 48 to 51, directly below the perks'
// first statistic, 52.
constexpr int32_t kFirstKillchainStat = 48;
// Perks 1 to 15 and their statistics.
constexpr std::array<int32_t, 16> kPerkStats = {kStatNoWeapon, 52, 53, 54, 55, 56, 58, 57, 59,
                                                60, 61, 62, 63, 65, 66, 64};
// The weapons whose kills count towards an achievement.
constexpr int32_t kExplosiveWeaponA = 3037;
constexpr int32_t kExplosiveWeaponB = 23105;
constexpr int32_t kSniperWeapon = 23057;

} // namespace

// Adds one kill to every statistic that applies, so a single kill can raise many. The loadout,
// movement state and killchains are read at the time of the call, so it should run while they
// still match the kill.
void GameMpManager::CountKillStatistics(int32_t weaponId, bool headShot, bool recordFlag) {
    // The statistics need the player's stats; the match's counters are kept without them.
    CPlayerStats* stats = CPlayerStats::Get();
    // Gathers the null test in one place, so the steps below can count without asking whether the
    // statistics exist.
    const auto count = [stats](int32_t stat) {
        if (stats != nullptr) {
            stats->IncrementStat(stat);
        }
    };
    MpPlayer* me = FindPlayer(GetMyPlayerId());
    if (headShot) {
        count(kStatKillHeadShot);
        if (me != nullptr) {
            ++me->headShots;
        } else {
            vantor::os::Printer::logf(vantor::ELL_ERROR, "GetMyMpPlayer %d\n", GetMyPlayerId());
        }
    }
    if (recordFlag && stats != nullptr) {
        stats->TriggerAchievement85();
    }
    for (const SWeaponKillStat& row : kWeaponKillStats) {
        if (row.weaponId != weaponId) {
            continue;
        }
        count(row.stat);
        if (row.counter != kNoCounter) {
            // Kept outside the null test on purpose of the match: a kill with 23052 raises counter
            // 3 even when no statistics object exists.
            ++m_matchKillCounters[static_cast<size_t>(row.counter)];
        }
        if (stats != nullptr && (weaponId == kExplosiveWeaponA || weaponId == kExplosiveWeaponB)) {
            stats->TriggerAchievement84();
        }
        // Needs both the weapon and a head shot. This test and the one above run only inside a
        // matching row, so removing the weapon's row would also end its achievement.
        if (stats != nullptr && weaponId == kSniperWeapon && headShot) {
            stats->TriggerAchievement69();
        }
        break;
    }
    // Without an own player or avatar this stays null, and the add-on, movement, killchain and
    // perk steps are skipped while the weapon's counts above still stand.
    CGameObject* own = me != nullptr ? me->gameObject : nullptr;
    const auto* loadout =
        own != nullptr ? dynamic_cast<const CMPLoadoutComponent*>(own->GetComponent(CMPLoadoutComponent::kTypeId))
                       : nullptr;
    if (loadout != nullptr) {
        for (size_t addOn = 0; addOn < kAddOnStats.size(); ++addOn) {
            // Add-ons are numbered from 1 and the array from 0: index 0 asks for add-on 1 and
            // counts statistic 44.
            if (loadout->HasAddOn(weaponId, static_cast<int32_t>(addOn) + 1)) {
                count(kAddOnStats[addOn]);
            }
        }
    }
    if (weaponId == kWeaponStatA) {
        count(kStatWeaponA);
    } else if (weaponId == kWeaponStatB) {
        count(kStatWeaponB);
    }
    const auto* player = own != nullptr ? dynamic_cast<const PlayerComponent*>(own->GetComponent(COMPONENT_PLAYER))
                                        : nullptr;
    if (player != nullptr && player->GetMovementState() == kMovementStateCounted) {
        count(kStatMovement);
    }
    const auto* chains =
        own != nullptr ? dynamic_cast<const CMPKillchainsComponent*>(own->GetComponent(CMPKillchainsComponent::kTypeId))
                       : nullptr;
    for (int32_t chain = 0; chains != nullptr && chain < 4; ++chain) {
        if (chains->IsKillchainActive(chain)) {
            count(kFirstKillchainStat + chain);
        }
    }
    // Starts at 1 because slot 0 is only a filler. The table is needed since the order is not
    // regular: perk 6 counts 58 and perk 7 counts 57.
    for (size_t perk = 1; loadout != nullptr && perk < kPerkStats.size(); ++perk) {
        if (loadout->HasPerk(static_cast<int32_t>(perk))) {
            count(kPerkStats[perk]);
        }
    }
}
