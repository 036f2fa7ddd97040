#pragma once

#include "platform/ui/UIImage.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

namespace platform::ui {

class UIImagePickerController;

enum class UIImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// Hears what the user did with a picker: a picture chosen (the edited one when editing was allowed
// and used, and the original), or a cancel.
class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerDidFinishPicking(UIImagePickerController& picker,
                                             const std::shared_ptr<const UIImage>& editedImage,
                                             const std::shared_ptr<const UIImage>& originalImage) = 0;
    virtual void imagePickerControllerDidCancel(UIImagePickerController& picker) = 0;
};

// The platform's picture picker. Here the user is a script or a test: it picks a PNG file of the
// sandbox or cancels. The photo library is always there; the camera only when the device settings
// say the device has one. Main thread only; the delegate is not owned.
class UIImagePickerController : public UIViewController {
public:
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType source);

    UIImagePickerControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(UIImagePickerControllerDelegate* delegate) { m_delegate = delegate; }
    UIImagePickerControllerSourceType sourceType() const { return m_source; }
    void setSourceType(UIImagePickerControllerSourceType source) { m_source = source; }
    bool allowsImageEditing() const { return m_allowsEditing; }
    void setAllowsImageEditing(bool allows) { m_allowsEditing = allows; }

    // The user picks the PNG at the path below the sandbox (no edit: the edited picture is the
    // original). False, and nothing told, when it is not a PNG.
    bool pickSandboxPicture(const std::string& relativePath);
    // The user cancels.
    void cancel();

private:
    void loadView() override;

    UIImagePickerControllerDelegate* m_delegate = nullptr;
    UIImagePickerControllerSourceType m_source = UIImagePickerControllerSourceType::PhotoLibrary;
    bool m_allowsEditing = false;
};

} // namespace platform::ui
