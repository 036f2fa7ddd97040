#include "social/BadgeNumber.h"

#include "platform/ui/ScriptedActions.h"
#include "platform/ui/ViewTreeDump.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

using platform::app::CGPoint;
using platform::app::CGRect;
using platform::app::UIButton;

TEST(BadgeNumberTest, TheImageFollowsTheDigitsAndTheColour) {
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
    BadgeNumber badge;
    badge.initWithFrame(CGRect{0, 0, 62, 56});
    badge.setTopRightX(62);
    badge.setBRed(true);
    EXPECT_EQ(platform::ui::DumpViewTree(badge), "BadgeNumber (0, 0, 62, 56) bg=(0, 0, 0, 0) count=0\n");
    badge.drawWithCount(-3);
    EXPECT_EQ(badge.describeContents(), "count=-3 image=badge1.png right=62");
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

    EXPECT_TRUE(platform::ui::Tap(*root, CGPoint{274, 449}));
    EXPECT_EQ(gamesTaps, 1);
    // The inbox tab only hears the end of a touch that did not begin on it: no tap.
    EXPECT_EQ(inboxTaps, 0);
    EXPECT_FALSE(inbox->isHighlighted());
}

} // namespace
