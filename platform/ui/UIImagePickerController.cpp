/*
 * Plays the user of a picture picker: a file below the sandbox directory is read whole, decoded as
 * a PNG and handed to the delegate, or a cancel is reported. Neither action closes the picker
 * itself.
 */
#include "platform/ui/UIImagePickerController.h"

#include "platform/app/NSBundle.h"
#include "platform/device/DeviceSettings.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::ui {

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType source) {
    return source != UIImagePickerControllerSourceType::Camera || device::GetDeviceSettings().cameraAvailable;
}

void UIImagePickerController::loadView() {
    auto root = std::make_shared<app::UIView>();
    root->initWithFrame({0.0f, 0.0f, 320.0f, 480.0f});
    setView(std::move(root));
}

bool UIImagePickerController::pickSandboxPicture(const std::string& relativePath) {
    // Looks for two dots anywhere in the text, so a plain name such as "a..b.png" is refused too.
    if (relativePath.find("..") != std::string::npos) {
        std::fprintf(stderr, "[ui] the picker takes pictures of the sandbox only\n");
        return false;
    }
    std::ifstream file(app::NSBundle::sandboxDirectory() + "/" + relativePath, std::ios::binary);
    // A file that cannot be opened yields no bytes, which imageWithData turns into null like other
    // bad data.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto image = UIImage::imageWithData(bytes.data(), bytes.size(), relativePath);
    if (!image) {
        return false;
    }
    // Without a delegate a decoded picture still counts as picked.
    if (m_delegate != nullptr) {
        m_delegate->imagePickerDidFinishPicking(*this, image, image);
    }
    return true;
}

void UIImagePickerController::cancel() {
    if (m_delegate != nullptr) {
        m_delegate->imagePickerControllerDidCancel(*this);
    }
}

} // namespace platform::ui
