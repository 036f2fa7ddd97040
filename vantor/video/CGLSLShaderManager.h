#pragma once

#include "vantor/io/IReadFile.h"
#include "vantor/video/CGLSLShader.h"
#include "vantor/video/CGLSLShaderCode.h"
#include "vantor/video/ICodeShaderManager.h"

#include <cstdint>

namespace vantor::video {

// The shader manager of the OpenGL ES 2.0 driver: loads a vertex and a fragment source, prefixes them with the
// engine's configuration defines (driver features, "glsl.config", the caller's options), expands the uniform
// property macros, compiles them into code objects cached by file name, options and configuration, and links
// them into registered programs. Everything runs on the thread that owns the OpenGL ES context.
class CGLSLShaderManager : public ICodeShaderManager {
public:
    // The folder of the shader pack map.
    static constexpr const char* kShaderPakDirectory = "GLSL";
    static constexpr const char* kConfigFileName = "glsl.config";

    // A new empty program with id 0, for readers to fill.
    Ptr<IShader> createShader(const char* name) override;

    // The shader registered under the program name, or a new linked and registered one from the two sources
    // (read from the given files, or opened by name); null when a source is missing or fails to compile or link.
    Ptr<IShader> loadShader(const char* programName, const char* vertexFile, const char* vertexOptions,
                            const char* fragmentFile, const char* fragmentOptions,
                            const Ptr<io::IReadFile>& vertexSource = nullptr,
                            const Ptr<io::IReadFile>& fragmentSource = nullptr);
    // A compiled code object of the file for the profile and options, from the cache when it holds one.
    Ptr<CGLSLShaderCode> loadShaderCode(const char* fileName, uint32_t profile, const char* options,
                                        const Ptr<io::IReadFile>& source = nullptr);
    // A linked program registered under the name; null when it does not link.
    Ptr<IShader> createProgram(const char* name, const Ptr<CGLSLShaderCode>& vertexCode,
                               const Ptr<CGLSLShaderCode>& fragmentCode);

    // The program every pass without a shader of its own draws with: a flat pink.
    Ptr<IShader> getPinkShader();
};

} // namespace vantor::video
