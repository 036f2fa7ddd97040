#include "platform/ui/TextMetrics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::ui::UIFont;

// DejaVu Sans, measured by FreeType: narrow letters are narrower than wide ones, bold is wider, the
// width follows the size.
TEST(TextMetricsTest, FreeTypeMeasuresDejaVuSans) {
    const auto metrics = platform::ui::MakeFreeTypeTextMetrics();
    const UIFont bold = UIFont::boldSystemFontOfSize(14.0f);
    EXPECT_EQ(metrics->widthOf("", bold), 0.0f);
    EXPECT_LT(metrics->widthOf("iiii", bold), metrics->widthOf("WWWW", bold));
    EXPECT_LT(metrics->widthOf("Home", UIFont::systemFontOfSize(14.0f)), metrics->widthOf("Home", bold));
    EXPECT_NEAR(metrics->widthOf("Home", UIFont::boldSystemFontOfSize(28.0f)), 2.0f * metrics->widthOf("Home", bold),
                0.1f);
    // DejaVu's digits share one advance, and advances add up.
    EXPECT_GT(metrics->widthOf("0", bold), 0.0f);
    EXPECT_EQ(metrics->widthOf("0", bold), metrics->widthOf("9", bold));
    EXPECT_EQ(metrics->widthOf("100", bold), 3.0f * metrics->widthOf("0", bold));
    // Two-byte letters are one character each.
    EXPECT_NEAR(metrics->widthOf("\xC3\xA9", bold), metrics->widthOf("e", bold), 0.01f);
}

TEST(TextMetricsTest, TailTruncationKeepsWhatFitsAndEndsWithAnEllipsis) {
    const platform::ui::FixedAdvanceTextMetrics metrics(0.5f); // 5 points a character at 10 points
    const UIFont font = UIFont::systemFontOfSize(10.0f);
    EXPECT_EQ(metrics.widthOf("Zo\xC3\xAB", font), 15.0f);
    const struct {
        const char* text;
        float width;
        const char* shown;
    } cases[] = {
        {"12345", 25.0f, "12345"},
        {"12345", 24.0f, "123\xE2\x80\xA6"},
        {"12345", 10.0f, "1\xE2\x80\xA6"},
        {"12345", 5.0f, "\xE2\x80\xA6"},
        {"12345", 4.0f, ""},
        {"Zo\xC3\xAB\xC3\xAB", 15.0f, "Zo\xE2\x80\xA6"},
        {"", 0.0f, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ui::TruncateTail(c.text, font, c.width, metrics), c.shown) << c.text << " in " << c.width;
    }
}

} // namespace
