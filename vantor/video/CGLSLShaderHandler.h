#pragma once

#include "vantor/video/detail/SGLFunctions.h"

#include <cstdint>

namespace vantor::video {

class IShader;

// What the OpenGL ES 2.0 driver knows of the device's GLSL support: the GLSL ES version, how many vertex
// attributes a program may read, how many dynamic lights its shaders take and how many user clip planes they
// emulate. Filled once while the driver starts.
class CGLSLShaderHandler {
public:
    static constexpr uint32_t kDynamicLights = 8;
    static constexpr uint32_t kClipPlanes = 6;

    CGLSLShaderHandler() = default;
    explicit CGLSLShaderHandler(detail::SGLFunctions& functions) : m_gl(&functions) {}

    // Reads the number of vertex attributes the device offers; always true.
    bool init();
    // False below OpenGL ES 2.0 (version as major × 100 + minor) or GLSL ES 1.00; otherwise the GLSL ES version
    // and the binary shader formats are logged.
    bool checkVersion(uint32_t glVersion);
    // Both steps on the driver's entry points, as the driver starts.
    bool initialise(detail::SGLFunctions& functions, uint32_t glVersion);

    // The GLSL ES version as major × 100 + minor; 0 before checkVersion or when the text has no number.
    uint32_t getGLSLVersion() const { return m_glslVersion; }
    uint32_t getMaxVertexAttributes() const { return m_maxVertexAttributes; }
    uint32_t getDynamicLightCount() const { return kDynamicLights; }
    uint32_t getClipPlaneCount() const { return kClipPlanes; }

    // The version of a GL_SHADING_LANGUAGE_VERSION text: the first "major.minor" after any leading text.
    static uint32_t parseGLSLVersion(const char* text);
    // The linked program a shader of the driver runs; 0 for none.
    static GLuint getProgram(const IShader* shader);

private:
    detail::SGLFunctions* m_gl = nullptr;
    uint32_t m_glslVersion = 0;
    uint32_t m_maxVertexAttributes = 0;
};

} // namespace vantor::video
