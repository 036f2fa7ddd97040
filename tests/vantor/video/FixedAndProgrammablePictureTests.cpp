/*
 * Draws one small scene twice, once through the engine's OpenGL ES 1.1 driver and once with OpenGL
 * ES 2.0 programs written out in the test, and compares the two pictures byte by byte. Both
 * drawing methods take their vertices from the same function, so geometry, normals, texture
 * coordinates and colours are identical, and both read the pixels back while their own context
 * still exists. An empty picture means that there was nothing to draw with. The programmable
 * picture is made first and decides whether the test is skipped; the fixed one is then checked
 * against it and against colours worked out by hand.
 */
#include "vantor/video/COpenGLES1Driver.h"

#include "bkf/Globals.h"
#include "tests/vantor/video/FixedGLTestObjects.h"
#include "tests/vantor/video/GLDriverTest.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

// Named, so that its helpers do not meet those of the other OpenGL ES tests in a unity build.
namespace fixed_programmable_picture_tests {
namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using Vertex = SFixedGLShaderVertexState;
using Fragment = SFixedGLShaderFragmentState;
using Picture = std::vector<uint8_t>;

// Side of both square pictures. The band edges fall at x = 21.3 and 42.7, so the pixels picked by
// hand at the end of the test depend on this size.
constexpr int kSize = 64;

// Three bands side by side, each a triangle strip of four vertices: vertex colours, a red surface lit by one
// directional light along +z, and a texture modulated by grey vertex colours.
struct SSceneVertex {
    // The fields start at offsets 0, 12, 24 and 32. Both drawing methods repeat these as plain
    // numbers, so a field moved here has to be moved there too.
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};
// 12 + 12 + 8 + 4 bytes: no padding, and a stride both pipelines can use.
static_assert(sizeof(SSceneVertex) == 36);

// Builds 12 vertices, four per band. The corners run top left, bottom left, top right, bottom
// right, which is the order a triangle strip needs to fill the rectangle. Band 1, for example,
// spans x from -1/3 to 1/3.
std::vector<SSceneVertex> makeScene() {
    std::vector<SSceneVertex> vertices;
    const uint8_t corners[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int band = 0; band < 3; ++band) {
        const float left = -1.0f + 2.0f * static_cast<float>(band) / 3.0f;
        const float right = -1.0f + 2.0f * static_cast<float>(band + 1) / 3.0f;
        const float xs[4] = {left, left, right, right};
        const float ys[4] = {1, -1, 1, -1};
        for (int corner = 0; corner < 4; ++corner) {
            SSceneVertex vertex{};
            vertex.position[0] = xs[corner];
            vertex.position[1] = ys[corner];
            // The lit band leans its normals: N.L = 0.8.
            vertex.normal[0] = 0.6f;
            // y stays 0 from the value initialisation, and 0.6² + 0.8² = 1, so the normal already
            // has unit length.
            vertex.normal[2] = 0.8f;
            vertex.uv[0] = corner < 2 ? 0.0f : 1.0f;
            // v is 0 at the top edge and 1 at the bottom, so the second texel row appears in the
            // lower half of the picture.
            vertex.uv[1] = corner % 2 == 0 ? 0.0f : 1.0f;
            const uint8_t grey[4] = {128, 128, 128, 255};
            std::memcpy(vertex.color, band == 0 ? corners[corner] : grey, 4);
            vertices.push_back(vertex);
        }
    }
    return vertices;
}

using vantor::testing::kQuadrantTexels;

// Needs the context that was drawn to be current. OpenGL returns rows from the bottom up, so y = 0
// is the lowest row; four bytes a pixel keep every row aligned without padding.
Picture readPicture(detail::SGLFunctions& f) {
    Picture pixels(kSize * kSize * 4);
    f.readPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class FixedAndProgrammablePictureTest : public ::testing::Test {
protected:
    // Registers the thread that runs the test as the render thread before either drawing method
    // makes its context or driver on it.
    void SetUp() override { bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self()); }

    // The scene through the OpenGL ES 1.1 driver: one material per band, built on the driver's fixed shaders.
    Picture drawFixed() {
        // Declared first, so that it is destroyed last, after the device, buffers, texture and
        // materials made below.
        auto context = tests::GLTestContext::create(EAGLRenderingAPI::OpenGLES1, kSize, kSize);
        if (context == nullptr) {
            return {};
        }
        vantor::testing::TestApp app;
        app.SetSurface(kSize, kSize, 1.0f);
        app.GetCreationSettings().width = kSize;
        app.GetCreationSettings().height = kSize;
        app.GetCreationSettings().driverMask = 1;
        Ptr<CDevice> device = createDevice(app);
        auto* es1 = device != nullptr ? dynamic_cast<COpenGLES1Driver*>(device->getVideoDriver()) : nullptr;
        // A context exists at this point, so a missing driver is a failure and not a reason to
        // skip.
        if (es1 == nullptr) {
            ADD_FAILURE() << "no OpenGL ES 1.1 driver";
            return {};
        }
        es1->setViewportImpl(core::rect<int>(0, 0, kSize, kSize));
        es1->setClearColor(SColor(0xFF000000));
        es1->clearBuffers(ECB_COLOR | ECB_DEPTH);

        std::vector<SSceneVertex> scene = makeScene();
        Ptr<IBuffer> buffer =
            es1->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, static_cast<uint32_t>(scene.size() * sizeof(SSceneVertex)),
                              scene.data(), false);
        // One bit per attribute. The four streams set below are not in memory order: normals come
        // third although their offset is 12, before the texture coordinates at 24.
        const uint32_t mask = 1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_NORMAL | 1u << EVA_COLOR0;
        Ptr<CVertexStreams> streams = CVertexStreams::allocate(mask);
        (*streams)[0] = {buffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, sizeof(SSceneVertex)};
        (*streams)[1] = {buffer, 24, EVA_TEXCOORD0, EVAVT_FLOAT, 2, sizeof(SSceneVertex)};
        (*streams)[2] = {buffer, 12, EVA_NORMAL, EVAVT_FLOAT, 3, sizeof(SSceneVertex)};
        (*streams)[3] = {buffer, 32, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, sizeof(SSceneVertex)};
        streams->setVertexCount(static_cast<uint32_t>(scene.size()));

        Ptr<ITexture> texture = vantor::testing::makeQuadrantTexture(*es1, "quadrants");
        Ptr<CLight> light = vantor::testing::makeWhiteDirectionalLight();

        // Smooth shading, as the programs interpolate their colours.
        Vertex smooth;
        smooth.setShadeModel(Vertex::ESM_SMOOTH);
        // Copies the smooth state, so the lit band differs from the first one just by its single
        // light.
        Vertex lit = smooth;
        lit.setLightCount(1);
        Fragment textured;
        textured.setActiveUnitCount(1);
        // Indexed by band, in the order in which makeScene lays the bands out.
        const std::array<std::pair<Vertex, Fragment>, 3> effects = {
            std::pair{smooth, Fragment{}}, std::pair{lit, Fragment{}}, std::pair{smooth, textured}};
        for (uint32_t band = 0; band < 3; ++band) {
            Ptr<IShader> shader =
                es1->getFixedShaderManager()->getShader("", effects[band].first, effects[band].second);
            CMaterialRendererManager& renderers = *es1->getMaterialRendererManager();
            const std::string name = "band" + std::to_string(band);
            // The builder calls nest: a renderer holds a technique, which holds a pass with the
            // fixed shader. Ending the renderer yields the index by which it is fetched. Each band
            // has a name of its own, as all three renderers go to the same manager.
            EXPECT_TRUE(renderers.beginMaterialRenderer(name.c_str(), true));
            EXPECT_TRUE(renderers.beginTechnique("main", true));
            EXPECT_TRUE(renderers.addRenderPass(shader.get(), detail::renderpass::SRenderState()));
            EXPECT_NE(renderers.endTechnique(true, 1), nullptr);
            const Ptr<CMaterialRenderer> renderer = renderers.getMaterialRenderer(renderers.endMaterialRenderer());
            Ptr<CMaterial> material = CMaterial::allocate(renderer, name.c_str());
            // Parameters are found by semantic, so the test needs no parameter names. The first
            // band sets none, as its colours come from the vertices.
            const auto id = [&](uint8_t semantic) { return renderer->getParameterIDBySemantic(semantic); };
            if (band == 1) {
                material->setParameterColor(id(ESPS_DIFFUSE_COLOR), 0, SColor(255, 0, 0, 255));
                material->setParameterColor(id(ESPS_AMBIENT_COLOR), 0, SColor(0, 0, 0, 255));
                material->setParameterLight(id(ESPS_LIGHT), 0, light.get());
            } else if (band == 2) {
                material->setParameterTexture(id(ESPS_TEXTURE), 0, texture.get());
            }
            es1->setMaterial(material.get(), nullptr);
            // The pass state has to be requested and committed before drawImpl, which is called
            // directly here and gets just streams and primitives.
            es1->setRequestedPassState(renderer->getPass(0, 0)->renderState);
            es1->commitCurrentPass();
            CPrimitiveStream primitives;
            primitives.primitiveType = EPT_TRIANGLE_STRIP;
            // Each band is a range of the shared buffer: band 2 draws vertices 8 to 11, with 12 as
            // the exclusive end. The count is in vertices, four for the two triangles of a strip.
            primitives.firstVertex = 4 * band;
            primitives.count = 4;
            primitives.endVertex = 4 * band + 4;
            es1->drawImpl(streams.get(), primitives, nullptr);
            // Unbinds the material before its local pointer goes out of scope with this iteration.
            es1->setMaterial(nullptr, nullptr);
        }
        return readPicture(detail::CFixedGLFunctionPointerSet::functions());
    }

    // The same effects written for OpenGL ES 2.0 as programs, drawn with plain OpenGL calls.
    Picture drawProgrammable() {
        auto context = tests::GLTestContext::create(EAGLRenderingAPI::OpenGLES2, kSize, kSize);
        if (context == nullptr) {
            return {};
        }
        detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
        f.viewport(0, 0, kSize, kSize);
        f.clearColor(0, 0, 0, 1);
        f.clear(GL_COLOR_BUFFER_BIT);
        const char* vertexSource = "attribute vec3 position;\n"
                                   "attribute vec3 normal;\n"
                                   "attribute vec2 uv;\n"
                                   "attribute vec4 color;\n"
                                   "varying vec4 vColor;\n"
                                   "varying vec2 vUv;\n"
                                   "varying float vLight;\n"
                                   "void main() {\n"
                                   "    vColor = color;\n"
                                   "    vUv = uv;\n"
                                   "    vLight = max(dot(normalize(normal), vec3(0.0, 0.0, 1.0)), 0.0);\n"
                                   "    gl_Position = vec4(position, 1.0);\n"
                                   "}\n";
        // One fragment program per band. Each reads just the varyings it needs; the vertex program
        // is shared.
        const char* fragmentSources[3] = {
            "precision mediump float;\nvarying vec4 vColor;\nvoid main() { gl_FragColor = vColor; }\n",
            "precision mediump float;\nvarying float vLight;\n"
            "void main() { gl_FragColor = vec4(vLight, 0.0, 0.0, 1.0); }\n",
            "precision mediump float;\nuniform sampler2D image;\nvarying vec4 vColor;\nvarying vec2 vUv;\n"
            "void main() { gl_FragColor = texture2D(image, vUv) * vColor; }\n"};

        GLuint texture = 0;
        f.genTextures(1, &texture);
        f.bindTexture(GL_TEXTURE_2D, texture);
        f.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kQuadrantTexels);
        // The default minifying filter of OpenGL expects mipmaps, and without them this one-level
        // texture would be incomplete and sample as black.
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        const std::vector<SSceneVertex> scene = makeScene();
        const auto* base = reinterpret_cast<const uint8_t*>(scene.data());
        std::vector<GLuint> programs;
        for (int band = 0; band < 3; ++band) {
            const GLuint program = f.createProgram();
            for (const auto& [kind, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertexSource},
                                               std::pair{GLenum(GL_FRAGMENT_SHADER), fragmentSources[band]}}) {
                const GLuint shader = f.createShader(kind);
                f.shaderSource(shader, 1, &source, nullptr);
                f.compileShader(shader);
                f.attachShader(program, shader);
                // Only marks the shader for deletion: it lives on while it is attached and goes
                // with its program.
                f.deleteShader(shader);
            }
            // Attribute locations take effect at the next link, so they have to be bound before
            // linkProgram.
            f.bindAttribLocation(program, 0, "position");
            f.bindAttribLocation(program, 1, "normal");
            f.bindAttribLocation(program, 2, "uv");
            f.bindAttribLocation(program, 3, "color");
            f.linkProgram(program);
            GLint linked = 0;
            f.getProgramiv(program, GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE) << band;
            f.useProgram(program);
            // No vertex buffer is bound, so these are addresses in client memory, and scene has to
            // stay alive and unchanged until the draw.
            f.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SSceneVertex), base);
            f.vertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SSceneVertex), base + 12);
            f.vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SSceneVertex), base + 24);
            // Normalised, so a grey byte of 128 reaches the program as 128 / 255, about 0.5.
            f.vertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SSceneVertex), base + 32);
            for (GLuint location = 0; location < 4; ++location) {
                f.enableVertexAttribArray(location);
            }
            // The sampler uniform is never set: it is 0 after linking, and the texture is bound to
            // unit 0.
            f.drawArrays(GL_TRIANGLE_STRIP, 4 * band, 4);
            programs.push_back(program);
        }
        Picture picture = readPicture(f);
        // A program in use would not be deleted until another one replaced it.
        f.useProgram(0);
        for (const GLuint program : programs) {
            f.deleteProgram(program);
        }
        f.deleteTextures(1, &texture);
        return picture;
    }
};

TEST_F(FixedAndProgrammablePictureTest, TheFixedPipelineDrawsWhatTheProgramsDraw) {
    const Picture programmable = drawProgrammable();
    if (programmable.empty()) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const Picture fixed = drawFixed();
    // Also catches an empty fixed picture, which would otherwise pass the loop below without one
    // comparison.
    ASSERT_EQ(fixed.size(), programmable.size());
    // Every pixel within a few steps: interpolation and rounding differ slightly between the pipelines.
    int worst = 0;
    int worstPixel = 0;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        const int difference = std::abs(int(fixed[i]) - int(programmable[i]));
        if (difference > worst) {
            worst = difference;
            // Turns a byte index into a pixel index: byte 2242 is pixel 560, which is x 48, y 8,
            // channel 2.
            worstPixel = static_cast<int>(i / 4);
        }
    }
    EXPECT_LE(worst, 3) << "at x " << worstPixel % kSize << ", y " << worstPixel / kSize;
    // And the picture is the scene: the lit band is red at 0.8, the textured band shows half-bright texels.
    const auto at = [&](int x, int y, int channel) { return int(fixed[(y * kSize + x) * 4 + channel]); };
    // Two equally wrong pictures would pass the comparison above, so known pixels are checked too.
    // This one is in the middle band: 0.8 * 255 = 204.
    EXPECT_NEAR(at(32, 32, 0), 204, 2);
    // x 48 lies about a quarter into the last band, so u picks column 0; y 8 is near the bottom,
    // where v is about 0.87 and picks row 1.
    EXPECT_EQ(at(48, 8, 0), 0) << "the blue texel of row 1, column 0 at half brightness";
    EXPECT_NEAR(at(48, 8, 2), 128, 2);
}

} // namespace
} // namespace fixed_programmable_picture_tests
