#include "Screens/MatchRewards.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPXPGain.h"

#include "bkot/TrackingManager.h"

namespace {

// The experience gains' entry that gives the coins, in percent of the match points.
constexpr size_t kCoinPercentEntry = 34;
constexpr int32_t kLevelUpEvent = 28192;
// A level's value in the level-up event: this plus the level.
constexpr int32_t kLevelValueBase = 28369;

int32_t CoinPercent(const GameMpManager& session) {
    const auto* gains = dynamic_cast<const CComponentMPXPGain*>(session.GetExperienceGainData());
    return gains != nullptr ? gains->xp[kCoinPercentEntry] : 0;
}

} // namespace

SMatchRewards SettleMatchRewards(GameMpManager& session, std::vector<UnlockableItem>& unlocks) {
    SMatchRewards rewards;
    const MpPlayer* me = session.FindPlayer(session.GetMyPlayerId());
    if (me == nullptr) {
        return rewards;
    }
    const int32_t points = me->GetMatchPoints();
    rewards.xpBefore = session.GetExperience();
    rewards.xpEarned = points;
    rewards.coins = static_cast<int32_t>(static_cast<int64_t>(points) * CoinPercent(session) / 100);
    rewards.levelBefore = session.GetLevelForXp(rewards.xpBefore);
    session.SetExperience(rewards.xpBefore + points);
    rewards.levelAfter = session.GetLevelForXp(session.GetExperience());
    if (CGame* game = GetGameIfCreated(); game != nullptr && rewards.coins != 0) {
        game->ModifyCoinsCount(rewards.coins);
    }
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        for (int32_t level = rewards.levelBefore + 1; level <= rewards.levelAfter; ++level) {
            tracker->AddEvent(kLevelUpEvent, 0, {kLevelValueBase + level});
        }
    }
    session.GetNewUnlocks(rewards.levelBefore, rewards.levelAfter, unlocks);
    return rewards;
}
