#pragma once

// The texts of a state-tree file's attributes: numbers, 2D and 3D vectors ("x, y" and "x, y, z") and index lists
// ("1; 2 , 3"). Each reader answers false for a text it cannot read whole, so that the reader skips the element
// instead of taking a made-up value.
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace StateTreeText {

// A whole number, blanks around it allowed.
bool ParseInt(std::string_view text, int32_t& out);
// A finite real number, blanks around it allowed.
bool ParseFloat(std::string_view text, float& out);
// x and y separated by a comma; blanks anywhere in a piece are ignored, pieces past the second are not read.
bool ParseVector2(std::string_view text, vantor::core::vector2df& out);
// x, y and z separated by commas.
bool ParseVector3(std::string_view text, vantor::core::vector3df& out);
// The first count pieces of a list separated by blanks, commas and semicolons, each a real number truncated to
// an integer; missing pieces give 0.
bool ParseIndices(std::string_view text, int32_t* out, size_t count);

} // namespace StateTreeText
