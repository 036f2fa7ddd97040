#include "social/BadgeNumber.h"

BadgeNumber::BadgeNumber() {
    setBackgroundColor(platform::app::UIColor::clearColor());
}

void BadgeNumber::initWithFrame(const platform::app::CGRect& frame) {
    platform::app::UIView::initWithFrame(frame);
    setBackgroundColor(platform::app::UIColor::clearColor());
    m_count = 0;
    m_red = false;
}

std::string BadgeNumber::ImageName(int32_t count, bool red) {
    if (count == 0) {
        return {};
    }
    // A negative count takes the smallest image, its minus sign drawn as text.
    const char* size = count <= 9 ? "1" : (count <= 99 ? "2" : "3");
    return std::string("badge") + size + (red ? ".png" : "_blue.png");
}

void BadgeNumber::touchesBegan(const platform::app::UITouchSet&, const platform::app::UIEvent*) {
    if (std::shared_ptr<platform::app::UIButton> button = onButton()) {
        button->sendTouchUpInside();
    }
}

void BadgeNumber::touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) {
    if (std::shared_ptr<platform::app::UIView> target = m_touchEndTarget.lock()) {
        target->touchesEnded(touches, event);
    }
}

std::string BadgeNumber::describeContents() const {
    if (m_count == 0) {
        return "count=0";
    }
    return "count=" + text() + " image=" + ImageName(m_count, m_red) + " right=" + std::to_string(m_topRightX);
}
