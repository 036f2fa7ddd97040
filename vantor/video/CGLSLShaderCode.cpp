/*
 * Owns one OpenGL shader object and takes it from source text to a compiled stage. The source
 * arrives either as chunks in the constructor or as attributes, and in both cases it is only
 * handed to OpenGL; compile() is a separate step that sets the flag other code checks before
 * linking. No copy of the source is kept here, so serializing reads it back from OpenGL. The entry
 * points are looked up through the driver on each use, and without a matching driver the methods
 * do nothing.
 */
#include "vantor/video/CGLSLShaderCode.h"

#include "vantor/ILogSink.h"
#include "vantor/io/IAttributes.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CCommonGLDriverBase.h"
#include "vantor/video/E_SHADER_PROFILE.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vantor::video {

namespace {

GLenum stageOf(uint32_t profile) {
    return CGLSLShaderCode::isVertexProfile(profile) ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
}

} // namespace

CGLSLShaderCode::CGLSLShaderCode(const char* name, const char* const* chunks, uint32_t chunkCount, uint32_t profile,
                                 IVideoDriver* driver, bool hasDiscard, bool compileNow)
    : IShaderCode(name), m_driver(driver), m_profile(profile), m_hasDiscard(hasDiscard) {
    detail::SGLFunctions* gl = functions();
    // Without OpenGL entry points the shader name stays 0, which makes compile() return false
    // later.
    if (gl == nullptr) {
        return;
    }
    m_glName = gl->createShader(stageOf(profile));
    // Null chunks are left out because glShaderSource reads each pointer it is given. The null
    // length array tells it that the strings end at their terminators.
    std::vector<const char*> present;
    for (uint32_t i = 0; i < chunkCount; ++i) {
        if (chunks[i] != nullptr) {
            present.push_back(chunks[i]);
        }
    }
    gl->shaderSource(m_glName, static_cast<GLsizei>(present.size()), present.data(), nullptr);
    if (compileNow) {
        compile();
    }
}

CGLSLShaderCode::CGLSLShaderCode(IVideoDriver* driver) : IShaderCode(""), m_driver(driver) {}

CGLSLShaderCode::~CGLSLShaderCode() {
    if (m_glName != 0) {
        if (detail::SGLFunctions* gl = functions()) {
            gl->deleteShader(m_glName);
        }
    }
}

detail::SGLFunctions* CGLSLShaderCode::functions() const {
    auto* driver = dynamic_cast<CCommonGLDriverBase*>(m_driver);
    return driver != nullptr ? &driver->glFunctions() : nullptr;
}

bool CGLSLShaderCode::compile(core::stringc* log) {
    detail::SGLFunctions* gl = functions();
    // A code that is already compiled also returns false here, so a caller that wants the state
    // has to ask isCompiled().
    if (m_compiled || gl == nullptr || m_glName == 0) {
        return false;
    }
    gl->compileShader(m_glName);
    GLint status = GL_FALSE;
    GLint length = 0;
    gl->getShaderiv(m_glName, GL_COMPILE_STATUS, &status);
    gl->getShaderiv(m_glName, GL_INFO_LOG_LENGTH, &length);
    std::string text;
    // The reported length counts the terminator, so a length of 1 is an empty log. A failure still
    // gets a buffer of at least one character, which leaves an empty text to log.
    if (length > 1 || status != GL_TRUE) {
        text.assign(static_cast<std::size_t>(std::max(length, 1)), '\0');
        if (length > 0) {
            gl->getShaderInfoLog(m_glName, length, nullptr, text.data());
        }
        text.resize(std::strlen(text.c_str()));
    }
    if (status == GL_TRUE) {
        // A successful compile reports its log only when it contains "WARNING" in capitals;
        // otherwise the caller's log string keeps its old content.
        if (text.find("WARNING") != std::string::npos) {
            GLint type = 0;
            gl->getShaderiv(m_glName, GL_SHADER_TYPE, &type);
            os::Printer::logf(ELL_WARNING, "compiling GLSL %s shader \"%s\": warnings:\n%s",
                              type == GL_VERTEX_SHADER ? "vertex" : "fargment", getName().c_str(), text.c_str());
            if (log != nullptr) {
                *log = text.c_str();
            }
        }
        m_compiled = true;
        return true;
    }
    os::Printer::logf(ELL_ERROR, "compiling GLSL %s shader \"%s\": failed:\n%s",
                      isVertexProfile(m_profile) ? "vertex" : "fragment", getName().c_str(), text.c_str());
    if (log != nullptr) {
        *log = text.c_str();
    }
    return false;
}

void CGLSLShaderCode::serializeAttributes(io::IAttributes* out) const {
    detail::SGLFunctions* gl = functions();
    if (out == nullptr) {
        return;
    }
    // The setting is saved here and put back at the end, so a new early return must not be placed
    // between the two.
    const bool fallback = core::getProcessBufferFallback();
    core::setProcessBufferFallback(true);
    out->addEnum("Type",
                 getShaderProfileNames()[m_profile == ESP_GLSL_ES_FRAGMENT ? ESP_GLSL_ES_FRAGMENT : ESP_GLSL_ES_VERTEX],
                 getShaderProfileNames());
    std::string code;
    if (gl != nullptr && m_glName != 0) {
        GLint length = 0;
        gl->getShaderiv(m_glName, GL_SHADER_SOURCE_LENGTH, &length);
        code.assign(static_cast<std::size_t>(std::max(length, 1)), '\0');
        if (length > 0) {
            gl->getShaderSource(m_glName, length, nullptr, code.data());
        }
        // The length from OpenGL includes the terminator, so the string is cut back to the text
        // before it.
        code.resize(std::strlen(code.c_str()));
    }
    out->addString("Code", code.c_str());
    out->addString("Options", "");
    core::setProcessBufferFallback(fallback);
}

void CGLSLShaderCode::deserializeAttributes(io::IAttributes* in) {
    detail::SGLFunctions* gl = functions();
    if (in == nullptr || gl == nullptr) {
        return;
    }
    const core::stringc options = in->getString("Options");
    const core::stringc code = in->getString("Code");
    const int32_t type = in->getEnumIndex("Type", getShaderProfileNames());
    // An index other than the fragment profile, including that of an unknown name, selects the
    // vertex profile.
    m_profile = type == ESP_GLSL_ES_FRAGMENT ? ESP_GLSL_ES_FRAGMENT : ESP_GLSL_ES_VERTEX;
    if (m_glName == 0) {
        m_glName = gl->createShader(stageOf(m_profile));
    }
    const char* chunks[2] = {options.c_str(), code.c_str()};
    gl->shaderSource(m_glName, 2, chunks, nullptr);
    // compile() refuses a code that is marked compiled, so the flag must be cleared for the new
    // source to take effect.
    m_compiled = false;
}

} // namespace vantor::video
