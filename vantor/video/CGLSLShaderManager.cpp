/*
 * Turns GLSL source files into registered programs. loadShader asks the registry first, then gets
 * a vertex and a fragment code, each from the code cache or freshly compiled, and links them. A
 * new code is built from the feature defines, the configuration, the options and the source with
 * its macros expanded, passed to OpenGL as a list of chunks. Codes and programs are registered
 * only after they compiled or linked, so a failed one can be requested again.
 */
#include "vantor/video/CGLSLShaderManager.h"

#include "vantor/ILogSink.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/E_SHADER_PROFILE.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/preprocessShaderSource.h"

#include <cstring>
#include <string>
#include <vector>

namespace vantor::video {

namespace {

constexpr const char kPinkVertexSource[] = "attribute highp   vec4 Vertex;\n"
                                           "uniform   mediump mat4 WorldViewProjectionMatrix;\n"
                                           "void main(void)\n"
                                           "{\n"
                                           "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                                           "}\n";
constexpr const char kPinkFragmentSource[] = "void main(void)\n"
                                             "{\n"
                                             "    gl_FragColor = vec4(0.8, 0.3, 0.5, 1.0);\n"
                                             "}\n";
// Pins both lengths without their terminators, so editing either text means updating these counts.
static_assert(sizeof kPinkVertexSource - 1 == 155 && sizeof kPinkFragmentSource - 1 == 65);

// Wraps a constant text as a file. The null owner means nothing keeps the text alive, which suits
// string constants that exist for the whole run.
Ptr<io::IReadFile> memoryFile(const char* name, const char* text) {
    return Ptr<io::IReadFile>(
        new io::CMemoryReadFile(text, static_cast<int32_t>(std::strlen(text)), name, std::shared_ptr<const void>()));
}

} // namespace

Ptr<IShader> CGLSLShaderManager::createShader(const char* /*name*/) {
    return Ptr<IShader>(new CGLSLShader(m_driver));
}

Ptr<IShader> CGLSLShaderManager::loadShader(const char* programName, const char* vertexFile, const char* vertexOptions,
                                            const char* fragmentFile, const char* fragmentOptions,
                                            const Ptr<io::IReadFile>& vertexSource,
                                            const Ptr<io::IReadFile>& fragmentSource) {
    const uint16_t id = getShaderID(programName);
    // The name alone decides: a registered program is returned even when the files or options
    // passed now differ.
    if (id != IShader::kNone) {
        return getShader(id);
    }
    const Ptr<CGLSLShaderCode> vertex = loadShaderCode(vertexFile, ESP_GLSL_ES_VERTEX, vertexOptions, vertexSource);
    if (vertex == nullptr) {
        return nullptr;
    }
    const Ptr<CGLSLShaderCode> fragment =
        loadShaderCode(fragmentFile, ESP_GLSL_ES_FRAGMENT, fragmentOptions, fragmentSource);
    // The vertex code remains in the cache when the fragment fails, so another attempt does not
    // compile it again.
    if (fragment == nullptr) {
        return nullptr;
    }
    return createProgram(programName, vertex, fragment);
}

Ptr<CGLSLShaderCode> CGLSLShaderManager::loadShaderCode(const char* fileName, uint32_t profile, const char* options,
                                                        const Ptr<io::IReadFile>& source) {
    if (fileName == nullptr) {
        return nullptr;
    }
    // A negative length means the configuration has not been loaded. It must be there before the
    // key is made, because it is part of what tells two codes apart.
    if (getConfigLength() < 0) {
        loadConfig(kConfigFileName);
    }
    const char* optionText = options != nullptr ? options : "";
    std::size_t keyLength = 0;
    char* key = makeCodeName(fileName, std::strlen(fileName), optionText, std::strlen(optionText), "", 0, &keyLength);
    // The key is copied so that the process buffer can be released at once. Without a key the bare
    // file name serves as the cache name.
    const std::string name(key != nullptr ? key : fileName);
    core::releaseProcessBuffer(key);
    if (const Ptr<IShaderCode> cached = findCode(name.c_str())) {
        // The cast relies on the cache holding CGLSLShaderCode objects, as addCode below puts
        // there.
        return Ptr<CGLSLShaderCode>(static_cast<CGLSLShaderCode*>(cached.get()));
    }

    // A file is opened only after a cache miss, and a source given by the caller takes precedence
    // over opening by name.
    const Ptr<io::IReadFile> file = source != nullptr ? source : openFile(fileName);
    if (file == nullptr) {
        return nullptr;
    }
    if (!isShaderPakLoaded()) {
        loadShaderPak(kShaderPakDirectory);
    }
    const SShaderInfo* entry =
        findPakEntry(fileName, std::strlen(fileName), profile, optionText, std::strlen(optionText), "", 0);
    // A source without an entry in the pack map counts as not preprocessed and without discard, so
    // its macros are expanded below.
    const bool preprocessed = entry != nullptr && entry->isPreprocessed();
    const bool hasDiscard = entry != nullptr && entry->getSecondFlag();

    const int32_t size = file->getSize();
    if (size < 0) {
        os::Printer::logf(ELL_ERROR, "error reading %s", fileName);
        return nullptr;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    if (file->read(text.data(), size) < size) {
        os::Printer::logf(ELL_ERROR, "error reading %s", fileName);
        return nullptr;
    }
    // Cuts the text at its first null character, since the chunks are passed on as terminated
    // strings.
    text.resize(std::strlen(text.c_str()));

    const uint32_t features = m_driver != nullptr ? m_driver->getFeatures() : 0;
    // The order matters: defines must come before the source that tests them. The final newline
    // ends the options, so the first source line cannot run into them. A missing feature adds an
    // empty string.
    std::vector<std::string> chunks = {
        (features & EDF_SHADER_HIGHP) != 0 ? "#define VANTOR_USE_HIGHP\n" : "",
        (features & EDF_SHADER_BIAS) != 0 ? "#define VANTOR_USE_BIAS\n" : "",
        (features & EDF_SHADER_FORCE_BIAS) != 0 ? "#define VANTOR_FORCE_USE_BIAS\n" : "",
        "#define VANTOR_OPENGLES_1_1\n#define VANTOR_OPENGLES_2\n",
        getConfig() != nullptr ? getConfig() : "",
        optionText,
        "\n",
    };
    CShaderSourceSegments segments;
    if (!preprocessed) {
        if (!preprocessShaderSource(text.c_str(), segments)) {
            os::Printer::logf(ELL_ERROR, "loading GLSL source \"%s\": error while preprocessing", fileName);
            return nullptr;
        }
    }
    // Copies the text between segments and puts the replacement in place of each one. With
    // "abcXYZdef" and a segment over "XYZ", the chunks are "abc", the replacement and "def". This
    // needs segments in ascending order, and text must stay unchanged while they point into it.
    // Without segments the whole text becomes one chunk.
    const char* resume = text.c_str();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        chunks.emplace_back(resume, segments[i].start);
        chunks.emplace_back(segments[i].replacement);
        resume = segments[i].end;
    }
    chunks.emplace_back(resume);

    // The pointers are collected once the chunk list is complete, because growing it could move
    // the strings and leave earlier pointers dangling.
    std::vector<const char*> texts;
    texts.reserve(chunks.size());
    for (const std::string& chunk : chunks) {
        texts.push_back(chunk.c_str());
    }
    Ptr<CGLSLShaderCode> code(new CGLSLShaderCode(name.c_str(), texts.data(), static_cast<uint32_t>(texts.size()),
                                                  profile, m_driver, hasDiscard, true));
    // The compile error was logged by the code itself. Returning before addCode keeps the failed
    // code out of the cache.
    if (!code->isCompiled()) {
        return nullptr;
    }
    addCode(code);
    return code;
}

Ptr<IShader> CGLSLShaderManager::createProgram(const char* name, const Ptr<CGLSLShaderCode>& vertexCode,
                                               const Ptr<CGLSLShaderCode>& fragmentCode) {
    const Ptr<CGLSLShader> shader(new CGLSLShader(getNextFreeId(), name, vertexCode, fragmentCode, m_driver, true));
    // A shader without an id or a working link is not registered; it goes away with the local
    // pointer.
    if (shader->getId() == IShader::kNone || !shader->isValid() || !shader->isLinked()) {
        return nullptr;
    }
    addShader(shader);
    return shader;
}

// The first call builds and registers the program, and later calls find it by its name. The file
// names serve as cache keys here, since the sources come from memory.
Ptr<IShader> CGLSLShaderManager::getPinkShader() {
    return loadShader("Pink Bad Shader", "PinkBadShaderVS.glsl", "", "PinkBadShaderFS.glsl", "",
                      memoryFile("PinkBadShaderVS.glsl", kPinkVertexSource),
                      memoryFile("PinkBadShaderFS.glsl", kPinkFragmentSource));
}

} // namespace vantor::video
