/*
 * Fills a score table with fixed numbers; the five entries of pointsPerUnit go by position, so
 * their order carries meaning.
 */
#include "tools/objects/SampleScoreTable.h"

CComponentLevelStatistics SampleScoreTable() {
    CComponentLevelStatistics table;
    table.pointsPerUnit = {100, 50, 20, 40, 30};
    table.noneBonus = 50;
    table.fewBonus = 20;
    table.manyPenalty = 10;
    table.ratioWeight = 30;
    table.unitPenalty = 5;
    table.firstTimeBonus = 25.0f;
    table.secondTimeBonus = 10.0f;
    table.otherTimeBonus = 0.0f;
    return table;
}
