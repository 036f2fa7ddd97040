#pragma once

#include "social/KelvoBuilds.h"

#include "platform/app/UIAlertView.h"
#include "platform/app/UIView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIPopoverController.h"

#include <functional>
#include <memory>

// What the avatar chooser shows and does with the picture: the platform's picker over the given view
// (in a popover on the iPad), and the chosen picture scaled to 64 x 64 and handed to the chooser
// (which keeps it for the bridge's upload). A cancel, a pick and the iPad's touch outside the popover
// all close everything they opened. Main thread only.
template <class Build>
class KelvoAvatarPicker final : private platform::ui::UIImagePickerControllerDelegate,
                                private platform::ui::UIPopoverControllerDelegate {
public:
    static constexpr int kAvatarSide = 64;
    using PictureTaker = std::function<void(std::shared_ptr<const platform::ui::UIImage> avatar)>;

    explicit KelvoAvatarPicker(PictureTaker taker) : m_taker(std::move(taker)) {}
    ~KelvoAvatarPicker() override;
    KelvoAvatarPicker(const KelvoAvatarPicker&) = delete;
    KelvoAvatarPicker& operator=(const KelvoAvatarPicker&) = delete;

    // Opens the picker over the view, the camera or the photo library; false when it did not open (no
    // view, no library, or the camera asked of a device without one, which the alert then says).
    // chooserView is the chooser's own view, taken away when the picker closes.
    bool startPhotoLibraryPiker(platform::app::UIView* view, bool doPhoto, platform::app::UIView* chooserView);

    platform::ui::UIImagePickerController* imagePickerController() const { return m_picker.get(); }
    platform::ui::UIPopoverController* popView() const { return m_popover.get(); }

private:
    void imagePickerDidFinishPicking(platform::ui::UIImagePickerController&,
                                     const std::shared_ptr<const platform::ui::UIImage>& edited,
                                     const std::shared_ptr<const platform::ui::UIImage>& original) override;
    void imagePickerControllerDidCancel(platform::ui::UIImagePickerController&) override;
    void popoverControllerDidDismissPopover(platform::ui::UIPopoverController&) override;
    // The chooser's and the picker's views go, the picker is released, the reveal plays.
    void closePicker();
    void closePopover();

    PictureTaker m_taker;
    std::shared_ptr<platform::ui::UIImagePickerController> m_picker;
    std::unique_ptr<platform::ui::UIPopoverController> m_popover;
    platform::app::UIView* m_chooserView = nullptr;
};

extern template class KelvoAvatarPicker<KelvoPhoneBuild>;
extern template class KelvoAvatarPicker<KelvoPadBuild>;
