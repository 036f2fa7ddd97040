/*
 * Turns the counts of a finished play into a score, and works out the same sum from partly counted
 * numbers while the sheet animates. ScoreMission weights the rows into a base score, adds
 * percentage bonuses for damage, accuracy and time, and takes off the restart penalty.
 * ShownMissionTotal rounds the same terms one by one, so a change to a formula in one has to be
 * made in the other, or the counted total ends at a different number.
 */
#include "Screens/MissionScore.h"

#include "Objects/Records/CComponentLevelStatistics.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t kScoreCountMs = 300;
constexpr int32_t kScoreFewHits = 3;
constexpr float kScoreMinuteMs = 60000.0f;

// Truncation goes toward zero, so negative values round differently: 2.7 gives 3, but -2.7 gives
// -2. The damage term can be negative.
int32_t RoundScore(float value) {
    return static_cast<int32_t>(value + 0.5f);
}

int32_t WeightedRows(const CComponentLevelStatistics& table, const std::array<int32_t, 5>& rows) {
    int32_t sum = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        sum += table.pointsPerUnit[i] * rows[i];
    }
    return sum;
}

// Each restart costs unitPenalty percent of the base: 5 percent, a base of 2000 and 2 restarts
// make 200. There is no cap.
int32_t RestartPenalty(const CComponentLevelStatistics& table, int32_t baseScore, int32_t restarts) {
    return RoundScore(static_cast<float>(table.unitPenalty) * static_cast<float>(baseScore) *
                      static_cast<float>(restarts) / 100.0f);
}

} // namespace

SMissionScore ScoreMission(const CComponentLevelStatistics* table, const SMissionPlay& play) {
    SMissionScore score;
    if (table == nullptr) {
        return score;
    }
    const auto base = static_cast<float>(WeightedRows(*table, play.rows));
    score.baseScore = static_cast<int32_t>(base);
    // The heavy-damage case is negated, so more than three hits lower the bonus.
    score.damageBonusPercent = play.hitsTaken == 0               ? table->noneBonus
                               : play.hitsTaken <= kScoreFewHits ? table->fewBonus
                                                                 : -table->manyPenalty;
    score.bonusScore = RoundScore(static_cast<float>(score.damageBonusPercent) * base / 100.0f);

    // No shot fired counts as every shot on target.
    const int32_t fired = play.shotsFired == 0 ? std::numeric_limits<int32_t>::max() : play.shotsFired;
    const float accuracy =
        std::min(100.0f, 100.0f * (static_cast<float>(fired) - static_cast<float>(play.shotsWithoutHit)) /
                             static_cast<float>(fired));
    score.accuracyPercent = RoundScore(accuracy);
    // An accuracy of 75 with a ratioWeight of 20 gives a bonus of 15 percent.
    score.accuracyBonusPercent = RoundScore(accuracy * static_cast<float>(table->ratioWeight) / 100.0f);
    score.bonusScore += RoundScore(base * static_cast<float>(score.accuracyBonusPercent) / 100.0f);

    const auto time = static_cast<float>(play.levelTimeMs);
    // A time equal to a par still earns that par's bonus.
    score.timeBonusPercent = time <= play.firstParMinutes * kScoreMinuteMs    ? table->firstTimeBonus
                             : time <= play.secondParMinutes * kScoreMinuteMs ? table->secondTimeBonus
                                                                              : table->otherTimeBonus;
    score.bonusScore += RoundScore(score.timeBonusPercent * base / 100.0f);
    score.bonusScore -= RestartPenalty(*table, score.baseScore, play.restarts);
    return score;
}

int32_t ShownMissionTotal(const CComponentLevelStatistics* table, const SMissionScore& score,
                          const SMissionShown& shown) {
    if (table == nullptr) {
        return 0;
    }
    const auto base = static_cast<float>(score.baseScore);
    // Only the rows are weighted as shown; the percentages apply to the final base from the start.
    int32_t total = WeightedRows(*table, shown.rows);
    total += RoundScore(static_cast<float>(shown.damageBonusPercent) * base / 100.0f);
    total += RoundScore(base * static_cast<float>(shown.accuracyBonusPercent) / 100.0f);
    if (shown.timeCounted) {
        total += RoundScore(base * score.timeBonusPercent / 100.0f);
    }
    return total - RestartPenalty(*table, score.baseScore, shown.restarts);
}

int32_t CountedValue(int32_t finalValue, int32_t elapsedMs, int32_t startMs) {
    // 64 bits keep the subtraction and the product below from overflowing. The clamp holds 0
    // before the start and finalValue after 300 ms; 600 is at 300 after 150 ms.
    const int64_t counted = std::clamp<int64_t>(static_cast<int64_t>(elapsedMs) - startMs, 0, kScoreCountMs);
    return static_cast<int32_t>(static_cast<int64_t>(finalValue) * counted / kScoreCountMs);
}
