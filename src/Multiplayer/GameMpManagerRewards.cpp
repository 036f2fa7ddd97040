// What a match pays: the match-end experience, the online progress report with its level-ups and coin
// reward, and the tracking of unlocks and of the weapon slots' use.

#include "Multiplayer/GameMpManager.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/MpArmoryTables.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Progress/CPlayerStats.h"
#include "Progress/IProgressHost.h"

#include "bkot/TrackingManager.h"
#include "vantor/os/Printer.h"

#include <array>
#include <optional>

namespace {

using mp_armory::RowsOf;

// The XP gain table's entries: the match completion, a win of the player's team, the coin reward (percent of
// the match points).
constexpr size_t kMatchXpEntry = 9;
constexpr size_t kTeamWinXpEntry = 28;
constexpr size_t kCoinPercentEntry = 34;
// The perk whose rule f3 adds a percentage to the XP multiplier.
constexpr int32_t kXpBonusPerk = 8;
constexpr size_t kXpBonusValue = 3;

// The check in UpdateOnlineProgress waits while the elapsed time is below this value, so a gap of
// exactly 30000 ms still waits and one of 30001 ms reports.
constexpr uint32_t kReportIntervalMs = 30001;
constexpr int32_t kTrackLevelUp = 28192;
constexpr int32_t kLevelValueBase = 28369;
constexpr int32_t kLevelUpNotice = 1222;
constexpr int32_t kTrackUnlock = 28576;
constexpr int32_t kTrackUsage = 28202;
// Indexed by the counter number in TrackUsageCounters. The values are not in ascending order, so
// sorting them would book the times under the wrong slots.
constexpr std::array<int32_t, GameMpManager::kUsageCounters> kUsageValues = {32207, 28212, 28207, 28213, 28214, 28208,
                                                                             28215, 28216, 28217, 28209, 28210, 28211};

// Events are dropped without a word when there is no tracking manager, so callers need no check of
// their own.
void SendTracking(int32_t event, std::initializer_list<int32_t> values) {
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(event, 0, values);
    }
}

// The tracking value of a row's item number, by the range the number falls in.
int32_t UnlockItemValue(int32_t item) {
    // 102 is tested first because the last range, up to 106, would otherwise take it. For example
    // 90 gives 28297, 91 gives 28696, 101 gives 28706, 103 gives 29793 and 107 gives 32207.
    if (item == 102) {
        return 29562;
    }
    if (item < 91) {
        return item + 28207;
    }
    if (item <= 101) {
        return item + 28605;
    }
    if (item <= 106) {
        return item + 29690;
    }
    return item + 32100;
}

// Kind 8 stands outside the run: the sum would give 28306, but its value is 29797.
int32_t UnlockKindValue(int32_t kind) {
    return kind == 8 ? 29797 : kind + 28298;
}

struct SUnlockRow {
    int32_t item;
    int32_t kind;
};

} // namespace

// Starts from the player's own score multiplier and raises it when the loadout has the XP perk. A
// perk value of 25 turns a multiplier of 2.0 into 2.5. An id outside the player list gives the
// neutral 1.0.
float GameMpManager::GetXpMultiplier(int32_t playerId) const {
    if (playerId < 0 || static_cast<size_t>(playerId) >= m_players.size()) {
        return 1.0f;
    }
    // The id is used as a position in m_players, while the award methods pass playerIndex. Both
    // must agree, or a player is paid by another's multiplier.
    const MpPlayer& player = m_players[static_cast<size_t>(playerId)];
    float multiplier = player.scoreMultiplier;
    const auto* loadout =
        player.gameObject != nullptr
            ? dynamic_cast<const CMPLoadoutComponent*>(player.gameObject->GetComponent(CMPLoadoutComponent::kTypeId))
            : nullptr;
    const auto* rules =
        ComponentDataCast<CComponentMPLoadout>(GetManagerData(kLoadoutTemplate, CComponentMPLoadout::kTypeId));
    if (loadout != nullptr && loadout->HasPerk(kXpBonusPerk)) {
        // The loadout's own data goes before the manager's template. With neither at hand the perk
        // adds nothing.
        const CComponentMPLoadout* own = loadout->GetLoadoutData() != nullptr ? loadout->GetLoadoutData() : rules;
        if (own != nullptr) {
            multiplier *= 1.0f + own->values1[kXpBonusValue] / 100.0f;
        }
    }
    return multiplier;
}

namespace {
// Gives 0 when the data is not an XP gain table, so the awards then add zero points instead of
// failing.
int32_t XpGain(const IComponentData* data, size_t entry) {
    const auto* gains = ComponentDataCast<CComponentMPXPGain>(data);
    return gains != nullptr ? gains->xp[entry] : 0;
}
} // namespace

// Hands AddPoints both the multiplied points and the plain gain: a gain of 100 at a multiplier of
// 1.25 goes in as 125 and 100. The cast cuts fractions off, so 37.5 points become 37.
void GameMpManager::AwardMatchXp() {
    const int32_t gain = XpGain(GetExperienceGainData(), kMatchXpEntry);
    for (MpPlayer& player : m_players) {
        if (player.active) {
            player.AddPoints(static_cast<int32_t>(GetXpMultiplier(player.playerIndex) * static_cast<float>(gain)),
                             gain);
        }
    }
}

// Pays as AwardMatchXp does, but from the win entry and only to the active players of the given
// team.
void GameMpManager::AwardTeamWinXp(int32_t team) {
    const int32_t gain = XpGain(GetExperienceGainData(), kTeamWinXpEntry);
    for (MpPlayer& player : m_players) {
        if (player.active && player.team == team) {
            player.AddPoints(static_cast<int32_t>(GetXpMultiplier(player.playerIndex) * static_cast<float>(gain)),
                             gain);
        }
    }
}

// Meant to be called repeatedly: it compares the stored experience plus the points of the running
// match with the total of the last report, and acts only once the interval has passed.
void GameMpManager::UpdateOnlineProgress() {
    if (IsLocalConnection()) {
        return;
    }
    // Unsigned time keeps the subtraction below right even when the millisecond counter wraps
    // around.
    const auto now = static_cast<uint32_t>(GetTimeMs());
    // Zero marks a report clock that has not started. The first call sets the baseline to the
    // experience without the match points, so points made before it still count as new in the
    // first report.
    if (m_matchResult.lastReportTimeMs == 0) {
        m_matchResult.lastReportTimeMs = now;
        m_matchResult.reportedTotal = m_experience;
    }
    if (now - m_matchResult.lastReportTimeMs < kReportIntervalMs) {
        return;
    }
    const MpPlayer* own = GetMyMpPlayer();
    const int32_t points = own != nullptr ? own->GetMatchPoints() : 0;
    const int32_t total = m_experience + points;
    CPlayerStats* stats = CPlayerStats::Get();
    // Nothing new to tell: the interval starts again without an upload. Changed statistics force a
    // report even when the total stands still.
    if (total == m_matchResult.reportedTotal && (stats == nullptr || !stats->IsChanged())) {
        m_matchResult.lastReportTimeMs = now;
        return;
    }
    if (stats != nullptr) {
        stats->ClearChanged();
    }
    // The old level must be taken before reportedTotal is overwritten, or no level-up would ever
    // be seen.
    const int32_t oldLevel = GetLevelForXp(m_matchResult.reportedTotal);
    m_matchResult.reportedTotal = total;
    const int32_t newLevel = GetLevelForXp(total);
    if (newLevel > oldLevel) {
        // One report can cross several levels. Going from 4 to 7 tracks 5, 6 and 7 with their
        // unlocks, while the notice below names only 7.
        for (int32_t level = oldLevel + 1; level <= newLevel; ++level) {
            SendTracking(kTrackLevelUp, {kLevelValueBase + level});
            TrackLevelUnlock(level);
        }
        CLevel* levelObject = GetLevel();
        if (ILevelUi* ui = levelObject != nullptr ? levelObject->GetUi() : nullptr) {
            ui->AddFormattedNotice(kLevelUpNotice, newLevel);
        }
    }
    COnlineHub* hub = COnlineHub::Get();
    if (CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr) {
        CMatchWebComponent::MatchStats report;
        // The report carries the whole total, not the increase since the last one.
        report.experience = total;
        report.tournament = services->matchWeb().GetTournamentId();
        services->matchWeb().UploadMatchStats(report);
    }
    // The product is formed in 64 bits so that many points cannot overflow it. 255 points at 10
    // percent give 25, as the division drops the rest. Points are those of the whole match so far,
    // which is why the result replaces coinReward below and is not added to it.
    const int64_t reward = (stats != nullptr ? stats->GetCoinBase() : 0) +
                           static_cast<int64_t>(points) * XpGain(GetExperienceGainData(), kCoinPercentEntry) / 100;
    m_matchResult.coinReward = static_cast<int32_t>(reward);
    if (s_scoreRequestHook != nullptr) {
        s_scoreRequestHook(ProgressCoins() + m_matchResult.coinReward);
    }
    m_matchResult.lastReportTimeMs = now;
}

// Looks through all seven unlock tables for rows of this level and sends at most one event,
// whatever number of rows match.
void GameMpManager::TrackLevelUnlock(int32_t level) {
    std::optional<SUnlockRow> found;
    // The lambda is generic because the tables hold different row types; each needs requiredLevel,
    // itemCode and categoryCode. A table that is absent is skipped.
    const auto scan = [&found, level](const auto* rows) {
        if (rows == nullptr) {
            return;
        }
        for (const auto& row : *rows) {
            if (row.requiredLevel == level) {
                // A later match replaces an earlier one, so the order of the scans decides: with a
                // perk and a killchain at the same level, the killchain is tracked.
                found = SUnlockRow{row.itemCode, row.categoryCode};
            }
        }
    };
    // The cast to const picks the read-only form of GetArmoryTables.
    const MpConstArmoryTables tables = static_cast<const GameMpManager&>(*this).GetArmoryTables();
    scan(RowsOf(tables.primaryWeapons, &CComponentMPUnlockTableWeapons::weapons));
    scan(RowsOf(tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons));
    scan(RowsOf(tables.perks, &CComponentMPUnlockTablePerks::perks));
    scan(RowsOf(tables.addOns, &CComponentMPUnlockTableAddOns::addOns));
    scan(RowsOf(tables.items, &CComponentMPUnlockTableItems::items));
    scan(RowsOf(tables.killchains, &CComponentMPUnlockTableKillchains::killchains));
    scan(RowsOf(tables.killSignatures, &CComponentMPUnlockTableKillSignatures::signatures));
    // A row with a negative code is not tracked, which keeps negative numbers out of the value
    // functions.
    if (found.has_value() && found->item >= 0 && found->kind >= 0) {
        SendTracking(kTrackUnlock, {UnlockItemValue(found->item), UnlockKindValue(found->kind)});
    }
}

// Sends one event for each slot that was used. The times are left as they are, so a second call
// without ClearUsageCounters sends them again.
void GameMpManager::TrackUsageCounters() {
    for (int counter = 0; counter < kUsageCounters; ++counter) {
        const int32_t used = GetSlotUsageTime(counter);
        if (used != 0) {
            SendTracking(kTrackUsage, {kUsageValues[static_cast<size_t>(counter)], used});
        }
    }
}

void GameMpManager::ClearUsageCounters() {
    // Assigning also sets the length, so this serves both as the first set-up and as a reset.
    m_slotUsageTimes.assign(static_cast<size_t>(kUsageCounters), 0);
}
