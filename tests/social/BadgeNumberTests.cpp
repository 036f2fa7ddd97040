/*
 * Checks how a tab's badge picks its image, draws its count and passes on touches. One test asks
 * for image names alone; another writes pictures of known size into a temporary bundle, draws, and
 * reads the recorded drawing commands back. The last lays a badge over a button and taps it. The
 * drawing test sets the bundle directory and the text metrics through static calls, so both must
 * be in place before the first draw and are reset at the end.
 */
#include "social/BadgeNumber.h"

#include "platform/app/NSBundle.h"
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewTreeDump.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

using platform::app::CGPoint;
using platform::app::CGRect;
using platform::app::UIButton;

TEST(BadgeNumberTest, TheImageFollowsTheDigitsAndTheColour) {
    // The counts sit on both sides of each change of image, 9 and 10 or 99 and 100, and 12345
    // stays on the third one. Zero names no image. A negative count takes the first image, even
    // INT32_MIN, whose positive value does not fit an int32_t.
    const struct {
        int32_t count;
        bool red;
        const char* image;
    } cases[] = {
        {0, true, ""},
        {9, true, "badge1.png"},
        {9, false, "badge1_blue.png"},
        {10, true, "badge2.png"},
        {99, false, "badge2_blue.png"},
        {100, true, "badge3.png"},
        {12345, false, "badge3_blue.png"},
        {-5, true, "badge1.png"},
        {INT32_MIN, false, "badge1_blue.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(BadgeNumber::ImageName(c.count, c.red), c.image);
    }
}

// The badge draws its image at its top-right corner and the count on it, measured (here with a fixed
// advance of 8.4 points a character at 14 points) and cut at its end when too wide.
TEST(BadgeNumberTest, TheCountIsDrawnOnItsImageAndCutAtItsEndWhenTooWide) {
    tests::TempSandbox sandbox;
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    sandbox.Write("Vesk3.app/KELVO_RES/badge1.png", kelvo_tests::Png(20, 18));
    sandbox.Write("Vesk3.app/KELVO_RES/badge2.png", kelvo_tests::Png(26, 18));
    sandbox.Write("Vesk3.app/KELVO_RES/badge3.png", kelvo_tests::Png(32, 18));
    sandbox.Write("Vesk3.app/KELVO_RES_IPAD/badge3_blue.png", kelvo_tests::Png(40, 20));
    platform::ui::SetTextMetrics(std::make_shared<platform::ui::FixedAdvanceTextMetrics>(0.6f));
    // 12345 needs 5 x 8.4 = 42 points on an image 32 wide. Two digits and the ellipsis take 25.2;
    // a third digit would make it 33.6.
    const struct {
        int32_t count;
        const char* image;
        float width;
        const char* text;
    } cases[] = {
        {9, "badge1.png", 20, "9"},
        {10, "badge2.png", 26, "10"},
        {99, "badge2.png", 26, "99"},
        {100, "badge3.png", 32, "100"},
        {12345, "badge3.png", 32, "12\xE2\x80\xA6"},
        {-1, "badge1.png", 20, "-1"},
    };
    BadgeNumber badge;
    badge.initWithFrame(CGRect{0, 0, 62, 56});
    badge.setTopRightX(62);
    badge.setBRed(true);
    EXPECT_EQ(platform::ui::DumpViewTree(badge), "BadgeNumber (0, 0, 62, 56) bg=(0, 0, 0, 0)\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        badge.drawWithCount(c.count);
        const auto& list = badge.displayList();
        // Two commands on every round: a new count replaces the last drawing instead of adding to
        // it. The image comes first so that the text lies over it.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].kind, platform::ui::DrawCommand::Kind::Image);
        EXPECT_EQ(list[0].imageName, c.image);
        // The right edge stays at 62 and the left one moves with the image: 62 - 20 = 42 for 9, 62
        // - 32 = 30 for 100.
        EXPECT_EQ(list[0].rect.x, 62.0f - c.width);
        EXPECT_EQ(list[0].rect.y, 0.0f);
        EXPECT_EQ(list[0].rect.width, c.width);
        EXPECT_EQ(list[1].kind, platform::ui::DrawCommand::Kind::Text);
        EXPECT_EQ(list[1].text, c.text);
        EXPECT_EQ(list[1].rect.y, 1.0f);
        EXPECT_TRUE(list[1].font.bold);
        EXPECT_EQ(list[1].font.size, 14.0f);
        EXPECT_EQ(list[1].colour, platform::app::UIColor::whiteColor());
        EXPECT_EQ(list[1].lineBreak, platform::ui::UILineBreakMode::TailTruncation);
        EXPECT_EQ(list[1].alignment, platform::ui::UITextAlignment::Center);
    }
    badge.drawWithCount(0);
    EXPECT_TRUE(badge.displayList().empty());
    // The iPad's badge takes the iPad's images.
    BadgeNumberIPad pad;
    pad.initWithFrame(CGRect{0, 0, 62, 56});
    pad.setTopRightX(62);
    // No colour was set on this badge, so blue is what it starts with.
    pad.drawWithCount(100);
    EXPECT_EQ(pad.describeContents(), "image=badge3_blue.png(22, 0, 40, 20) text=\"100\"(22, 1, 40, 20)bold14");
    platform::ui::SetTextMetrics(nullptr);
    platform::app::NSBundle::setSandboxDirectory("");
}

TEST(BadgeNumberTest, TouchingABadgeFiresItsTabAndHandsTheEndToTheInbox) {
    auto root = std::make_shared<platform::app::UIView>();
    root->initWithFrame(CGRect{0, 0, 320, 480});
    int gamesTaps = 0;
    int inboxTaps = 0;
    auto inbox = std::make_shared<UIButton>();
    inbox->initWithFrame(CGRect{91, 421, 62, 56});
    inbox->setTouchUpInsideAction([&inboxTaps] { ++inboxTaps; });
    root->addSubview(inbox);
    auto games = std::make_shared<UIButton>();
    games->initWithFrame(CGRect{243, 421, 62, 56});
    games->setTouchUpInsideAction([&gamesTaps] { ++gamesTaps; });
    root->addSubview(games);
    auto badge = std::make_shared<BadgeNumber>();
    badge->initWithFrame(CGRect{0, 0, 62, 56});
    badge->setOnButton(games);
    badge->setTouchEndTarget(inbox);
    games->addSubview(badge);

    // The point is the centre of the games tab, 243 + 31 and 421 + 28. The badge covers that whole
    // tab, so the touch lands on the badge, which has to pass it to its button.
    EXPECT_TRUE(platform::ui::Tap(*root, CGPoint{274, 449}));
    EXPECT_EQ(gamesTaps, 1);
    // The inbox tab only hears the end of a touch that did not begin on it: no tap.
    EXPECT_EQ(inboxTaps, 0);
    EXPECT_FALSE(inbox->isHighlighted());
}

} // namespace
