// The score strip's ranking, boxes and colours and the notices' aspect factor.
#include "HUD/MatchTexts.h"

#include <utility>

std::vector<size_t> RankScoreStrip(const std::vector<int32_t>& scores) {
    std::vector<size_t> order(scores.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // The scores {5, 5, 9} show how ties move: position 0 swaps with position 2 and the order
    // becomes 2, 1, 0, so the two fives come out reversed.
    for (size_t i = 0; i < order.size(); ++i) {
        for (size_t j = i + 1; j < order.size(); ++j) {
            if (scores[order[i]] < scores[order[j]]) {
                std::swap(order[i], order[j]);
            }
        }
    }
    return order;
}

SScoreBox ScoreBoxLayout(bool leader, bool scoresDiffer, int32_t textWidth) {
    SScoreBox box;
    const bool large = leader && scoresDiffer;
    box.fontKind = large ? 0 : 1;
    box.lift = large ? 8 : 4;
    // The leader's limit is 22 even while the scores are equal. A text of width 10 is centred in
    // 24, giving offset 7 in a box of 28; one of width 30 gets a box of 34 and offset 0.
    const int32_t fits = leader ? 22 : 24;
    if (textWidth <= fits) {
        box.width = 28;
        box.textOffsetX = (24 - textWidth) / 2;
    } else {
        box.width = textWidth + 4;
        box.textOffsetX = 0;
    }
    return box;
}

uint32_t ScoreStripColour(int32_t playerId) {
    // Colour words hold red in the low byte, then green, blue and alpha.
    switch (playerId) {
    case 0:
        return 0x7FFF0000u;
    case 1:
        return 0x7F0000FFu;
    case 2:
        return 0x7F00FF00u;
    case 3:
        return 0x7F007F7Fu;
    default:
        return 0x7F7F7F7Fu;
    }
}

float NoticeAspectFactor(int32_t screenWidth, int32_t screenHeight) {
    const float aspect = screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 0.0f;
    // A narrow range stands for 4:3, which has no exact float value: 1024 x 768 gives about
    // 1.3333. A height of 0 gives aspect 0 and so factor 1.
    return aspect > 1.33f && aspect < 1.34f ? 1.2f : 1.0f;
}
