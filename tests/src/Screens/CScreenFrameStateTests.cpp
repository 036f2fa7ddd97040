// The screen frame: six rectangles stretched around the screen from the first one's size, and "PopState".
#include "Screens/CScreenFrameState.h"

#include "Device/ScreenSize.h"
#include "Menu/CMenuRectangle.h"
#include "tests/src/Screens/MenuCommandsFixture.h"

#include <gtest/gtest.h>

namespace screenframetest {
namespace {

// The screen size lives in globals that outlast a test, so the fixture saves them, works at 960 x
// 640 and puts them back before the base fixture is taken down.
class CScreenFrameStateTest : public menucommandstest::MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        m_width = ScreenWidth;
        m_height = ScreenHeight;
        ScreenWidth = 960;
        ScreenHeight = 640;
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        // The widget ids run on from the first one without a gap, because the checks address the
        // rectangles by the same offsets 0 to 5.
        for (int32_t index = 0; index < 6; ++index) {
            CTemplateMenuRectangle rectangle;
            rectangle.id = CScreenFrameState::kFirstWidgetId + index;
            rectangle.parentId = kScreenId;
            writer.AddWidget(CMenuRectangle::kKind, rectangle);
        }
        LoadMenus(writer);
    }
    void TearDown() override {
        ScreenWidth = m_width;
        ScreenHeight = m_height;
        MenuCommandsTest::TearDown();
    }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
};

TEST_F(CScreenFrameStateTest, SixRectanglesFrameTheScreen) {
    // The size of this one rectangle sets the frame's thickness, so it is given before the state
    // exists. The expected edges follow from it: 960 - 40 = 920 and 640 - 30 = 610.
    Get<CMenuRectangle>(CScreenFrameState::kFirstWidgetId).SetSize(40, 30);
    auto* state = new CScreenFrameState;
    EXPECT_TRUE(state->IsType(43));
    EXPECT_FALSE(state->IsType(42));
    game->GetStateStack().PushState(state);
    // Left, top, right, bottom of each.
    const std::array<std::array<int32_t, 4>, 6> expected = {{
        {0, 0, 40, 30},
        {920, 0, 960, 30},
        {920, 610, 960, 640},
        {0, 30, 920, 640},
        {40, 0, 920, 30},
        {920, 30, 960, 610},
    }};
    for (int32_t index = 0; index < 6; ++index) {
        EXPECT_EQ(Get<CMenuRectangle>(CScreenFrameState::kFirstWidgetId + index).GetRect(), expected[index]) << index;
    }
    // The longer name is tried first, while the state is still there to ignore it.
    game->GetStateStack().GetTop()->OnCommand("PopStates");
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(game->GetStateStack().GetTop(), state) << "only the exact name pops";
    game->GetStateStack().GetTop()->OnCommand("PopState");
    game->GetStateStack().UpdateTop();
    // The pointer is compared and not followed, as the state may be gone by now.
    EXPECT_NE(game->GetStateStack().GetTop(), state);
}

} // namespace
} // namespace screenframetest
