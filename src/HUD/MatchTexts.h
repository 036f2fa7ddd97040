#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The arithmetic of the match texts: the score strip's ranking, boxes and colours, and the notices' spacing.

// Positions of the scores in strip order, highest first, by the strip's swap ranking: each position in turn
// is compared with every later one and swapped with it when the score now standing there is lower. Equal
// scores can change their order.
std::vector<size_t> RankScoreStrip(const std::vector<int32_t>& scores);

// One score box: the font kind of its text, its width, the text's x offset in it and the text's lift above
// the strip's bottom. The leader's box has the large font and a higher lift while the scores differ.
struct SScoreBox {
    int32_t fontKind = 1;
    int32_t width = 28;
    int32_t textOffsetX = 0;
    int32_t lift = 4;
};
SScoreBox ScoreBoxLayout(bool leader, bool scoresDiffer, int32_t textWidth);

// The colour word of a player id's box, half transparent: 0 blue, 1 red, 2 green, 3 olive, any other grey.
uint32_t ScoreStripColour(int32_t playerId);

// The notice lines start 1.2 times lower on a 4:3 screen.
float NoticeAspectFactor(int32_t screenWidth, int32_t screenHeight);
