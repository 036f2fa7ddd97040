/*
 * Checks while the driver starts whether the device's OpenGL ES and GLSL ES versions are high
 * enough, and records the limits shaders must respect. initialise() stores the entry points first
 * because both following steps call through them. The GLSL version comes from parsing the driver's
 * text, and it decides whether startup may go on.
 */
#include "vantor/video/CGLSLShaderHandler.h"

#include "vantor/video/CGLSLShader.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace vantor::video {

namespace {

// The text from its first decimal digit on.
const char* fromFirstDigit(const char* text) {
    // The terminator check stops a text without digits at its end, where the parse then finds no
    // number.
    while (text != nullptr && *text != '\0' && !std::isdigit(static_cast<unsigned char>(*text))) {
        ++text;
    }
    return text;
}

} // namespace

uint32_t CGLSLShaderHandler::parseGLSLVersion(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    unsigned major = 0;
    unsigned minor = 0;
    // For "OpenGL ES GLSL ES 3.20" the scan starts at the 3 and gives 3 × 100 + 20 = 320. A lone
    // "3" gives 300, as minor stays 0.
    if (std::sscanf(fromFirstDigit(text), "%u.%u", &major, &minor) < 1) {
        return 0;
    }
    return major * 100 + minor;
}

bool CGLSLShaderHandler::init() {
    GLint attributes = 0;
    m_gl->getIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    m_maxVertexAttributes = static_cast<uint32_t>(attributes);
    return true;
}

bool CGLSLShaderHandler::checkVersion(uint32_t glVersion) {
    if (glVersion < 200) {
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(m_gl->getString(GL_SHADING_LANGUAGE_VERSION));
    m_glslVersion = parseGLSLVersion(text);
    // A null version text parses to 0 and leaves here, before the text is printed.
    if (m_glslVersion < 100) {
        return false;
    }
    os::Printer::logf(ELL_INFORMATION, "    GLSL|ES version: %s", fromFirstDigit(text));
    GLint formats = 0;
    m_gl->getIntegerv(GL_NUM_SHADER_BINARY_FORMATS, &formats);
    os::Printer::logf(ELL_INFORMATION, "    GLSL|ES number of binary shader format supported: %d", formats);
    if (formats > 0) {
        // OpenGL writes as many values as it reported, so the list must have that size beforehand.
        std::vector<GLint> list(static_cast<std::size_t>(formats));
        m_gl->getIntegerv(GL_SHADER_BINARY_FORMATS, list.data());
        for (GLint format : list) {
            os::Printer::logf(ELL_INFORMATION, "     - Shader binary format: 0x%04x", static_cast<unsigned>(format));
        }
    }
    return true;
}

bool CGLSLShaderHandler::initialise(detail::SGLFunctions& functions, uint32_t glVersion) {
    m_gl = &functions;
    return init() && checkVersion(glVersion);
}

GLuint CGLSLShaderHandler::getProgram(const IShader* shader) {
    return shader != nullptr ? static_cast<const CGLSLShader*>(shader)->getProgram() : 0;
}

} // namespace vantor::video
