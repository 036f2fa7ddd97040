#pragma once

namespace vantor::video {

// The names of the enumerated fields of the fixed-function states, in index order, each list ended by a null
// entry: what the attribute dumps write and read back.

// Shade model: "Flat", "Smooth".
const char* const* getShadeModelNames();
// Fog mode: "None", "Linear", "Exp", "Exp2".
const char* const* getFogModeNames();
// Hint: "Fastest", "Nicest", "Don't Care".
const char* const* getHintNames();
// Texture environment mode: "Modulate", "Replace", "Decal", "Blend", "Add", "Combine".
const char* const* getTextureEnvModeNames();
// Combine function of a combining unit (function 7 has no name).
const char* const* getCombineFunctionNames();
// Combine source: "Texture", "Constant", "Previous", "Primary Color".
const char* const* getCombineSourceNames();
// Combine operand: "Source Color", "1 - Source Color", "Source Alpha", "1 - Source Alpha".
const char* const* getCombineOperandNames();
// Texture-coordinate generation: "None", "Simple Sphere Map", "Sphere Map".
const char* const* getTexGenModeNames();
// Colour generation, modes 0 to 6 (mode 7, a constant colour, has no name).
const char* const* getColorGenModeNames();

} // namespace vantor::video
