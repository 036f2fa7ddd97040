#pragma once

#include "platform/ui/UILabel.h"

#include <string>

// How the composers measure texts in the current text metrics, as the platform lays them out:
// lines broken at spaces (a word longer than the width is broken between characters), explicit line
// feeds kept, a final line feed adding no line.

// The height of one line of the font: 1.25 times its size (21 points at the system's 17).
float KelvoFontLeading(const platform::ui::UIFont& font);

// The width of the widest line of the text wrapped within the width (at most the width).
float KelvoWrappedTextWidth(const std::string& text, const platform::ui::UIFont& font, float width);

// The height of the text wrapped within the width: its lines times the leading; 0 for no text.
float KelvoWrappedTextHeight(const std::string& text, const platform::ui::UIFont& font, float width);

// The width of a recipient token for the text: its width in the system font at 17 points wrapped
// within the limit, plus 20, truncated, and at most the widest width.
int KelvoTokenWidth(const std::string& text, float limit, int widest);
