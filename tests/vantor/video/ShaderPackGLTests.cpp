// Shader sources found through a shader pack map, expanded when the map says so, compiled on the GPU.
#include "vantor/io/CFileSystem.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/ICodeShaderManager.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"
#include "vantor/video/preprocessShaderSource.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/QuietDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using tests::GLTestContext;
using vantor::Ptr;

// Puts a file system over the test's own sandbox into the device, so pack paths resolve to the
// files the test has written.
class ShaderPackDevice : public tests::QuietDevice {
public:
    explicit ShaderPackDevice(bkf::Fs& fs) { m_fileSystem = new vantor::io::CFileSystem(fs); }
};

// Supplies the one override needed to create a manager. The test uses only its map loading and
// lookup, so no shader is ever asked of it.
class ShaderPackManager : public ICodeShaderManager {
public:
    Ptr<IShader> createShader(const char*) override { return nullptr; }
};

// The text to compile for a program's stage: the source file the map line names, expanded unless the line
// says it is preprocessed.
std::string loadStageSource(ICodeShaderManager& manager, vantor::io::IFileSystem& files, const char* program,
                            uint32_t stage) {
    // A null entry means that the map has no line for this program and stage; the caller then gets
    // an empty string.
    const ICodeShaderManager::SShaderInfo* entry =
        manager.findPakEntry(program, std::strlen(program), stage, "", 0, "", 0);
    if (entry == nullptr) {
        return {};
    }
    // The map names files relative to the pack directory, so the directory has to be put in front
    // again.
    const Ptr<vantor::io::IReadFile> file = files.createAndOpenFile((std::string("GLSL/") + entry->file).c_str());
    if (file == nullptr) {
        return {};
    }
    // The string is sized to the file before the read fills it in place. Its own terminator after
    // the last byte is what lets c_str() go to the preprocessor.
    std::string source(static_cast<std::size_t>(file->getSize()), '\0');
    file->read(source.data(), file->getSize());
    if (entry->isPreprocessed()) {
        return source;
    }
    CShaderSourceSegments segments;
    // A failed expansion also ends as an empty string. That has no main function, so it cannot get
    // through the link check unnoticed.
    return preprocessShaderSource(source.c_str(), segments) ? segments.apply(source.c_str()) : std::string();
}

// Reports a compile failure with the source text but still returns the shader, which the caller
// has to delete in either case.
GLuint compilePackStage(const detail::SGLFunctions& gl, GLenum kind, const std::string& source) {
    const GLuint shader = gl.createShader(kind);
    const char* text = source.c_str();
    // With a null length array, GL reads the text up to its terminating zero.
    gl.shaderSource(shader, 1, &text, nullptr);
    gl.compileShader(shader);
    GLint compiled = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, GL_TRUE) << source;
    return shader;
}

class ShaderPackGLTest : public tests::FileStreamTest {};

TEST_F(ShaderPackGLTest, PackSourcesCompileWithTheirUniformPropertiesExpanded) {
    // GL calls need a current context, so it is created before anything else and held until the
    // test ends. A machine without EGL skips the test instead of failing it.
    const std::unique_ptr<GLTestContext> context = GLTestContext::create(EAGLRenderingAPI::OpenGLES2);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    // The fourth field joins program and stage: "tint.frag" is found below as "tint" with stage 7,
    // "plain.vert" as "plain" with stage 0. The second field is 0 for the source that holds a
    // macro call and 1 for the one that needs no expansion.
    sandbox.Write("Vesk3.app/GLSL/file.map", "tint.fsh;0;0;tint.frag;;\nplain.vsh;1;0;plain.vert;;\n");
    sandbox.Write("Vesk3.app/GLSL/tint.fsh", "precision mediump float;\n"
                                             "VANTOR_UNIFORM_PROPERTIES(tint, (semantic = DiffuseColor, id = 2))\n"
                                             "uniform vec4 tint;\n"
                                             "void main() { gl_FragColor = tint; }\n");
    sandbox.Write("Vesk3.app/GLSL/plain.vsh", "attribute vec4 position;\n"
                                              "void main() { gl_Position = position; }\n");
    const Ptr<ShaderPackDevice> device(new ShaderPackDevice(fs));
    const Ptr<CNullDriver> driver(new CNullDriver(device.get(), {4, 4}));
    ShaderPackManager manager;
    // The manager gets its driver before it loads the pack, and the last line of the test takes
    // the driver away again.
    manager.setDriver(driver.get(), false);
    manager.loadShaderPak("GLSL");

    const detail::SGLFunctions& gl = detail::CProgrammableGLFunctionPointerSet::functions();
    const GLuint vertex =
        compilePackStage(gl, GL_VERTEX_SHADER, loadStageSource(manager, *device->getFileSystem(), "plain", 0));
    const GLuint fragment =
        compilePackStage(gl, GL_FRAGMENT_SHADER, loadStageSource(manager, *device->getFileSystem(), "tint", 7));
    const GLuint program = gl.createProgram();
    gl.attachShader(program, vertex);
    gl.attachShader(program, fragment);
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);

    // The driver reads the properties back from the uniform's name in the linked program.
    GLint uniforms = 0;
    gl.getProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    // Index 0 is queried next, so the test stops here unless exactly one uniform is active.
    ASSERT_EQ(uniforms, 1);
    char name[64] = {};
    GLint size = 0;
    GLenum type = 0;
    gl.getActiveUniform(program, 0, sizeof name, nullptr, &size, &type, name);
    // The macro call became a #define that renames both the declaration and the use of tint. The
    // parts are the plain name, the marker "_vantorprops", then "_semDiffuseColor" and "_id2".
    EXPECT_STREQ(name, "tint_vantorprops_semDiffuseColor_id2");
    EXPECT_EQ(type, static_cast<GLenum>(GL_FLOAT_VEC4));

    // A shader attached to a program is only marked for deletion. Deleting the program first
    // detaches both, so the next two calls free them at once.
    gl.deleteProgram(program);
    gl.deleteShader(vertex);
    gl.deleteShader(fragment);
    manager.setDriver(nullptr, false);
}

} // namespace
