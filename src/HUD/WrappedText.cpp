/*
 * Wraps a string through the font by way of a temporary buffer.
 */
#include "HUD/WrappedText.h"

#include "HUD/CFont.h"

#include <vector>

std::string WrapTextToWidth(CFont& font, const std::string& text, int width) {
    // An empty text still gets 2 bytes, enough for the terminator.
    std::vector<char> buffer(text.size() * 2 + 2, '\0');
    font.WrapText(text.c_str(), buffer.data(), buffer.size(), width, ' ');
    return buffer.data();
}
