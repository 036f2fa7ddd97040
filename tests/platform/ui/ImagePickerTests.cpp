// The picture picker (a sandbox PNG picked or a cancel; the camera only on a device that has one)
// and the popover that holds it on the iPad.
#include "platform/app/NSBundle.h"
#include "platform/device/DeviceSettings.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIPopoverController.h"
#include "tests/support/TempSandbox.h"
#include "tools/vantor/PngFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps the original picture, the second of the two images handed over, and counts cancels, so a
// test can tell a pick from a cancel and from no call.
class RecordingPickerDelegate : public platform::ui::UIImagePickerControllerDelegate {
public:
    void imagePickerDidFinishPicking(platform::ui::UIImagePickerController&,
                                     const std::shared_ptr<const platform::ui::UIImage>&,
                                     const std::shared_ptr<const platform::ui::UIImage>& original) override {
        picked = original;
    }
    void imagePickerControllerDidCancel(platform::ui::UIImagePickerController&) override { ++cancels; }
    std::shared_ptr<const platform::ui::UIImage> picked;
    int cancels = 0;
};

TEST(UIImagePickerController, PicksASandboxPictureOrCancelsAndTheCameraIsASetting) {
    tests::TempSandbox sandbox;
    // The sandbox directory is set through a static function and outlives this test's objects, so
    // it is replaced again at the end.
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    // A 6 by 4 picture needs 24 samples, one per pixel, all of value 100.
    sandbox.Write("Media/photo.png", tools::PngFileWriter(6, 4, 0, 8, std::vector<uint16_t>(24, 100)).write());
    sandbox.Write("Media/not.png", "text");
    RecordingPickerDelegate delegate;
    platform::ui::UIImagePickerController picker;
    picker.setDelegate(&delegate);
    // Two refusals: a file that exists but holds text, and a path that climbs out of the sandbox.
    // Both return false without telling the delegate, so picked is still null afterwards.
    EXPECT_FALSE(picker.pickSandboxPicture("Media/not.png"));
    EXPECT_FALSE(picker.pickSandboxPicture("../outside.png"));
    EXPECT_EQ(delegate.picked, nullptr);
    ASSERT_TRUE(picker.pickSandboxPicture("Media/photo.png"));
    ASSERT_TRUE(delegate.picked);
    EXPECT_EQ(delegate.picked->width(), 6u);
    picker.cancel();
    EXPECT_EQ(delegate.cancels, 1);

    EXPECT_TRUE(platform::ui::UIImagePickerController::isSourceTypeAvailable(
        platform::ui::UIImagePickerControllerSourceType::Camera));
    // This is a copy, so the change takes effect only when SetDeviceSettings hands it back. The
    // camera answer must follow the setting while the photo library stays available.
    auto settings = platform::device::GetDeviceSettings();
    settings.cameraAvailable = false;
    platform::device::SetDeviceSettings(settings);
    EXPECT_FALSE(platform::ui::UIImagePickerController::isSourceTypeAvailable(
        platform::ui::UIImagePickerControllerSourceType::Camera));
    EXPECT_TRUE(platform::ui::UIImagePickerController::isSourceTypeAvailable(
        platform::ui::UIImagePickerControllerSourceType::PhotoLibrary));
    // Device settings are shared by the whole process; without the reset, later tests would run on
    // a device without a camera.
    platform::device::ResetDeviceSettings();
    platform::app::NSBundle::setSandboxDirectory("");
}

// Separates the two ways a popover closes: a touch outside hides it and tells the delegate, while
// dismissPopoverAnimated hides it silently. The same popover is presented twice, so it must be
// usable again after a dismissal.
TEST(UIPopoverController, StaysUntilDismissedOrTouchedOutside) {
    struct Closed : platform::ui::UIPopoverControllerDelegate {
        void popoverControllerDidDismissPopover(platform::ui::UIPopoverController&) override { ++count; }
        int count = 0;
    } closed;
    platform::app::UIView view;
    platform::ui::UIPopoverController popover(std::make_shared<platform::ui::UIImagePickerController>());
    popover.setDelegate(&closed);
    popover.presentPopoverFromRect({}, &view, false);
    EXPECT_TRUE(popover.isPopoverVisible());
    EXPECT_EQ(popover.presentedInView(), &view);
    popover.touchOutside();
    EXPECT_FALSE(popover.isPopoverVisible());
    EXPECT_EQ(closed.count, 1);
    // The count stands at 1 from the touch outside; if it still does after this second round, the
    // dismissal was silent.
    popover.presentPopoverFromRect({}, &view, false);
    popover.dismissPopoverAnimated(true);
    EXPECT_FALSE(popover.isPopoverVisible());
    EXPECT_EQ(closed.count, 1) << "the program's own dismissal tells nothing";
}

} // namespace
