#include "platform/app/UIButton.h"
#include "platform/app/UITextField.h"
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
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

TEST(UIImageTest, PngBytesBecomeRgbaPixelsAndOtherBytesNoImage) {
    // A 2 x 1 palette image: red, then half-transparent blue.
    tools::PngFileWriter writer(2, 1, 3, 8, {0, 1});
    writer.palette = {0xFF0000, 0x0000FF};
    writer.transparency = {255, 128};
    const std::string bytes = writer.write();
    const auto image =
        platform::ui::UIImage::imageWithData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "two.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 2u);
    EXPECT_EQ(image->height(), 1u);
    EXPECT_EQ(image->pixels(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(image->describe(), "two.png 2x1");

    const std::string cut = bytes.substr(0, bytes.size() / 2);
    for (const std::string& bad : {std::string("not a png"), cut, std::string()}) {
        EXPECT_EQ(platform::ui::UIImage::imageWithData(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), "x"),
                  nullptr);
    }
}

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
    button->addLayerTransition({"push", "fromRight", 0.3});
    root->addSubview(button);
    auto image = std::make_shared<platform::ui::UIImageView>();
    image->initWithFrame(CGRect{1.5f, 2, 3, 4});
    image->setAlpha(0.5f);
    button->addSubview(image);
    auto field = std::make_shared<platform::app::UITextField>();
    field->setSecureTextEntry(true);
    field->setText("pass");
    root->addSubview(field);

    EXPECT_EQ(platform::ui::DumpViewTree(*root),
              "UIView (0, 0, 320, 480) bg=(0.43, 0.58, 0.65, 1)\n"
              "  UILabel (70, 7, 180, 30) text=\"Title\" font=bold 18 color=(1, 1, 1, 1) align=1\n"
              "  UIButton (0, 4, 72, 33) tag=7 hidden transition=push/fromRight title=\"Back\"\n"
              "    UIImageView (1.50, 2, 3, 4) alpha=0.50 image=none\n"
              "  UITextField (0, 0, 0, 0) text=\"****\"\n");
    EXPECT_EQ(root->viewWithTag(7), button.get());
    EXPECT_EQ(root->viewWithTag(8), nullptr);
}

TEST(ScriptedActionsTest, TapsReachTheFrontButtonThroughLabelsButNotHiddenOrDisabledOnes) {
    auto root = std::make_shared<UIView>();
    root->initWithFrame(CGRect{0, 0, 320, 480});
    auto holder = std::make_shared<UIView>();
    holder->initWithFrame(CGRect{100, 100, 100, 100});
    root->addSubview(holder);
    int taps = 0;
    auto button = std::make_shared<UIButton>();
    button->initWithFrame(CGRect{10, 10, 50, 50});
    button->setTag(3);
    button->setTouchUpInsideAction([&taps] { ++taps; });
    holder->addSubview(button);
    auto caption = std::make_shared<platform::ui::UILabel>();
    caption->initWithFrame(CGRect{10, 10, 50, 20});
    holder->addSubview(caption);

    EXPECT_TRUE(platform::ui::Tap(*root, CGPoint{115, 115})); // through the caption
    EXPECT_TRUE(platform::ui::TapTag(*root, 3));
    EXPECT_EQ(taps, 2);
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

} // namespace
