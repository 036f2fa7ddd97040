#pragma once

#include <cstdint>
#include <vector>

// One line of a match ranking: a player id and the key it is ranked by (a score or a tie-break counter).
struct TPlayerStat {
    int32_t playerId = -1;
    int32_t key = 0;

    bool operator==(const TPlayerStat&) const = default;
};

// Ranks highest key first; among equal keys the earlier entry stays first, so a list built in player order
// keeps the lower player first. (A plain exchange of each position with every later, greater one would
// put the first of the best keys on top but could reorder the equal keys below it.) Insertion keeps equals
// in order and is quick for the dozen players of a match.
inline void RankPlayerStats(std::vector<TPlayerStat>& stats) {
    for (size_t i = 1; i < stats.size(); ++i) {
        const TPlayerStat moving = stats[i];
        size_t at = i;
        while (at > 0 && stats[at - 1].key < moving.key) {
            stats[at] = stats[at - 1];
            --at;
        }
        stats[at] = moving;
    }
}
