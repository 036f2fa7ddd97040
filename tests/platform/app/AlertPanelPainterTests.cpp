// The alert that is up, painted over an upright frame: the frame dimmed, a light panel in its middle with the
// title's and the message's dark ink above the buttons' blue ink, every text inside the panel.
#include "platform/app/AlertPanelPainter.h"
#include "platform/app/UIAlertView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::app {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// A frame of one grey (RGBA, bottom row first).
std::vector<uint8_t> Frame(uint8_t grey) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4, grey);
    for (size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
    }
    return rgba;
}

// Pixel (x, y) from the top left.
const uint8_t* At(const std::vector<uint8_t>& rgba, int x, int y) {
    return &rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4];
}

bool IsPanel(const uint8_t* pixel) {
    return pixel[0] == 242 && pixel[1] == 242 && pixel[2] == 242;
}
bool IsDarkInk(const uint8_t* pixel) {
    return pixel[0] < 100 && pixel[1] < 100 && pixel[2] < 100;
}
bool IsBlueInk(const uint8_t* pixel) {
    return pixel[2] > 200 && pixel[0] < 120;
}

struct Box {
    int left = kWidth;
    int top = kHeight;
    int right = -1;
    int bottom = -1;
    int count = 0;
    void Add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        ++count;
    }
};

template <typename Test> Box Find(const std::vector<uint8_t>& rgba, Test test, int fromX = 0, int toX = kWidth) {
    Box box;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (test(At(rgba, x, y))) {
                box.Add(x, y);
            }
        }
    }
    return box;
}

TEST(AlertPanelPainterTest, TheAlertShowsItsTextsOnAPanelAboveItsButtonsOverTheDimmedFrame) {
    const struct {
        const char* name;
        AlertPanelPainter::Contents alert;
        // The buttons' blue ink in this many columns, and in this many rows.
        int buttonColumns;
        int buttonRows;
    } cases[] = {
        {"thanks", {"", "Thank you for your purchase", {"OK"}}, 1, 1},
        {"question", {"Sign in", "Your session ended. Sign in again?", {"Cancel", "Sign in"}}, 2, 1},
        {"three buttons", {"Choose", "Which one?", {"One", "Two", "Three"}}, 1, 3},
        {"no buttons", {"", "Contacting the store", {}}, 0, 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::vector<uint8_t> frame = Frame(250);
        AlertPanelPainter::Paint(entry.alert, kWidth, kHeight, 1.0f, frame);
        const uint8_t* corner = At(frame, 2, 2);
        EXPECT_EQ(corner[0], 150) << "the frame is dimmed";
        EXPECT_EQ(corner[3], 255);

        const Box panel = Find(frame, IsPanel);
        ASSERT_GT(panel.count, 0);
        EXPECT_NEAR((panel.left + panel.right) / 2, kWidth / 2, 2) << "centred";
        EXPECT_NEAR((panel.top + panel.bottom) / 2, kHeight / 2, 2);
        EXPECT_EQ(panel.right - panel.left + 1, 270);
        const Box text = Find(frame, IsDarkInk);
        ASSERT_GT(text.count, 20) << "the texts' ink";
        EXPECT_GT(text.left, panel.left);
        EXPECT_LT(text.right, panel.right);
        EXPECT_GT(text.top, panel.top);
        const Box buttons = Find(frame, IsBlueInk);
        if (entry.buttonRows == 0) {
            EXPECT_EQ(buttons.count, 0);
            continue;
        }
        ASSERT_GT(buttons.count, 10);
        EXPECT_GT(buttons.top, text.bottom) << "the buttons below the texts";
        EXPECT_LT(buttons.bottom, panel.bottom);
        // Each column of buttons has its ink; rows are told apart by the gaps between their ink.
        const int columnWidth = (panel.right - panel.left + 1) / entry.buttonColumns;
        for (int column = 0; column < entry.buttonColumns; ++column) {
            const int from = panel.left + column * columnWidth;
            EXPECT_GT(Find(frame, IsBlueInk, from, from + columnWidth).count, 10) << "column " << column;
        }
        int rows = 0;
        bool inRow = false;
        for (int y = buttons.top; y <= buttons.bottom + 1; ++y) {
            bool ink = false;
            for (int x = panel.left; x < panel.right && !ink; ++x) {
                ink = IsBlueInk(At(frame, x, y));
            }
            rows += ink && !inRow ? 1 : 0;
            inRow = ink;
        }
        EXPECT_EQ(rows, entry.buttonRows);
    }
}

// A message longer than a line wraps inside the panel, which grows with it; at twice the points' pixels the panel
// is twice as wide.
TEST(AlertPanelPainterTest, ALongMessageWrapsInsideTheGrowingPanelAndTheScaleSizesIt) {
    const AlertPanelPainter::Contents shortAlert{"Store", "Done", {"OK"}};
    const AlertPanelPainter::Contents longAlert{
        "Store",
        "The purchase could not be completed because the store did not answer in time, try again later",
        {"OK"}};
    std::vector<uint8_t> shortFrame = Frame(250);
    std::vector<uint8_t> longFrame = Frame(250);
    AlertPanelPainter::Paint(shortAlert, kWidth, kHeight, 1.0f, shortFrame);
    AlertPanelPainter::Paint(longAlert, kWidth, kHeight, 1.0f, longFrame);
    const Box shortPanel = Find(shortFrame, IsPanel);
    const Box longPanel = Find(longFrame, IsPanel);
    EXPECT_GT(longPanel.bottom - longPanel.top, shortPanel.bottom - shortPanel.top + 30) << "several lines";
    const Box text = Find(longFrame, IsDarkInk);
    EXPECT_GT(text.left, longPanel.left);
    EXPECT_LT(text.right, longPanel.right);

    std::vector<uint8_t> scaled = Frame(250);
    AlertPanelPainter::Paint(shortAlert, kWidth, kHeight, 1.5f, scaled);
    EXPECT_EQ(Find(scaled, IsPanel).right - Find(scaled, IsPanel).left + 1, 405);
}

// UIAlertView tells the painter which alert is on top: the newest shown, until it closes.
TEST(AlertPanelPainterTest, TheNewestShownAlertIsTheOnePainted) {
    UIAlertView::dismissAll();
    EXPECT_FALSE(AlertPanelPainter::Shown().has_value());
    std::vector<uint8_t> frame = Frame(250);
    EXPECT_FALSE(AlertPanelPainter::PaintShown(kWidth, kHeight, 1.0f, frame));
    EXPECT_EQ(frame, Frame(250)) << "nothing painted without an alert";

    const auto first = UIAlertView::create("First", "one", nullptr, "OK");
    const auto second = UIAlertView::create("Second", "two", nullptr, "Cancel", {"Go"});
    first->show();
    second->show();
    ASSERT_TRUE(AlertPanelPainter::Shown().has_value());
    EXPECT_EQ(AlertPanelPainter::Shown()->title, "Second");
    EXPECT_EQ(AlertPanelPainter::Shown()->buttons, (std::vector<std::string>{"Cancel", "Go"}));
    second->clickButtonAtIndex(0);
    ASSERT_TRUE(AlertPanelPainter::Shown().has_value());
    EXPECT_EQ(AlertPanelPainter::Shown()->title, "First");
    EXPECT_TRUE(AlertPanelPainter::PaintShown(kWidth, kHeight, 1.0f, frame));
    first->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(AlertPanelPainter::Shown().has_value());
}

} // namespace
} // namespace platform::app
