/*
 * Runs the system image picker and passes a resized picture to the callback it was given. On the
 * iPhone the picker's view is added straight to the caller's view; on the iPad a popover holds it.
 * Picking, cancelling and dismissing the popover all go through closePicker, which must run while
 * m_popover still exists because it may ask it for the parent view. The picker is dropped on
 * closing and made anew at the next start.
 */
#include "social/KelvoAvatarPicker.h"

#include "social/KelvoImageResize.h"
#include "social/KelvoMainController.h"
#include "social/KelvoTexts.h"

#include "bkf/DebugOutput.h"

namespace {

constexpr int kAvatarTextNoCamera = 10;
constexpr double kAvatarTransitionSeconds = 0.3;

} // namespace

template <class Build> KelvoAvatarPicker<Build>::~KelvoAvatarPicker() {
    // Both were given this object as delegate; clearing it keeps a later callback from reaching a
    // destroyed object.
    if (m_picker) {
        m_picker->setDelegate(nullptr);
    }
    if (m_popover) {
        m_popover->setDelegate(nullptr);
    }
}

template <class Build>
bool KelvoAvatarPicker<Build>::startPhotoLibraryPiker(platform::app::UIView* view, bool doPhoto,
                                                      platform::app::UIView* chooserView) {
    using Source = platform::ui::UIImagePickerControllerSourceType;
    bkf::DebugPrintf("startPhotoLibraryPiker");
    // The photo library has to be available even when the camera is wanted, as this test comes
    // first.
    if (view == nullptr || !platform::ui::UIImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary)) {
        return false;
    }
    if (doPhoto && !platform::ui::UIImagePickerController::isSourceTypeAvailable(Source::Camera)) {
        const int language = KelvoMainController<Build>::currentLanguage();
        platform::app::UIAlertView::create("", KelvoText(kAvatarTextNoCamera, language), nullptr,
                                           KelvoText(kKelvoTextOk, language))
            ->show();
        return false;
    }
    // Kept as a plain pointer for closePicker, so the view must outlive the open picker.
    m_chooserView = chooserView;
    // A second start while a picker is still open reuses it and only sets its source again.
    if (!m_picker) {
        m_picker = std::make_shared<platform::ui::UIImagePickerController>();
        m_picker->setDelegate(this);
    }
    if constexpr (Build::kIsPad) {
        m_popover = std::make_unique<platform::ui::UIPopoverController>(m_picker);
        m_popover->presentPopoverFromRect({0.0f, 0.0f, 0.0f, 0.0f}, view, false);
        m_popover->setDelegate(this);
    }
    m_picker->setSourceType(doPhoto ? Source::Camera : Source::PhotoLibrary);
    m_picker->setAllowsImageEditing(true);
    if constexpr (!Build::kIsPad) {
        view->addSubview(m_picker->view());
    }
    view->addLayerTransition({"moveIn", "fromTop", kAvatarTransitionSeconds, "easeInEaseOut", "avatar"});
    return true;
}

template <class Build> void KelvoAvatarPicker<Build>::closePicker() {
    if (m_chooserView != nullptr) {
        m_chooserView->removeFromSuperview();
    }
    if (!m_picker) {
        return;
    }
    // The member is null from here on, so a repeated call stops at the test above. The local
    // reference keeps the picker alive to the end of the function, even though the call may come
    // from it.
    const std::shared_ptr<platform::ui::UIImagePickerController> picker = std::move(m_picker);
    // The parent is read before the view is removed, since removal clears it.
    platform::app::UIView* parent = picker->isViewLoaded() ? picker->view()->superview() : nullptr;
    if (picker->isViewLoaded()) {
        picker->view()->removeFromSuperview();
    }
    picker->setDelegate(nullptr);
    if (parent == nullptr && m_popover) {
        parent = m_popover->presentedInView();
    }
    if (parent != nullptr) {
        parent->addLayerTransition({"reveal", "fromBottom", kAvatarTransitionSeconds, "easeOut", ""});
    }
}

template <class Build> void KelvoAvatarPicker<Build>::closePopover() {
    if (m_popover) {
        // Cleared before dismissing, so the dismissal cannot call
        // popoverControllerDidDismissPopover, which would reset m_popover in the middle of this
        // call.
        m_popover->setDelegate(nullptr);
        m_popover->dismissPopoverAnimated(true);
        m_popover.reset();
    }
}

template <class Build>
void KelvoAvatarPicker<Build>::imagePickerDidFinishPicking(platform::ui::UIImagePickerController&,
                                                           const std::shared_ptr<const platform::ui::UIImage>& edited,
                                                           const std::shared_ptr<const platform::ui::UIImage>& original) {
    // The iPhone takes the edited picture, the iPad the original one.
    const std::shared_ptr<const platform::ui::UIImage> picture = Build::kIsPad ? original : edited;
    // The local picture holds its own reference and survives the closing of the picker it came
    // from.
    closePicker();
    closePopover();
    // If resizing gives nothing, the callback is not called and the earlier avatar stays.
    if (auto avatar = KelvoResizeImage(picture.get(), kAvatarSide, kAvatarSide); avatar && m_taker) {
        m_taker(std::move(avatar));
    }
}

template <class Build> void KelvoAvatarPicker<Build>::imagePickerControllerDidCancel(platform::ui::UIImagePickerController&) {
    closePicker();
    // The popover goes too: it would stay open and empty.
    closePopover();
}

template <class Build> void KelvoAvatarPicker<Build>::popoverControllerDidDismissPopover(platform::ui::UIPopoverController&) {
    // The popover is already gone from the screen, so it is only released here, after closePicker
    // has had the chance to ask it for its parent view.
    closePicker();
    m_popover.reset();
}

template class KelvoAvatarPicker<KelvoPhoneBuild>;
template class KelvoAvatarPicker<KelvoPadBuild>;
