#pragma once

#include "vantor/video/detail/SGLFunctions.h"

#include <cstdint>

namespace vantor::video {

class IShader;

// What the OpenGL ES 2.0 driver knows of the shading language it runs: the GLSL ES version, how many vertex
// attributes a program may read, how many dynamic lights its shaders take and how many user clip planes they
// emulate. Read once while the driver starts.
struct CGLSLShaderHandler {
    static constexpr uint32_t kDynamicLights = 8;
    static constexpr uint32_t kClipPlanes = 6;

    // GLSL ES version as major x 100 + minor.
    uint32_t glslVersion = 0;
    // GL_MAX_VERTEX_ATTRIBS.
    uint32_t vertexAttributeLimit = 0;
    uint32_t dynamicLightCount = kDynamicLights;
    uint32_t clipPlaneCount = kClipPlanes;

    // Reads the attribute limit and the language version; false below OpenGL ES 2.0 or GLSL ES 1.0.
    bool initialise(detail::SGLFunctions& functions, uint32_t glVersion);
    // The linked program a shader of the driver runs; 0 for none.
    static GLuint getProgram(const IShader* shader);
};

} // namespace vantor::video
