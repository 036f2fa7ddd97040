#pragma once

#include "social/KelvoAvatarPicker.h"
#include "social/KelvoBuilds.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The social feature's avatar chooser: it keeps the picture the user picked (myImage) and turns a
// picture into the PNG bytes the bridge uploads. The main controller of the build owns one, made on
// first use (avatarViewController).
//
// Threads: the picker sets myImage on the main thread (then raises the bridge's upload flag); the bridge's service loop
// reads it and calls UIImageToPNGBuffer on its own thread, so myImage is kept under a lock.
template <class Build> class KelvoAvatarChooser final : public platform::ui::UIViewController {
public:
    // The last picked picture; null until one is picked.
    std::shared_ptr<const platform::ui::UIImage> myImage() const;
    void setMyImage(std::shared_ptr<const platform::ui::UIImage> image);
    // True: the camera; false: the photo library.
    bool makePhoto() const { return m_makePhoto; }
    void setMakePhoto(bool camera) { m_makePhoto = camera; }

    // Opens the platform's picker over the view (the camera or the photo library, makePhoto): a picked
    // picture, 64 x 64, becomes myImage and raises the build's bridge's uploadAvatarPending, whose service
    // loop then uploads it. False when the picker did not open.
    bool startPhotoLibraryPiker(platform::app::UIView* view, bool doPhoto);
    // The picker, once opened; null before.
    KelvoAvatarPicker<Build>* picker() const { return m_picker.get(); }

    // The picture's PNG bytes become the bridge's imageBuffer (through the build's Instance) and their
    // length the bridges' shared avatarPngLength. No picture, or one that does not encode, gives no
    // bytes (length 0).
    static void UIImageToPNGBuffer(const platform::ui::UIImage* image);

private:
    // The root view: clear, the size of the build's screen.
    void loadView() override;

    void takePicture(std::shared_ptr<const platform::ui::UIImage> avatar);

    std::unique_ptr<KelvoAvatarPicker<Build>> m_picker;
    mutable std::mutex m_imageLock;
    std::shared_ptr<const platform::ui::UIImage> m_myImage;
    bool m_makePhoto = false;
};

// The picture's RGBA rows as PNG bytes; empty when libpng refuses them.
std::vector<uint8_t> KelvoEncodePng(const platform::ui::UIImage& image);

extern template class KelvoAvatarChooser<KelvoPhoneBuild>;
extern template class KelvoAvatarChooser<KelvoPadBuild>;
