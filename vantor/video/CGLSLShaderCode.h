#pragma once

#include "vantor/core/stringc.h"
#include "vantor/video/IShaderCode.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <cstdint>

namespace vantor::io {
class IAttributes;
}

namespace vantor::video {

class IVideoDriver;

// One compiled GLSL stage of the OpenGL ES 2.0 driver. Its name is the cache key (file name, options and
// configuration text) under which the shader manager keeps it, so that every program sharing a source compiles
// it once. Profiles below 7 are vertex stages.
class CGLSLShaderCode : public IShaderCode {
public:
    // Creates the OpenGL shader of the profile's stage and hands it the non-null chunks as its source.
    CGLSLShaderCode(const char* name, const char* const* chunks, uint32_t chunkCount, uint32_t profile,
                    IVideoDriver* driver, bool hasDiscard, bool compileNow);
    // Without an OpenGL shader; deserializeAttributes creates it.
    explicit CGLSLShaderCode(IVideoDriver* driver);
    // Deletes the OpenGL shader.
    ~CGLSLShaderCode() override;

    // True only when this call compiled the code; a failure is logged (with the compiler's log, copied to
    // log when given), as is a log that reports warnings.
    bool compile(core::stringc* log = nullptr);

    // "Type" (the profile), "Code" (the source OpenGL holds) and "Options" (empty).
    void serializeAttributes(io::IAttributes* out) const;
    // Reads "Options", "Code" and "Type", creates the OpenGL shader when it has none and gives it the options
    // then the code as source, to be compiled again.
    void deserializeAttributes(io::IAttributes* in);

    GLuint getGLName() const { return m_glName; }
    bool isCompiled() const { return m_compiled; }
    bool hasDiscard() const { return m_hasDiscard; }
    uint32_t getProfile() const { return m_profile; }
    static bool isVertexProfile(uint32_t profile) { return profile < 7; }

private:
    detail::SGLFunctions* functions() const;

    IVideoDriver* m_driver;
    GLuint m_glName = 0;
    uint32_t m_profile = 15;
    bool m_compiled = false;
    bool m_hasDiscard = false;
};

} // namespace vantor::video
