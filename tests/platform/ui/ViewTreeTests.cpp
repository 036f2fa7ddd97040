/*
 * Builds small view trees in memory and checks them in two ways: by the text that DumpViewTree
 * makes of them, and by scripted taps, drags, typing, links and alert answers that go through the
 * same hit testing and delegates as a user's touch. Frames are relative to the parent view, so the
 * tap points are worked out by adding up origins and subtracting scroll offsets. Recorders and
 * counters captured by the actions show which view received an event. PNG decoding is tested on
 * its own, with pictures encoded in the test.
 */
#include "platform/app/UIAlertView.h"
#include "platform/app/UIButton.h"
#include "platform/app/UITextField.h"
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWebView.h"
#include "platform/ui/ViewTreeDump.h"
#include "tools/vantor/PngFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::app::CGPoint;
using platform::app::CGRect;
using platform::app::UIButton;
using platform::app::UIView;

// Encodes a picture and decodes it again, then feeds in bytes that are not a complete picture;
// those must give null, not a partly filled image.
TEST(UIImageTest, PngBytesBecomeRgbaPixelsAndOtherBytesNoImage) {
    // A 2 x 1 palette image: red, then half-transparent blue.
    tools::PngFileWriter writer(2, 1, 3, 8, {0, 1});
    // Entries are 0xRRGGBB, and transparency holds the alpha of the entry at the same index.
    writer.palette = {0xFF0000, 0x0000FF};
    writer.transparency = {255, 128};
    const std::string bytes = writer.write();
    const auto image =
        platform::ui::UIImage::imageWithData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "two.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 2u);
    EXPECT_EQ(image->height(), 1u);
    // Four bytes per pixel in RGBA order. The blue keeps its full 255 beside an alpha of 128, so
    // colours are not premultiplied.
    EXPECT_EQ(image->pixels(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(image->describe(), "two.png 2x1");

    // Half a file still begins with a valid signature, so this reaches the decoder further in than
    // plain text does; the empty string covers a length of zero.
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    for (const std::string& bad : {std::string("not a png"), cut, std::string()}) {
        EXPECT_EQ(platform::ui::UIImage::imageWithData(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), "x"),
                  nullptr);
    }
}

// Pins the dump's format: one line per view in the order the subviews were added, two spaces of
// indent per level, and attributes such as tag, hidden and alpha written where a view was given
// them. Changing the dump's wording means changing this text too.
TEST(ViewTreeTest, TheDumpShowsFramesOrderStateAndContents) {
    auto root = std::make_shared<UIView>();
    root->initWithFrame(CGRect{0, 0, 320, 480});
    root->setBackgroundColor({0.43f, 0.58f, 0.65f, 1.0f});
    auto label = std::make_shared<platform::ui::UILabel>();
    label->initWithFrame(CGRect{70, 7, 180, 30});
    label->setText("Title");
    label->setFont(platform::ui::UIFont::boldSystemFontOfSize(18));
    label->setTextColor(platform::app::UIColor::whiteColor());
    label->setTextAlignment(platform::ui::UITextAlignment::Center);
    root->addSubview(label);
    auto button = std::make_shared<UIButton>();
    button->initWithFrame(CGRect{0, 4, 72, 33});
    button->setTitle("Back");
    button->setHidden(true);
    button->setTag(7);
    button->addLayerTransition({"push", "fromRight", 0.3, "", ""});
    root->addSubview(button);
    auto image = std::make_shared<platform::ui::UIImageView>();
    // The fractional x prints as 1.50 while whole numbers print without decimals.
    image->initWithFrame(CGRect{1.5f, 2, 3, 4});
    image->setAlpha(0.5f);
    button->addSubview(image);
    auto field = std::make_shared<platform::app::UITextField>();
    // A secure field shows one asterisk per character, so the dump must not contain "pass".
    field->setSecureTextEntry(true);
    field->setText("pass");
    root->addSubview(field);

    EXPECT_EQ(platform::ui::DumpViewTree(*root),
              "UIView (0, 0, 320, 480) bg=(0.43, 0.58, 0.65, 1)\n"
              "  UILabel (70, 7, 180, 30) text=\"Title\" font=bold 18 color=(1, 1, 1, 1) align=1\n"
              "  UIButton (0, 4, 72, 33) tag=7 hidden transition=push/fromRight title=\"Back\"\n"
              "    UIImageView (1.50, 2, 3, 4) alpha=0.50 image=none\n"
              "  UITextField (0, 0, 0, 0) text=\"****\"\n");
    // The search returns the view itself, and null for a tag that no view in the tree carries.
    EXPECT_EQ(root->viewWithTag(7), button.get());
    EXPECT_EQ(root->viewWithTag(8), nullptr);
}

TEST(ScriptedActionsTest, TapsReachTheFrontButtonThroughLabelsButNotHiddenOrDisabledOnes) {
    auto root = std::make_shared<UIView>();
    root->initWithFrame(CGRect{0, 0, 320, 480});
    auto holder = std::make_shared<UIView>();
    // The holder's origin shifts its contents: the button at 10, 10 covers 110 to 160 in the
    // root's coordinates, so the tap at 115, 115 lands 5 points inside it.
    holder->initWithFrame(CGRect{100, 100, 100, 100});
    root->addSubview(holder);
    int taps = 0;
    auto button = std::make_shared<UIButton>();
    button->initWithFrame(CGRect{10, 10, 50, 50});
    button->setTag(3);
    button->setTouchUpInsideAction([&taps] { ++taps; });
    holder->addSubview(button);
    // Added after the button and therefore in front of it, covering its top 20 points. The tap has
    // to pass through the label to reach the button.
    auto caption = std::make_shared<platform::ui::UILabel>();
    caption->initWithFrame(CGRect{10, 10, 50, 20});
    holder->addSubview(caption);

    EXPECT_TRUE(platform::ui::Tap(*root, CGPoint{115, 115})); // through the caption
    EXPECT_TRUE(platform::ui::TapTag(*root, 3));
    EXPECT_EQ(taps, 2);
    // Disabled and hidden are tried separately. The button is enabled again before it is hidden,
    // so the second tap can fail for one reason only, and the count must stay at 2.
    button->setEnabled(false);
    platform::ui::TapTag(*root, 3);
    button->setEnabled(true);
    button->setHidden(true);
    platform::ui::Tap(*root, CGPoint{115, 115});
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(platform::ui::TapTag(*root, 99));

    platform::app::UITextField field;
    EXPECT_TRUE(platform::ui::Type(field, "abc"));
    EXPECT_EQ(field.text(), "abc");
    field.resignFirstResponder();
}

// Asks are recorded and, once the first page is taken, refused: nothing leaves for the network.
struct LinkRecorder : platform::ui::UIWebViewDelegate {
    std::vector<std::string> asked;
    bool allow = true;
    bool webViewShouldStartLoadWithRequest(platform::ui::UIWebView&, const platform::net::NSURLRequest& request,
                                           platform::ui::UIWebViewNavigationType type) override {
        // Each ask is kept as the navigation type's number and the address: 5 for a load the
        // program requests, 0 for a followed link.
        asked.push_back(std::to_string(static_cast<int>(type)) + " " + request.url);
        return allow;
    }
};

TEST(ScriptedActionsTest, ALinkIsFollowedOnThePageHostOfTheFrontVisibleWebView) {
    auto root = std::make_shared<UIView>();
    root->initWithFrame(CGRect{0, 0, 320, 480});
    EXPECT_FALSE(platform::ui::FollowLink(*root, "/kelvo/messages/")) << "no web view";
    LinkRecorder shown;
    LinkRecorder covered;
    auto page = std::make_shared<platform::ui::UIWebView>();
    page->setDelegate(&shown);
    // Allowed at first, so that the view takes this address as its page; the load is then stopped
    // at once, before anything needs to answer on that port.
    page->loadRequest("http://127.0.0.1:1/kelvo/home?lang=en");
    page->stopLoading();
    root->addSubview(page);
    auto hidden = std::make_shared<platform::ui::UIWebView>();
    hidden->setDelegate(&covered);
    hidden->loadRequest("http://127.0.0.1:2/other");
    hidden->stopLoading();
    // This view was added last and lies in front of the page, so the link may reach the page only
    // if hidden views are skipped.
    hidden->setHidden(true);
    root->addSubview(hidden);
    shown.allow = false;
    covered.allow = false;

    // The path replaces the page's own path and query while its host and port are kept. The result
    // is true because the link was put to a web view, even though the delegate then refuses the
    // load.
    EXPECT_TRUE(platform::ui::FollowLink(*root, "/kelvo/messages/"));
    EXPECT_FALSE(platform::ui::FollowLink(*root, "kelvo/messages/")) << "a path starts at /";
    EXPECT_EQ(shown.asked, (std::vector<std::string>{"5 http://127.0.0.1:1/kelvo/home?lang=en",
                                                     "0 http://127.0.0.1:1/kelvo/messages/"}));
    EXPECT_EQ(covered.asked.size(), 1u) << "the hidden view is passed over";
}

TEST(UIScrollViewTest, DragsStayInTheContentAndTapsFollowTheScrolledContents) {
    struct Recorder : platform::ui::UIScrollViewDelegate {
        int scrolls = 0;
        void scrollViewDidScroll(platform::ui::UIScrollView&) override { ++scrolls; }
    } recorder;
    auto root = std::make_shared<UIView>();
    root->initWithFrame(CGRect{0, 0, 320, 480});
    auto strip = std::make_shared<platform::ui::UIScrollView>();
    strip->initWithFrame(CGRect{0, 50, 320, 65});
    // The content is 96 high in a frame of 65, so the offset can range from 0 to 31.
    strip->setContentSize({320, 96});
    strip->setDelegate(&recorder);
    root->addSubview(strip);
    int taps = 0;
    auto token = std::make_shared<UIButton>();
    token->initWithFrame(CGRect{10, 66, 100, 26}); // the third row, below the frame at first
    token->setTag(5);
    token->setTouchUpInsideAction([&taps] { ++taps; });
    strip->addSubview(token);

    // This lands at y 60 inside the strip, which is 6 above the token's top at 66, so nothing is
    // tapped before scrolling.
    platform::ui::Tap(*root, CGPoint{20, 50 + 60}); // the strip, above the token
    EXPECT_EQ(taps, 0);
    // A drag of 100 is cut to the 31 available and reported to the delegate as one scroll.
    EXPECT_TRUE(platform::ui::Drag(*strip, CGPoint{0, -100})); // as far as the content goes: 96 - 65
    EXPECT_EQ(strip->contentOffset().y, 31.0f);
    EXPECT_EQ(recorder.scrolls, 1);
    // On the screen the token's top has moved to 50 + 66 - 31 = 85. A tap at 90 is 71 in the
    // content, 5 points inside the token.
    EXPECT_TRUE(platform::ui::Tap(*root, CGPoint{20, 50 + 66 - 31 + 5}));
    EXPECT_TRUE(platform::ui::TapTag(*root, 5));
    EXPECT_EQ(taps, 2);
    // The first 56 characters end just before the vertical offset, so the comparison covers the
    // frame, the content size and the start of the offset.
    EXPECT_EQ(platform::ui::DumpViewTree(*strip).substr(0, 56),
              "UIScrollView (0, 50, 320, 65) content=320x96 offset=(0, ");

    strip->setContentSize({320, 65}); // no room left: back to the top
    EXPECT_EQ(strip->contentOffset().y, 0.0f);
    strip->setScrollEnabled(false);
    // The content again has 135 points of room, so the refused drag is due to scrolling being
    // switched off and not to a lack of space.
    strip->setContentSize({320, 200});
    EXPECT_FALSE(platform::ui::Drag(*strip, CGPoint{0, -50}));
    EXPECT_EQ(strip->contentOffset().y, 0.0f);
    EXPECT_FALSE(strip->isDragging());
}

// The bar builds its label and buttons from the top item, so the items are plain data and the
// checks look at the views made from them.
TEST(UINavigationBarTest, TheTopItemShowsItsTitleAndTappableButtons) {
    auto bar = std::make_shared<platform::ui::UINavigationBar>();
    bar->initWithFrame(CGRect{0, 0, 320, 50});
    std::vector<std::string> pressed;
    auto item = std::make_shared<platform::ui::UINavigationItem>();
    item->title = "New message";
    item->leftBarButtonItem = std::make_shared<platform::ui::UIBarButtonItem>(platform::ui::UIBarButtonItem{
        "Cancel", platform::ui::UIBarButtonItemStyle::Bordered, [&pressed] { pressed.push_back("cancel"); }});
    item->rightBarButtonItem = std::make_shared<platform::ui::UIBarButtonItem>(platform::ui::UIBarButtonItem{
        "Send", platform::ui::UIBarButtonItemStyle::Done, [&pressed] { pressed.push_back("send"); }});
    bar->pushNavigationItem(item, true);

    // The buttons are 72 wide and stand 5 from the edges: the left one ends at 77 and the right
    // one starts at 320 - 72 - 5 = 243. The title fills the 166 between them, and a height of 30
    // in a bar of 50 puts the buttons at y 10.
    EXPECT_EQ(
        platform::ui::DumpViewTree(*bar),
        "UINavigationBar (0, 0, 320, 50) items=1\n"
        "  UILabel (77, 0, 166, 50) bg=(0, 0, 0, 0) text=\"New message\" font=bold 20 color=(1, 1, 1, 1) align=1\n"
        "  UIButton (5, 10, 72, 30) title=\"Cancel\"\n"
        "  UIButton (243, 10, 72, 30) title=\"Send\"\n");
    EXPECT_TRUE(platform::ui::Tap(*bar, CGPoint{300, 25}));
    EXPECT_TRUE(platform::ui::Tap(*bar, CGPoint{10, 25}));
    EXPECT_EQ(pressed, (std::vector<std::string>{"send", "cancel"}));

    // A second item replaces the buttons; popping it brings the first back; the last one stays.
    auto picker = std::make_shared<platform::ui::UINavigationItem>();
    // This item has no bar buttons, so pushing it must take the first item's buttons away.
    picker->title = "Choose mail";
    bar->pushNavigationItem(picker, false);
    EXPECT_EQ(bar->leftButton(), nullptr);
    EXPECT_EQ(bar->titleLabel()->text(), "Choose mail");
    EXPECT_EQ(bar->popNavigationItem(true), picker);
    // With one item left, the pop returns null and the item stays, so "Send" is still shown.
    EXPECT_EQ(bar->popNavigationItem(true), nullptr);
    EXPECT_EQ(bar->rightButton()->title(), "Send");
    // One label and two buttons: views made for earlier items must not pile up in the bar.
    EXPECT_EQ(bar->subviews().size(), 3u);
}

// An answer is matched by title or by a number given as text. Index 0 is the cancel button and the
// others follow, so "OK" is reported as 1.
TEST(ScriptedActionsTest, AnAlertIsAnsweredByIndexOrTitle) {
    struct Recorder : platform::app::UIAlertViewDelegate {
        std::vector<int> answers;
        void alertViewClickedButtonAtIndex(platform::app::UIAlertView&, int index) override {
            answers.push_back(index);
        }
    } recorder;
    EXPECT_FALSE(platform::ui::AnswerAlert("OK"));
    auto alert = platform::app::UIAlertView::create("", "Upload done", &recorder, "Cancel", {"OK"});
    alert->show();
    // A title the alert doesn't have answers nothing and leaves it open, so the next call can
    // still succeed.
    EXPECT_FALSE(platform::ui::AnswerAlert("Later"));
    EXPECT_TRUE(platform::ui::AnswerAlert("OK"));
    EXPECT_FALSE(alert->isVisible());
    // The same alert can be shown again after an answer has closed it.
    alert->show();
    EXPECT_TRUE(platform::ui::AnswerAlert("0"));
    EXPECT_EQ(recorder.answers, (std::vector<int>{1, 0}));
    platform::app::UIAlertView::dismissAll();
}

} // namespace
