/*
 * Asks the panel, through its gxGameState base, whether it is of type 77 and of six other types.
 */
#include "Screens/CChatBoardPanelState.h"

#include <gtest/gtest.h>

namespace {

TEST(CChatBoardPanelStateTest, AnswersOnlyItsOwnTypeId) {
    const CChatBoardPanelState panel;
    const gxGameState& state = panel;
    for (int id : {0, 2, 75, 76, 78, -77}) {
        EXPECT_FALSE(state.IsType(id)) << id;
    }
    EXPECT_TRUE(state.IsType(77));
}

} // namespace
