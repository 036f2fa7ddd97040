#pragma once

#include <string>

namespace tools {

// A TrueType face with every glyph moved right by a share of its em, its left side bearing and advance growing by
// as much: the game measures a glyph by its image and left bearing, so the move widens the gap after every glyph.
// The sample bundle's faces are made so, because the pause screen draws its texts three points tighter than the
// face sets them. The glyphs, their contours and instructions are kept; the tables of device metrics and kerning
// (which the move would falsify) are dropped, and the glyph offsets become 32-bit. Empty when the bytes are not a
// TrueType face with glyph outlines (a table, a glyph or an offset lying past the data).
std::string RespacedFace(const std::string& face, float shiftEm);

} // namespace tools
