/*
 * Draws a count over a tab button and passes touches on to other views. drawWithCount stores the
 * count and asks for a redraw; drawRect then picks the image and places it from the stored state.
 * The button and the touch-end target are held weakly, and a touch whose receiver is gone is
 * dropped.
 */
#include "social/BadgeNumber.h"

#include "social/KelvoResources.h"

#include <cmath>

KelvoBadge::KelvoBadge() {
    setBackgroundColor(platform::app::UIColor::clearColor());
}

// Resets the count and colour choice, but keeps the right edge, the button and the touch-end
// target.
void KelvoBadge::initWithFrame(const platform::app::CGRect& frame) {
    platform::app::UIView::initWithFrame(frame);
    setBackgroundColor(platform::app::UIColor::clearColor());
    m_count = 0;
    m_red = false;
}

void KelvoBadge::drawWithCount(int32_t count) {
    m_count = count;
    setNeedsDisplay();
}

// For example, 7 in red gives "badge1.png" and 12 in blue gives "badge2_blue.png".
std::string KelvoBadge::ImageName(int32_t count, bool red) {
    if (count == 0) {
        return {};
    }
    // A negative count takes the smallest image, its minus sign drawn as text.
    const char* size = count <= 9 ? "1" : (count <= 99 ? "2" : "3");
    return std::string("badge") + size + (red ? ".png" : "_blue.png");
}

void KelvoBadge::drawRect(const platform::app::CGRect&) {
    if (m_count == 0) {
        return;
    }
    const std::string name = ImageName(m_count, m_red);
    float width = 0.0f;
    float height = 0.0f;
    // A missing image is logged by the loader and drawn as an empty rectangle.
    if (const auto image = KelvoLoadResourceImage(resourceFolder(), name)) {
        width = std::trunc(static_cast<float>(image->width()));
        height = std::trunc(static_cast<float>(image->height()));
    }
    // The badge grows to the left from its fixed right edge: at 60 with an image 20 wide, it
    // starts at 40.
    const float left = static_cast<float>(m_topRightX) - width;
    drawImage(name, platform::app::CGRect{left, 0.0f, width, height});
    drawText(std::to_string(m_count), platform::app::CGRect{left, 1.0f, width, height},
             platform::ui::UIFont::boldSystemFontOfSize(14.0f), platform::app::UIColor::whiteColor(),
             platform::ui::UILineBreakMode::TailTruncation, platform::ui::UITextAlignment::Center);
}

// The tap is sent when the touch begins, without waiting for its end.
void KelvoBadge::touchesBegan(const platform::app::UITouchSet&, const platform::app::UIEvent*) {
    if (std::shared_ptr<platform::app::UIButton> button = onButton()) {
        button->sendTouchUpInside();
    }
}

void KelvoBadge::touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) {
    if (std::shared_ptr<platform::app::UIView> target = m_touchEndTarget.lock()) {
        target->touchesEnded(touches, event);
    }
}
