/*
 * Converts a colour to and from hexadecimal text in alpha, red, green, blue order.
 */
#include "vantor/io/CColorAttribute.h"

#include "vantor/io/AttributeText.h"

#include <cstdio>

namespace vantor::io {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // The terminating zero also lands here, which stops setString at the end of the text.
    return -1;
}

} // namespace

core::stringw CColorAttribute::getStringW() const {
    const video::SColor color = getColor();
    // Eight digits and the terminator.
    char text[9];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", color.getAlpha(), color.getRed(), color.getGreen(),
                  color.getBlue());
    return widenText(text);
}

void CColorAttribute::setString(const char* text) {
    // Alpha, red, green, blue: each one or two hexadecimal digits, read until a character is not one.
    uint32_t channels[4] = {0, 0, 0, 0};
    const char* p = text != nullptr ? text : "";
    for (uint32_t& channel : channels) {
        const int high = hexDigit(*p);
        if (high < 0) {
            break;
        }
        ++p;
        const int low = hexDigit(*p);
        if (low < 0) {
            // A lone digit is the value itself, not a high half: "ff8" gives alpha 255, red 8, and
            // green and blue stay 0.
            channel = static_cast<uint32_t>(high);
            break;
        }
        ++p;
        channel = static_cast<uint32_t>(high * 16 + low);
    }
    // Alpha comes first in the text but is passed last.
    setColor(video::SColor(channels[1], channels[2], channels[3], channels[0]));
}

} // namespace vantor::io
