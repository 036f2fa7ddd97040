#pragma once

#include <string>

class CFont;

// The text wrapped by the font into lines no wider than width, breaking at blanks. The result is sized to the
// text (room for every byte plus a line break per word), so a long text is never cut by a fixed buffer.
std::string WrapTextToWidth(CFont& font, const std::string& text, int width);
