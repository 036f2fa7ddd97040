/*
 * Supplies the display names of state values as tables in which the position is the value, so
 * inserting or reordering an entry changes what every later index means. The tables are static:
 * the returned pointers stay valid for the whole run and are not to be freed. A reader walks a
 * list up to its null entry, since no count is given.
 */
#include "vantor/video/fixedGLStateNames.h"

namespace vantor::video {

const char* const* getShadeModelNames() {
    static const char* const names[] = {"Flat", "Smooth", nullptr};
    return names;
}

const char* const* getFogModeNames() {
    static const char* const names[] = {"None", "Linear", "Exp", "Exp2", nullptr};
    return names;
}

const char* const* getHintNames() {
    static const char* const names[] = {"Fastest", "Nicest", "Don't Care", nullptr};
    return names;
}

const char* const* getTextureEnvModeNames() {
    static const char* const names[] = {"Modulate", "Replace", "Decal", "Blend", "Add", "Combine", nullptr};
    return names;
}

// Seven names fill indices 0 to 6, so looking up value 7 gives the null terminator, not a string.
const char* const* getCombineFunctionNames() {
    static const char* const names[] = {"Modulate",    "Replace",   "Add",      "Add Signed",
                                        "Interpolate", "Substract", "DOT3 RGB", nullptr};
    return names;
}

const char* const* getCombineSourceNames() {
    static const char* const names[] = {"Texture", "Constant", "Previous", "Primary Color", nullptr};
    return names;
}

const char* const* getCombineOperandNames() {
    static const char* const names[] = {"Source Color", "1 - Source Color", "Source Alpha", "1 - Source Alpha",
                                        nullptr};
    return names;
}

// "Sphere Map" stands at index 2, the mode for which softTexGen generates coordinates.
const char* const* getTexGenModeNames() {
    static const char* const names[] = {"None", "Simple Sphere Map", "Sphere Map", nullptr};
    return names;
}

// Indices 4, 5 and 6 are the modes softColorGen computes per vertex.
const char* const* getColorGenModeNames() {
    // The last name ends with a blank: dumps written elsewhere carry it.
    static const char* const names[] = {"None",
                                        "Skinned Mesh - ObjectSpace Directional Light",
                                        "Skinned Mesh - ObjectSpace Point Light",
                                        "ObjectSpace Directional Light",
                                        "ObjectSpace Point Light",
                                        "TangentSpace Directional Light",
                                        "TangentSpace Point Light ",
                                        nullptr};
    return names;
}

} // namespace vantor::video
