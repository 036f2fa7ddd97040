#pragma once

#include <array>
#include <cstdint>

class CComponentLevelStatistics;

// The score of a won mission, worked out from the level's score table and what was counted during the play.
// Percentages and bonuses are rounded by adding 0.5 and truncating.
struct SMissionPlay {
    // The five counted rows of the sheet: kills, head-shot kills, kills by damage kind 10, special kills and
    // bullet-time kills.
    std::array<int32_t, 5> rows{};
    int32_t hitsTaken = 0;
    int32_t restarts = 0;
    int32_t shotsFired = 0;
    int32_t shotsWithoutHit = 0;
    int32_t levelTimeMs = 0;
    // The level's two par times, in minutes.
    float firstParMinutes = 0.0f;
    float secondParMinutes = 0.0f;
};

struct SMissionScore {
    int32_t baseScore = 0;
    int32_t bonusScore = 0;
    int32_t damageBonusPercent = 0;
    int32_t accuracyPercent = 0;
    int32_t accuracyBonusPercent = 0;
    float timeBonusPercent = 0.0f;

    int32_t Total() const { return baseScore + bonusScore; }
};

// What the sheet shows while its numbers count up.
struct SMissionShown {
    std::array<int32_t, 5> rows{};
    int32_t damageBonusPercent = 0;
    int32_t accuracyBonusPercent = 0;
    int32_t restarts = 0;
    // The time row has finished counting: the time bonus joins the total.
    bool timeCounted = false;
};

// No table scores 0 (logged once by the caller's choice); a play without a shot has full accuracy.
SMissionScore ScoreMission(const CComponentLevelStatistics* table, const SMissionPlay& play);

// The total the sheet shows for the counters as they stand; it ends at score.Total() once all have counted.
int32_t ShownMissionTotal(const CComponentLevelStatistics* table, const SMissionScore& score,
                          const SMissionShown& shown);

// The value of a counter that counts up to finalValue over 300 ms from startMs on the sheet's clock.
int32_t CountedValue(int32_t finalValue, int32_t elapsedMs, int32_t startMs);
