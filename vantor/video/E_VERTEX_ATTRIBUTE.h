#pragma once

#include <cstdint>

namespace vantor::video {

// The vertex inputs of a shader.
enum E_VERTEX_ATTRIBUTE : uint8_t {
    EVA_POSITION = 0,
    // Texture-coordinate set k is EVA_TEXCOORD0 + k, k from 0 to 14.
    EVA_TEXCOORD0 = 1,
    EVA_TEXCOORD14 = 15,
    EVA_NORMAL = 16,
    EVA_COLOR0 = 17,
    EVA_COLOR1 = 18,
    EVA_TANGENT0 = 19,
    EVA_TANGENT3 = 22,
    EVA_BINORMAL0 = 23,
    EVA_BINORMAL3 = 26,
    EVA_SKIN_WEIGHTS = 27,
    EVA_SKIN_INDICES = 28,
    EVA_INSTANCE_ID = 29,
    EVA_COUNT = 30,
    EVA_NONE = 255,
};

// The attributes' dump names in order, ended by a null entry.
const char* const* getVertexAttributeNames();

// The attribute an attribute name in shader source stands for (case ignored, digits kept: "TEXCOORD3" is
// texture-coordinate set 3); 255 when none.
uint8_t getVertexAttributeFromName(const char* name);

} // namespace vantor::video
