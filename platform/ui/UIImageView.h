#pragma once

#include "platform/app/UIView.h"
#include "platform/ui/UIImage.h"

#include <memory>
#include <string>

namespace platform::ui {

// A view that shows one image (none shows nothing). Main thread only.
class UIImageView : public app::UIView {
public:
    // Image views let touches through to the views below, as on the device.
    UIImageView() { setUserInteractionEnabled(false); }
    // A view of the image's own size at the origin.
    explicit UIImageView(std::shared_ptr<const UIImage> image);

    const std::shared_ptr<const UIImage>& image() const { return m_image; }
    void setImage(std::shared_ptr<const UIImage> image) { m_image = std::move(image); }

    const char* className() const override { return "UIImageView"; }
    std::string describeContents() const override { return m_image ? "image=" + m_image->describe() : "image=none"; }

private:
    std::shared_ptr<const UIImage> m_image;
};

} // namespace platform::ui
