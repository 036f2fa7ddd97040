#include "social/ChooseAvatarViewController.h"
#include "social/ChooseAvatarViewControllerIPad.h"
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include "platform/app/NSBundle.h"
#include "platform/app/UIView.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"
#include "tools/vantor/PngFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

// A picture whose every byte differs from its neighbours, so a swapped row or channel shows.
std::shared_ptr<const platform::ui::UIImage> Picture(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        pixels[at] = static_cast<uint8_t>(at * 13 + at / 7);
    }
    return std::make_shared<platform::ui::UIImage>(width, height, std::move(pixels), "picked.png");
}

// A 640 x 480 grey photo of the given level, as the photo library holds it.
std::string GreyPhoto(uint16_t level) {
    return tools::PngFileWriter(640, 480, 0, 8, std::vector<uint16_t>(640 * 480, level)).write();
}

template <class Controller> class KelvoAvatarChooserTest : public ::testing::Test {
protected:
    using Chooser = std::remove_reference_t<decltype(std::declval<Controller&>().avatarViewController())>;
    using Bridge = typename Controller::Bridge;

    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // Nobody listens there: the upload fails, after the picture was made into the photo.
        kelvo_tests::WriteKelvoBundle(sandbox, "http://127.0.0.1:1");
        // The bridge's client reads its settings once, when the first of this process's bridges of the
        // build is made (here, unless an earlier suite of the process made it): a service address lets
        // the avatar job run.
        for (const char* folder : {"KELVO_RES", "KELVO_RES_IPAD"}) {
            sandbox.Write(std::string("Vesk3.app/") + folder + "/oconf.bar",
                          "PRX:417\r\nXPlayerURL: https://127.0.0.1:1/kelvo/service.php\r\n");
        }
        gameView->initWithFrame(platform::app::CGRect{0, 0, 480, 320});
    }
    void TearDown() override {
        Controller::sharedSingleton().quitKELVO();
        KelvoBridge::avatarPngLength.store(0);
        platform::app::NSBundle::setSandboxDirectory("");
    }
    void Start() {
        if constexpr (std::is_same_v<Controller, kelvoViewControllerIPad>) {
            Controller::sharedSingleton().startKELVO(0, gameView.get(), nullptr, "", 1, false);
        } else {
            Controller::sharedSingleton().startKELVO(0, gameView.get(), nullptr, "", false);
        }
    }

    tests::TempSandbox sandbox;
    std::shared_ptr<platform::app::UIView> gameView = std::make_shared<platform::app::UIView>();
};

using Builds = ::testing::Types<kelvoViewController, kelvoViewControllerIPad>;
TYPED_TEST_SUITE(KelvoAvatarChooserTest, Builds);

TYPED_TEST(KelvoAvatarChooserTest, TheControllerKeepsOneChooserSizedForItsScreen) {
    using Chooser = typename TestFixture::Chooser;
    static_assert(
        std::is_same_v<Chooser, std::conditional_t<std::is_same_v<TypeParam, kelvoViewControllerIPad>,
                                                   ChooseAvatarViewControllerIPad, ChooseAvatarViewController>>);
    Chooser& chooser = TypeParam::sharedSingleton().avatarViewController();
    EXPECT_EQ(&chooser, &TypeParam::sharedSingleton().avatarViewController());
    constexpr bool kPad = std::is_same_v<TypeParam, kelvoViewControllerIPad>;
    const platform::app::CGRect frame = chooser.view()->frame();
    EXPECT_EQ(frame.width, kPad ? 768.0f : 320.0f);
    EXPECT_EQ(frame.height, kPad ? 1024.0f : 480.0f);
}

// The PNG bytes that replace the bridge's photo read back, with libpng, as the picture; the shared
// length is theirs. No picture leaves no bytes.
TYPED_TEST(KelvoAvatarChooserTest, APictureBecomesTheBridgesPhotoAsPngBytes) {
    using Chooser = typename TestFixture::Chooser;
    using Bridge = typename TestFixture::Bridge;
    Bridge& bridge = Bridge::Obtain();
    const auto picture = Picture(64, 64);
    Chooser::UIImageToPNGBuffer(picture.get());
    const std::vector<uint8_t> png = bridge.imageBuffer();
    EXPECT_EQ(KelvoBridge::avatarPngLength.load(), static_cast<int32_t>(png.size()));
    const auto back = platform::ui::UIImage::imageWithData(png.data(), png.size(), "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 64u);
    EXPECT_EQ(back->height(), 64u);
    EXPECT_EQ(back->pixels(), picture->pixels());

    Chooser::UIImageToPNGBuffer(nullptr);
    EXPECT_TRUE(bridge.imageBuffer().empty());
    EXPECT_EQ(KelvoBridge::avatarPngLength.load(), 0);
}

// The picture picked on the main thread is made into the photo by the service loop of a started
// feature, through the controller's chooser.
TYPED_TEST(KelvoAvatarChooserTest, TheServiceLoopMakesThePickedPictureIntoThePhoto) {
    using Bridge = typename TestFixture::Bridge;
    this->Start();
    const auto picture = Picture(64, 64);
    TypeParam::sharedSingleton().avatarViewController().setMyImage(picture);
    Bridge& bridge = Bridge::Obtain();
    ASSERT_FALSE(bridge.user().config().url.empty()) << "the bridge was made before this suite's settings";
    bridge.uploadAvatarPending.store(1);
    const std::vector<uint8_t> expected = KelvoEncodePng(*picture);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(vesk::testing::eventually([&] { return bridge.imageBuffer() == expected; }));
    EXPECT_TRUE(vesk::testing::eventually([&] { return bridge.uploadAvatarPending.load() == 0; }));
}


// Two photos picked in a row while the service loop runs: the bridge ends with one buffer, the second photo's
// PNG at avatar size, and no upload left pending (the hand-over also runs under ThreadSanitizer).
TYPED_TEST(KelvoAvatarChooserTest, TwoPhotosInARowLeaveTheSecondsPngOnTheBridge) {
    using Bridge = typename TestFixture::Bridge;
    this->sandbox.Write("Media/dark.png", GreyPhoto(40));
    this->sandbox.Write("Media/light.png", GreyPhoto(200));
    this->Start();
    TypeParam& controller = TypeParam::sharedSingleton();
    auto& chooser = controller.avatarViewController();
    Bridge& bridge = Bridge::Obtain();
    ASSERT_FALSE(bridge.user().config().url.empty()) << "the bridge was made before this suite's settings";
    for (const char* photo : {"Media/dark.png", "Media/light.png"}) {
        ASSERT_TRUE(chooser.startPhotoLibraryPiker(controller.view().get(), false)) << photo;
        ASSERT_NE(chooser.picker()->imagePickerController(), nullptr);
        ASSERT_TRUE(chooser.picker()->imagePickerController()->pickSandboxPicture(photo)) << photo;
    }
    const std::shared_ptr<const platform::ui::UIImage> second = chooser.myImage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width(), 64u);
    EXPECT_EQ(second->height(), 64u);
    const std::vector<uint8_t> expected = KelvoEncodePng(*second);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(vesk::testing::eventually(
        [&] { return bridge.uploadAvatarPending.load() == 0 && bridge.imageBuffer() == expected; }));
    const std::vector<uint8_t> buffer = bridge.imageBuffer();
    const auto back = platform::ui::UIImage::imageWithData(buffer.data(), buffer.size(), "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixels(), second->pixels()) << "the second photo's";
    EXPECT_GT(back->pixels()[0], 150) << "the light photo, not the dark one";
}

} // namespace
