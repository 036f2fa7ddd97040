// GLSL programs built from sources, bound into material renderers and drawn on a real OpenGL ES 2.0 context.
#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CGLSLShaderHandler.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/E_SHADER_PROFILE.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;
using RenderState = detail::renderpass::SRenderState;

// The bytes live in a heap copy that the file keeps alive through its last argument, so the text
// passed in may be a temporary, as it is when a string literal is given.
Ptr<io::IReadFile> source(const char* name, const std::string& text) {
    auto copy = std::make_shared<std::string>(text);
    return Ptr<io::IReadFile>(new io::CMemoryReadFile(copy->data(), static_cast<int32_t>(copy->size()), name,
                                                      std::shared_ptr<const void>(copy)));
}

constexpr const char* kQuadVertex = "attribute vec2 position;\n"
                                    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";

// Adds the driver's GLSL shader manager to the drawing fixture, with helpers that build a program,
// upload a material's values and draw a quad by direct OpenGL calls instead of the driver's own
// draw path.
class GLSLShaderTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the code
        // below would go on to use a driver that may not exist.
        if (IsSkipped()) {
            return;
        }
        shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
        ASSERT_NE(shaders, nullptr);
    }

    // Both file names come from the name: "tinted" gives tinted.vert and tinted.frag. Programs are
    // registered by name and code objects are cached, so a test that needs new sources has to use
    // a new name. The result is null when compiling fails.
    Ptr<IShader> program(const char* name, const std::string& fragment, const char* vertex = kQuadVertex) {
        return shaders->loadShader(name, (std::string(name) + ".vert").c_str(), "",
                                   (std::string(name) + ".frag").c_str(), "", source("v", vertex),
                                   source("f", fragment));
    }

    // What the OpenGL ES 2.0 driver's commit does for plain values: each material binding of the pass uploads
    // the material's value at the uniform's location (kept in the shader parameter's offset).
    void commitMaterialBindings(const CMaterial& material, const SRenderPass& pass) {
        // An ASSERT in this helper ends the helper, not the test that called it. Values other than
        // four floats stop at the type check, so material uniforms uploaded this way have to be
        // vec4.
        detail::SGLFunctions& f = functions();
        const auto& shader = static_cast<const CGLSLShader&>(*pass.shader);
        // glUniform writes to the program in use, so this comes before the uploads.
        f.useProgram(shader.getProgram());
        for (uint16_t i = 0; i < pass.materialBindingCount; ++i) {
            const SShaderParameterBinding binding = pass.bindings[i];
            // A binding joins two lists: its stage and index find the uniform, which has the
            // location, and its source finds the renderer's parameter, which has the type and is
            // the key to the material's value.
            const SShaderParameterDef& uniform =
                shader.getParameters(binding.getStage())[binding.getShaderParameterIndex()];
            const SShaderParameterDef& parameter = material.getMaterialRenderer()->getParameter(binding.getSource());
            ASSERT_EQ(parameter.valueType, ESPVT_FLOAT4);
            float value[4];
            ASSERT_TRUE(material.getParameterVector4(binding.getSource(), 0, value));
            f.uniform4fv(static_cast<GLint>(uniform.offset), 1, value);
        }
    }

    // A quad over the whole target, its positions at the shader's "position" or "Vertex" attribute.
    void drawQuad(const IShader& shader) {
        static const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        detail::SGLFunctions& f = functions();
        ASSERT_GE(shader.getAttributeCount(), 1);
        // Takes the first attribute, so the position has to come first in the shader's list.
        const GLuint location = shader.getAttributes()[0].index;
        // With no buffer bound, the last argument of the next call is an address in client memory;
        // otherwise it would be read as an offset into the buffer. The draw call fetches the
        // corners from there.
        f.bindBuffer(GL_ARRAY_BUFFER, 0);
        f.vertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, 0, corners);
        f.enableVertexAttribArray(location);
        f.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Left enabled, the attribute would still be fetched from the client array in later draws.
        f.disableVertexAttribArray(location);
    }

    CGLSLShaderManager* shaders = nullptr;
};

TEST_P(GLSLShaderTest, RendererBuiltInCodeDrawsWithItsProgram) {
    const Ptr<IShader> shader = program("tinted", "precision mediump float;\n"
                                                  "uniform vec4 tint;\n"
                                                  "void main() { gl_FragColor = tint; }\n");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getVertexAttributeMask(), 1u << EVA_POSITION);
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    // The calls nest: a renderer is opened, then a technique, then a pass is added, and the ends
    // come in reverse order. endMaterialRenderer gives the id by which the renderer is fetched.
    ASSERT_TRUE(manager.beginMaterialRenderer("tinted", true));
    ASSERT_TRUE(manager.beginTechnique("main", true));
    ASSERT_TRUE(manager.addRenderPass(shader.get(), RenderState()));
    ASSERT_NE(manager.endTechnique(true, 0), nullptr);
    const Ptr<CMaterialRenderer> renderer = manager.getMaterialRenderer(manager.endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);
    const Ptr<CMaterial> material = CMaterial::allocate(renderer, "tint");
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_TRUE(material->setParameterVector4(renderer->getParameterID("tint"), 0, green));

    commitMaterialBindings(*material, *renderer->getPass(0, 0));
    drawQuad(*shader);
    EXPECT_EQ(pixelAt(32, 32), kGreen);
}

TEST_P(GLSLShaderTest, MissingShaderDrawsThePinkFallback) {
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    ASSERT_TRUE(manager.beginMaterialRenderer("broken", true));
    ASSERT_TRUE(manager.beginTechnique("main", true));
    // The call returns false but still leaves a pass, drawn with the pink shader, so the technique
    // can be ended and pass 0 exists below.
    EXPECT_FALSE(manager.addRenderPass(nullptr, RenderState()));
    EXPECT_TRUE(logged("Could not find shader, using pink wireframe..."));
    manager.endTechnique(true, 0);
    const Ptr<CMaterialRenderer> renderer = manager.getMaterialRenderer(manager.endMaterialRenderer());
    ASSERT_NE(renderer, nullptr);
    const SRenderPass& pass = *renderer->getPass(0, 0);
    ASSERT_NE(pass.shader, nullptr);
    EXPECT_STREQ(pass.shader->getName().c_str(), "Pink Bad Shader");
    // The matrix is the driver's: the automatic list names it.
    ASSERT_EQ(pass.automaticCount, 1);
    const SShaderParameterDef& matrix = pass.shader->getParameters(0)[pass.automaticParameters[0]];
    EXPECT_EQ(matrix.semantic, ESPS_MODEL_VIEW_PROJECTION_MATRIX);

    detail::SGLFunctions& f = functions();
    const auto& shader = static_cast<const CGLSLShader&>(*pass.shader);
    f.useProgram(shader.getProgram());
    // The driver's commit does not run here, so the test uploads the matrix itself. The identity
    // leaves the quad's corners where they are.
    const core::matrix4 identity;
    f.uniformMatrix4fv(static_cast<GLint>(matrix.offset), 1, GL_FALSE, identity.M);
    drawQuad(shader);
    const uint32_t pixel = pixelAt(10, 10);
    EXPECT_EQ(channel(pixel, 0), 204);
    EXPECT_NEAR(channel(pixel, 1), 77, 1);
    EXPECT_NEAR(channel(pixel, 2), 128, 1);
    // A second fallback reuses the registered program.
    EXPECT_EQ(manager.getPinkShader(), pass.shader);
}

TEST_P(GLSLShaderTest, CodeObjectsAreCachedBySourceAndOptions) {
    const uint16_t codes = shaders->getCodeCount();
    const Ptr<CGLSLShaderCode> first =
        shaders->loadShaderCode("shared.vert", ESP_GLSL_ES_VERTEX, "", source("v", kQuadVertex));
    ASSERT_NE(first, nullptr);
    // "not read" is no GLSL and would fail to compile, so getting the same object shows that the
    // text was not used.
    EXPECT_EQ(shaders->loadShaderCode("shared.vert", ESP_GLSL_ES_VERTEX, "", source("v", "not read")), first);
    const Ptr<CGLSLShaderCode> other =
        shaders->loadShaderCode("shared.vert", ESP_GLSL_ES_VERTEX, "#define OTHER\n", source("v", kQuadVertex));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(shaders->getCodeCount(), codes + 2);

    const Ptr<IShader> a = program("a", "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    ASSERT_NE(a, nullptr);
    // The name is registered: no source is read again.
    EXPECT_EQ(shaders->loadShader("a", "missing.vert", "", "missing.frag", ""), a);
}

TEST_P(GLSLShaderTest, UniformsBecomeParametersWithoutSuffixesOrProperties) {
    // OpenGL reports an array uniform as "palette[0]"; the lookup by "palette" shows that the
    // suffix is removed, and the array counts as one of the three parameters. Linkers may drop
    // unused uniforms and shorten an array to the highest index used, so the fragment code reads
    // the three uniforms and palette[3].
    const Ptr<IShader> shader = program("uniforms", "precision mediump float;\n"
                                                    "VANTOR_UNIFORM_PROPERTIES(shade, (semantic = DiffuseColor))\n"
                                                    "uniform vec4 shade;\n"
                                                    "uniform vec4 palette[4];\n"
                                                    "uniform float single;\n"
                                                    "void main() { gl_FragColor = shade + palette[3] * single; }\n");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getParameterCount(0), 3);
    // Uniforms belong to the whole program, so they are listed under stage 0 although the fragment
    // shader declares them.
    EXPECT_EQ(shader->getParameterCount(1), 0);
    const uint16_t palette = shader->getParameterIndex("palette", 0);
    ASSERT_NE(palette, IShader::kNone);
    EXPECT_EQ(shader->getParameters(0)[palette].arraySize, 4);
    const uint16_t shade = shader->getParameterIndex("shade", 0);
    ASSERT_NE(shade, IShader::kNone);
    EXPECT_EQ(shader->getParameters(0)[shade].semantic, ESPS_DIFFUSE_COLOR);
    EXPECT_NE(shader->getParameterIndex("single", 0), IShader::kNone);
}

TEST_P(GLSLShaderTest, FailuresAreLoggedAndAProgramWithoutUniformsLinks) {
    EXPECT_EQ(program("bad", "void main() { gl_FragColor = undefined; }\n"), nullptr);
    ASSERT_FALSE(sink->messages.empty());
    EXPECT_EQ(sink->messages.back().text.rfind("compiling GLSL fragment shader \"bad.frag", 0), 0u)
        << sink->messages.back().text;
    EXPECT_EQ(sink->messages.back().level, ELL_ERROR);

    const Ptr<IShader> plain =
        program("plain", "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isValid());
    EXPECT_EQ(plain->getParameterCount(0), 0);
}

TEST_P(GLSLShaderTest, RelinkKeepsTheFirstParameterOrder) {
    const Ptr<IShader> shader = program("reloaded", "precision mediump float;\n"
                                                    "uniform vec4 first;\n"
                                                    "uniform vec4 second;\n"
                                                    "uniform float third;\n"
                                                    "void main() { gl_FragColor = first + second * third; }\n");
    ASSERT_NE(shader, nullptr);
    const uint16_t count = shader->getParameterCount(0);
    ASSERT_EQ(count, 3);
    // OpenGL may list uniforms in an order of its own, so the order of the first link is recorded
    // rather than taken from the source.
    std::vector<std::string> order;
    for (uint16_t i = 0; i < count; ++i) {
        order.push_back(shader->getParameters(0)[i].getName());
    }

    io::CAttributes dump(driver);
    // Serialize before invalidating: the dump carries the sources from which deserializeAttributes
    // builds the program again.
    shader->serializeAttributes(&dump);
    shader->invalidate();
    EXPECT_EQ(static_cast<CGLSLShader&>(*shader).getProgram(), 0u);
    // The reloaded fragment source drops "second" and adds "fourth".
    dump.openGroup("FragmentShader");
    dump.setString("Code", "precision mediump float;\n"
                           "uniform vec4 first;\n"
                           "uniform vec4 fourth;\n"
                           "uniform float third;\n"
                           "void main() { gl_FragColor = first + fourth * third; }\n");
    dump.closeGroup();
    shader->deserializeAttributes(&dump);
    ASSERT_TRUE(shader->isValid());
    // Pass bindings store parameter indices, so a new link must not shorten or reorder the list.
    // The slot of "second" stays with type ESPVT_NONE, and "fourth", unknown to the first link,
    // gets no slot.
    ASSERT_EQ(shader->getParameterCount(0), count);
    for (uint16_t i = 0; i < count; ++i) {
        const SShaderParameterDef& parameter = shader->getParameters(0)[i];
        if (order[i] == "second") {
            EXPECT_EQ(parameter.valueType, ESPVT_NONE);
        } else {
            EXPECT_STREQ(parameter.getName(), order[i].c_str());
        }
    }
    EXPECT_EQ(shader->getParameterIndex("fourth", 0), IShader::kNone);
}

TEST_P(GLSLShaderTest, SourcesCarryThePreludeOfTheDriverFeatures) {
    const auto codeOf = [&](const char* options) {
        const Ptr<CGLSLShaderCode> code =
            shaders->loadShaderCode("prelude.vert", ESP_GLSL_ES_VERTEX, options, source("v", kQuadVertex));
        io::CAttributes dump(driver);
        code->serializeAttributes(&dump);
        return std::string(dump.getString("Code").c_str());
    };
    const std::string plain = codeOf("");
    EXPECT_EQ(plain.find("#define VANTOR_USE_HIGHP\n"), std::string::npos);
    EXPECT_NE(plain.find("#define VANTOR_OPENGLES_1_1\n#define VANTOR_OPENGLES_2\n"), std::string::npos);
    driver->enableFeatures(EDF_SHADER_HIGHP, true);
    // The device may not offer the feature, so it is read back first.
    if ((driver->getFeatures() & EDF_SHADER_HIGHP) != 0) {
        // The extra option is needed to get a new code object: with the same options as before,
        // the cache would return the one built without highp.
        const std::string highp = codeOf("#define EXTRA\n");
        EXPECT_EQ(highp.rfind("#define VANTOR_USE_HIGHP\n", 0), 0u) << highp;
        EXPECT_NE(highp.find("#define EXTRA\n\nattribute"), std::string::npos) << highp;
    }
}

TEST_P(GLSLShaderTest, VersionCheckReadsTheShadingLanguageVersion) {
    CGLSLShaderHandler handler(functions());
    EXPECT_TRUE(handler.init());
    EXPECT_GE(handler.getMaxVertexAttributes(), 8u);
    EXPECT_FALSE(handler.checkVersion(110));
    ASSERT_TRUE(handler.checkVersion(200));
    EXPECT_GE(handler.getGLSLVersion(), 100u);
    EXPECT_TRUE(std::any_of(sink->messages.begin(), sink->messages.end(),
                            [](const auto& message) { return message.text.rfind("    GLSL|ES version: ", 0) == 0; }));

    struct Case {
        const char* text;
        uint32_t version;
    };
    // The first number in the text counts, as major times 100 plus the two decimals: 1.00 gives
    // 100, 0.99 gives 99 and 3.20 gives 320. Text without a number, or a null pointer, gives 0.
    const Case cases[] = {{"OpenGL ES GLSL ES 1.00", 100},
                          {"0.99 preview", 99},
                          {"OpenGL ES GLSL ES 3.20 Mesa", 320},
                          {"no number", 0},
                          {nullptr, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CGLSLShaderHandler::parseGLSLVersion(c.text), c.version) << (c.text != nullptr ? c.text : "null");
    }
}

// OpenGL ES 1.1 has no shaders, so the suite runs for 2.0 alone.
INSTANTIATE_TEST_SUITE_P(ES2, GLSLShaderTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
