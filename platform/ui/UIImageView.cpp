/*
 * Builds an image view sized to its image, or with an empty frame without one.
 */
#include "platform/ui/UIImageView.h"

namespace platform::ui {

UIImageView::UIImageView(std::shared_ptr<const UIImage> image) : m_image(std::move(image)) {
    setUserInteractionEnabled(false);
    initWithFrame(m_image ? m_image->bounds() : app::CGRect{});
}

} // namespace platform::ui
