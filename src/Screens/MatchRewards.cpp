#include "Screens/MatchRewards.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Progress/CPlayerStats.h"

#include "bkot/TrackingManager.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstdint>

namespace {

// The experience gains' entry that gives the coins, in percent of the match points.
constexpr size_t kCoinPercentEntry = 34;
constexpr int32_t kLevelUpEvent = 28192;
// A level's value in the level-up event: this plus the level.
constexpr int32_t kLevelValueBase = 28369;

} // namespace

int32_t MatchCoinPercent(const GameMpManager& session) {
    const auto* gains = dynamic_cast<const CComponentMPXPGain*>(session.GetExperienceGainData());
    return gains != nullptr ? gains->xp[kCoinPercentEntry] : 0;
}

SMatchRewards SettleMatchRewards(GameMpManager& session, std::vector<UnlockableItem>& unlocks) {
    SMatchRewards rewards;
    const MpPlayer* me = session.FindPlayer(session.GetMyPlayerId());
    if (me == nullptr) {
        return rewards;
    }
    // The match's best player earns the winner's bonus before the match points are paid.
    if (session.BuildPlayerStats() == session.GetMyPlayerId()) {
        session.AwardTeamWinXp(me->team);
    }
    const int32_t points = me->GetMatchPoints();
    rewards.xpBefore = session.GetExperience();
    rewards.xpEarned = points;
    // The statistics' pending coin bonus is paid with the match's share and then cleared, so it pays once.
    CPlayerStats* stats = CPlayerStats::Get();
    const int64_t bonus = stats != nullptr ? stats->GetCoinBase() : 0;
    if (stats != nullptr) {
        stats->SetCoinBase(0);
    }
    rewards.coins = static_cast<int32_t>(std::clamp<int64_t>(
        bonus + static_cast<int64_t>(points) * MatchCoinPercent(session) / 100, INT32_MIN, INT32_MAX));
    // The match record the back end stores carries what the match paid.
    if (ConclaveManager* backEnd = ConclaveManager::Get(); backEnd != nullptr && backEnd->GetStorage() != nullptr) {
        backEnd->GetStorage()->SetMatchReward(rewards.coins);
    }
    rewards.levelBefore = session.GetLevelForXp(rewards.xpBefore);
    session.SetExperience(rewards.xpBefore + points);
    rewards.levelAfter = session.GetLevelForXp(session.GetExperience());
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "[mp] reward xp %d coins %d\n", rewards.xpEarned, rewards.coins);
    if (CGame* game = GetGameIfCreated(); game != nullptr && rewards.coins != 0) {
        game->ModifyCoinsCount(rewards.coins);
    }
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        for (int32_t level = rewards.levelBefore + 1; level <= rewards.levelAfter; ++level) {
            tracker->AddEvent(kLevelUpEvent, 0, {kLevelValueBase + level});
        }
    }
    // Each level gained hands out its reward: the unlock it brings is tracked.
    for (int32_t level = rewards.levelBefore + 1; level <= rewards.levelAfter; ++level) {
        session.TrackLevelUnlock(level);
    }
    session.GetNewUnlocks(rewards.levelBefore, rewards.levelAfter, unlocks);
    return rewards;
}
