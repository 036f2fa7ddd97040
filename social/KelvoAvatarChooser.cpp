/*
 * Takes a picked picture from the picker to the bridge. The picker's callback stores it through
 * takePicture, which then raises the bridge's upload flag; UIImageToPNGBuffer later encodes a
 * picture and hands over the bytes. The stored picture is shared between threads and is reached
 * only through the locking accessors.
 */
#include "social/KelvoAvatarChooser.h"

#include "bkf/DebugOutput.h"
#include "platform/app/UIView.h"

#include <png.h>

#include <utility>

std::vector<uint8_t> KelvoEncodePng(const platform::ui::UIImage& image) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 4;
    // libpng gets a bare pointer and cannot check the buffer's size, so it must match exactly: a
    // 64 x 64 picture needs 256 bytes a row and 16384 in all.
    if (image.width() == 0 || image.height() == 0 || image.pixels().size() != rowBytes * image.height()) {
        return {};
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width();
    png.height = image.height();
    png.format = PNG_FORMAT_RGBA;
    // The first call measures, the second writes into a buffer of that size.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels().data(), 0, nullptr) == 0) {
        bkf::DebugPrintf("[social] the picture %s does not encode as PNG: %s", image.name().c_str(), png.message);
        png_image_free(&png);
        return {};
    }
    std::vector<uint8_t> bytes(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels().data(), 0, nullptr) == 0) {
        bkf::DebugPrintf("[social] the picture %s does not encode as PNG: %s", image.name().c_str(), png.message);
        png_image_free(&png);
        return {};
    }
    // The second call sets size to the bytes really written, so the vector is cut to that.
    bytes.resize(size);
    return bytes;
}

template <class Build> std::shared_ptr<const platform::ui::UIImage> KelvoAvatarChooser<Build>::myImage() const {
    std::lock_guard<std::mutex> hold(m_imageLock);
    // The returned copy shares ownership, so the reader's picture stays alive even if setMyImage
    // replaces it right after the lock is released.
    return m_myImage;
}

template <class Build> void KelvoAvatarChooser<Build>::setMyImage(std::shared_ptr<const platform::ui::UIImage> image) {
    std::lock_guard<std::mutex> hold(m_imageLock);
    m_myImage = std::move(image);
}

template <class Build>
bool KelvoAvatarChooser<Build>::startPhotoLibraryPiker(platform::app::UIView* view, bool doPhoto) {
    if (!m_picker) {
        // The callback captures this, which holds because the chooser owns the picker. One picker
        // object serves later openings too.
        m_picker = std::make_unique<KelvoAvatarPicker<Build>>(
            [this](std::shared_ptr<const platform::ui::UIImage> avatar) { takePicture(std::move(avatar)); });
    }
    // The chooser's own view is passed along so that the picker can take it off the screen when it
    // closes.
    return m_picker->startPhotoLibraryPiker(view, doPhoto, this->view().get());
}

template <class Build>
void KelvoAvatarChooser<Build>::takePicture(std::shared_ptr<const platform::ui::UIImage> avatar) {
    setMyImage(std::move(avatar));
    // The picture is in place before the flag: the service loop reads it once it sees the flag.
    if (typename Build::Bridge* bridge = Build::Bridge::Instance()) {
        bridge->uploadAvatarPending.store(1, std::memory_order_release);
    }
}

template <class Build> void KelvoAvatarChooser<Build>::UIImageToPNGBuffer(const platform::ui::UIImage* image) {
    std::vector<uint8_t> png = image != nullptr ? KelvoEncodePng(*image) : std::vector<uint8_t>();
    // The length is read before the bytes are moved away, and is stored even when there is no
    // bridge to receive them.
    KelvoBridge::avatarPngLength.store(static_cast<int32_t>(png.size()), std::memory_order_release);
    typename Build::Bridge* bridge = Build::Bridge::Instance();
    if (bridge == nullptr) {
        return;
    }
    bridge->ReplaceImageBuffer(std::move(png));
}

template <class Build> void KelvoAvatarChooser<Build>::loadView() {
    auto root = std::make_shared<platform::app::UIView>();
    root->initWithFrame(Build::kIsPad ? platform::app::CGRect{0, 0, 768, 1024} : platform::app::CGRect{0, 0, 320, 480});
    root->setBackgroundColor(platform::app::UIColor::clearColor());
    setView(std::move(root));
}

template class KelvoAvatarChooser<KelvoPhoneBuild>;
template class KelvoAvatarChooser<KelvoPadBuild>;
