// The avatar picture stretched upright to a size (squeezed, never cropped), and the picker the
// chooser shows for it.
#include "social/KelvoAvatarPicker.h"
#include "social/KelvoImageResize.h"

#include "platform/device/DeviceSettings.h"
#include "tests/social/KelvoComposerFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using Rgba = std::array<uint8_t, 4>;
// Four opaque colours no two of which are equal, so a swapped quadrant or a mixed-up channel gives
// a value that matches none of the expected ones.
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// A picture in four quadrants: red top left, green top right, blue bottom left, white bottom right.
std::shared_ptr<const platform::ui::UIImage> Quadrants(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The halves are whole-number divisions: 640 x 480 changes colour at column 320 and
            // row 240.
            const Rgba& colour = y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        }
    }
    // The byte vector is moved into the image, so its length has to be width * height * 4 by then,
    // one push of four bytes for each pixel.
    return std::make_shared<const platform::ui::UIImage>(width, height, std::move(pixels), "quadrants");
}

// Rows lie one after another with four bytes to a pixel: in a 64-wide image (31, 31) starts at
// byte (31 * 64 + 31) * 4 = 8060. There is no range check, so the caller keeps x and y inside the
// image.
Rgba PixelAt(const platform::ui::UIImage& image, uint32_t x, uint32_t y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
    return {image.pixels()[at], image.pixels()[at + 1], image.pixels()[at + 2], image.pixels()[at + 3]};
}

TEST(KelvoResizeImage, APhotoIsSqueezedUprightToTheSize) {
    const auto photo = Quadrants(640, 480);
    const auto avatar = KelvoResizeImage(photo.get(), 64, 64);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->width(), 64u);
    EXPECT_EQ(avatar->height(), 64u);
    // Squeezed, not cropped: each quadrant fills a quarter, the red one top left.
    EXPECT_EQ(PixelAt(*avatar, 0, 0), kRed);
    // Column 31 is the last of the left half and stands for source columns 310 to 319, ten to each
    // output pixel. Column 32 starts at 320, the first green one, so the edge has to fall exactly
    // between the two.
    EXPECT_EQ(PixelAt(*avatar, 31, 31), kRed);
    EXPECT_EQ(PixelAt(*avatar, 32, 0), kGreen);
    EXPECT_EQ(PixelAt(*avatar, 63, 31), kGreen);
    EXPECT_EQ(PixelAt(*avatar, 0, 63), kBlue);
    EXPECT_EQ(PixelAt(*avatar, 63, 63), kWhite);
    // 64 to 40 is a ratio of 1.6, not a whole number. Pixels 5 and 34 lie well away from the
    // middle edge at 20, so they must still be pure colours.
    const auto small = KelvoResizeImage(Quadrants(64, 64).get(), 40, 40);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 40u);
    EXPECT_EQ(PixelAt(*small, 5, 5), kRed);
    EXPECT_EQ(PixelAt(*small, 34, 34), kWhite);
    // A missing picture and a zero width both give null rather than an empty image.
    EXPECT_EQ(KelvoResizeImage(nullptr, 64, 64), nullptr);
    EXPECT_EQ(KelvoResizeImage(photo.get(), 0, 64), nullptr);
}

} // namespace

// The chooser's picker over a view of each build: a picked photo handed over as 64 x 64, a cancel that
// leaves nothing open, and the no-camera alert in the current language.
namespace {

// Runs once for each controller in KelvoBuilds; kPad selects the matching picker, so both builds
// go through the same tests. Inherited members need "this->" because the base depends on the
// template parameter.
template <class Controller> class KelvoAvatarPickerTest : public kelvo_tests::KelvoComposerTest<Controller> {
protected:
    using Picker = KelvoAvatarPicker<std::conditional_t<kelvo_tests::KelvoComposerTest<Controller>::kPad,
                                                        KelvoPadBuild, KelvoPhoneBuild>>;
    void SetUp() override {
        // The base goes first, since the lines below write into its sandbox.
        kelvo_tests::KelvoComposerTest<Controller>::SetUp();
        this->sandbox.Write("Media/photo.png", kelvo_tests::Png(640, 480));
        parent->initWithFrame({0, 0, 320, 480});
        // The chooser starts inside the parent, so a null superview later proves that the picker
        // took it away.
        parent->addSubview(chooser);
    }
    void TearDown() override {
        // The device settings are shared by the process. Without the reset, the camera switched
        // off in one test would stay off for the next.
        platform::device::ResetDeviceSettings();
        kelvo_tests::KelvoComposerTest<Controller>::TearDown();
    }
    std::shared_ptr<platform::app::UIView> parent = std::make_shared<platform::app::UIView>();
    std::shared_ptr<platform::app::UIView> chooser = std::make_shared<platform::app::UIView>();
    std::vector<std::shared_ptr<const platform::ui::UIImage>> handed;
    // The callback writes to handed through this. Declared last, the picker is destroyed first,
    // while handed and the views still exist.
    Picker picker{[this](std::shared_ptr<const platform::ui::UIImage> avatar) { handed.push_back(std::move(avatar)); }};
};

TYPED_TEST_SUITE(KelvoAvatarPickerTest, kelvo_tests::KelvoBuilds);

TYPED_TEST(KelvoAvatarPickerTest, APickedPhotoIsHandedOverAtAvatarSizeAndEverythingCloses) {
    ASSERT_TRUE(this->picker.startPhotoLibraryPiker(this->parent.get(), false, this->chooser.get()));
    ASSERT_NE(this->picker.imagePickerController(), nullptr);
    EXPECT_EQ(this->parent->layerTransitions().back().key, "avatar");
    // The pad shows the picker in a popover, the phone puts its view straight into the parent.
    if constexpr (TestFixture::kPad) {
        ASSERT_NE(this->picker.popView(), nullptr);
        EXPECT_TRUE(this->picker.popView()->isPopoverVisible());
    } else {
        EXPECT_EQ(this->picker.imagePickerController()->view()->superview(), this->parent.get());
    }
    // The file is the 640 x 480 picture written in SetUp, so the 64 x 64 result below shows that
    // the resize took place on the way to the callback.
    ASSERT_TRUE(this->picker.imagePickerController()->pickSandboxPicture("Media/photo.png"));
    ASSERT_EQ(this->handed.size(), 1u);
    EXPECT_EQ(this->handed[0]->width(), 64u);
    EXPECT_EQ(this->handed[0]->height(), 64u);
    EXPECT_EQ(this->picker.imagePickerController(), nullptr);
    EXPECT_EQ(this->picker.popView(), nullptr);
    EXPECT_EQ(this->chooser->superview(), nullptr);
    EXPECT_EQ(this->parent->layerTransitions().back().type, "reveal");
}

TYPED_TEST(KelvoAvatarPickerTest, ACancelLeavesNoPickerAndNoEmptyPopover) {
    // The second argument true selects the camera, as the source type on the next line confirms.
    ASSERT_TRUE(this->picker.startPhotoLibraryPiker(this->parent.get(), true, this->chooser.get()));
    EXPECT_EQ(this->picker.imagePickerController()->sourceType(), platform::ui::UIImagePickerControllerSourceType::Camera);
    this->picker.imagePickerController()->cancel();
    EXPECT_EQ(this->picker.imagePickerController(), nullptr);
    EXPECT_EQ(this->picker.popView(), nullptr);
    EXPECT_TRUE(this->handed.empty());
    // Without a parent view there is nowhere to show a picker, and the start is refused.
    EXPECT_FALSE(this->picker.startPhotoLibraryPiker(nullptr, false, this->chooser.get()));
}

TYPED_TEST(KelvoAvatarPickerTest, NoCameraShowsTheAlertInTheCurrentLanguage) {
    auto settings = platform::device::GetDeviceSettings();
    settings.cameraAvailable = false;
    platform::device::SetDeviceSettings(settings);
    // The pad's start call takes one argument more, so each branch compiles for its own build
    // alone.
    if constexpr (TestFixture::kPad) {
        this->social().startKELVO(4, this->gameView.get(), nullptr, "", 1, false);
    } else {
        this->social().startKELVO(4, this->gameView.get(), nullptr, "", false);
    }
    // The refusal returns false and shows one alert; no picker or popover may be left behind it.
    EXPECT_FALSE(this->picker.startPhotoLibraryPiker(this->parent.get(), true, this->chooser.get()));
    const auto alerts = platform::app::UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "Acep.");
    EXPECT_EQ(this->picker.imagePickerController(), nullptr);
    EXPECT_EQ(this->picker.popView(), nullptr);
}

} // namespace
