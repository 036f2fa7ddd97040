#include "Screens/LoadingTips.h"

#include "Math/GameRandom.h"

namespace {

// The general tips every mode may show, and the share (in tenths) a mode gives its own tips.
constexpr int32_t kGeneralTipsFirst = 1416;
constexpr int32_t kGeneralTipsEnd = 1438;

int32_t TipOrGeneral(int tenths, int32_t first, int32_t end) {
    return RandomInt(10) < tenths ? RandomRange(first, end) : RandomRange(kGeneralTipsFirst, kGeneralTipsEnd);
}

} // namespace

int32_t ChooseLoadingTip(int32_t gameMode) {
    switch (gameMode) {
    case 5:
    case 6:
        return RandomRange(1438, 1441);
    case 7:
        return RandomRange(1472, 1484);
    case 0:
        return TipOrGeneral(3, 1441, 1444);
    case 1:
        return TipOrGeneral(2, 1463, 1467);
    case 2:
    case 3:
    case 4: {
        // These modes first try their own tips, then as mode 1 (a second draw).
        const int32_t first = gameMode == 2 ? 1454 : gameMode == 3 ? 1444 : 1467;
        const int32_t end = gameMode == 2 ? 1463 : gameMode == 3 ? 1454 : 1472;
        return RandomInt(10) < 4 ? RandomRange(first, end) : TipOrGeneral(2, 1463, 1467);
    }
    default:
        return 0;
    }
}

int32_t CampaignLevelTrackingValue(int32_t titleTextId) {
    static constexpr struct {
        int32_t title;
        int32_t value;
    } kLevels[] = {{303, 28341}, {304, 28342}, {305, 28339}, {306, 28340}, {307, 28343},
                   {308, 28344}, {310, 28345}, {311, 28346}, {314, 28347}, {315, 28348}};
    for (const auto& level : kLevels) {
        if (level.title == titleTextId) {
            return level.value;
        }
    }
    return 0;
}
