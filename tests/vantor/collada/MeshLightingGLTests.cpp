// A scene built from a database (a mesh with its material, a camera's view and two point lights) drawn by the
// scene manager onto a Mesa context and read back: the light inside the view's reach lights the mesh, the one
// outside it is never handed to the driver. The draws reach OpenGL ES through a small driver of this test: the
// null driver with drawImpl lighting the streams' positions and normals per vertex with the driver's dynamic
// lights, in the material's "Color".
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <string>

namespace {

using namespace vantor::collada;
using namespace vantor::video;
using vantor::Ptr;

// The test takes a scene from database bytes to pixels. WriteLitScene produces the bytes, the
// database builds nodes from them and asks LitMaterialFactory for the material, and the scene
// manager picks what to draw and calls LitTestDriver with the transforms and lights it chose.
// Factory and driver share one convention: the colour is parameter 0 of the material. The GL
// context has to exist before the driver and outlive it, because the driver creates its program in
// its constructor and deletes it in its destructor.
constexpr int kSize = 64;
// Sizes the uniform uploads of drawImpl and has to equal the 4 written in the vertex shader's
// arrays and loop.
constexpr int kLightSlots = 4;

// The compile status is not read here. A broken shader leaves the program unlinked, useProgram
// then records GL_INVALID_OPERATION, and the test finds it through getError after the draw.
GLuint compileLit(const detail::SGLFunctions& gl, GLenum kind, const char* source) {
    const GLuint shader = gl.createShader(kind);
    gl.shaderSource(shader, 1, &source, nullptr);
    gl.compileShader(shader);
    return shader;
}

// Positions (attribute 0) and normals (attribute 16) of the streams, lit by up to four point lights without
// attenuation: colour = material colour x sum of light colour x max(N.L, 0).
class LitTestDriver : public CNullDriver {
public:
    explicit LitTestDriver(const detail::SGLFunctions& gl) : CNullDriver(nullptr, {kSize, kSize}), m_gl(gl) {
        registerGlobalParameters(8, kLightSlots, 0, 8);
        const GLuint vertex =
            compileLit(gl, GL_VERTEX_SHADER,
                       "attribute vec3 position;\nattribute vec3 normal;\n"
                       "uniform mat4 world;\nuniform mat4 view;\nuniform mat4 projection;\n"
                       "uniform vec3 lightPosition[4];\nuniform vec3 lightColor[4];\nuniform int lightCount;\n"
                       "varying vec3 lit;\n"
                       "void main() {\n"
                       "  vec4 p = world * vec4(position, 1.0);\n"
                       "  vec3 n = normalize(mat3(world) * normal);\n"
                       "  lit = vec3(0.0);\n"
                       "  for (int i = 0; i < 4; ++i) {\n"
                       "    if (i < lightCount) { lit += lightColor[i] * max(dot(n, normalize(lightPosition[i] - "
                       "p.xyz)), 0.0); }\n"
                       "  }\n"
                       "  gl_Position = projection * view * p;\n"
                       "}\n");
        const GLuint fragment = compileLit(gl, GL_FRAGMENT_SHADER,
                                           "precision mediump float;\nuniform vec4 color;\nvarying vec3 lit;\n"
                                           "void main() { gl_FragColor = vec4(color.rgb * lit, 1.0); }\n");
        m_program = gl.createProgram();
        gl.attachShader(m_program, vertex);
        gl.attachShader(m_program, fragment);
        // Attribute locations take effect at link time, so both are bound before linkProgram. The
        // normal stream has number 16 in the engine but uses GL location 1 here.
        gl.bindAttribLocation(m_program, 0, "position");
        gl.bindAttribLocation(m_program, 1, "normal");
        gl.linkProgram(m_program);
        // An attached shader is only marked for deletion and goes away with the program, so the
        // destructor has just the program to delete.
        gl.deleteShader(vertex);
        gl.deleteShader(fragment);
    }
    ~LitTestDriver() override { m_gl.deleteProgram(m_program); }

    void clearBuffers(uint32_t /*buffers*/) override {
        m_gl.clearColor(0, 0, 0, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
    }
    void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                  CDriverBinding** /*binding*/) override {
        // Magenta stays in place when no material is set, which would show in the pixels as a blue
        // part that no light or material of this scene has.
        float color[4] = {1, 0, 1, 1};
        if (getCurrentMaterial() != nullptr) {
            getCurrentMaterial()->getParameterVector4(0, 0, color);
        }
        // Uniform calls act on the program in use, so this precedes all of them.
        m_gl.useProgram(m_program);
        const auto uniformMatrix = [this](const char* name, E_TRANSFORMATION_STATE kind) {
            m_gl.uniformMatrix4fv(m_gl.getUniformLocation(m_program, name), 1, GL_FALSE, &getTransform(kind)[0]);
        };
        uniformMatrix("world", ETS_WORLD);
        uniformMatrix("view", ETS_VIEW);
        uniformMatrix("projection", ETS_PROJECTION);
        m_gl.uniform4fv(m_gl.getUniformLocation(m_program, "color"), 1, color);
        float positions[3 * kLightSlots] = {};
        float colors[3 * kLightSlots] = {};
        // Light i fills floats 3i to 3i + 2, so light 1 goes to 3, 4 and 5. The arrays hold
        // kLightSlots lights, and the count must not exceed that.
        for (uint16_t i = 0; i < getDynamicLightCount(); ++i) {
            const CLight& light = *getDynamicLight(i);
            const vantor::core::vector3df at = light.getTransform()->getTranslation();
            positions[3 * i] = at.X;
            positions[3 * i + 1] = at.Y;
            positions[3 * i + 2] = at.Z;
            colors[3 * i] = light.getDiffuseColor().r;
            colors[3 * i + 1] = light.getDiffuseColor().g;
            colors[3 * i + 2] = light.getDiffuseColor().b;
        }
        // Keeps the largest count of all draws, so a later draw with fewer lights cannot hide one
        // that was handed over before.
        lightsSeen = std::max<int>(lightsSeen, getDynamicLightCount());
        m_gl.uniform3fv(m_gl.getUniformLocation(m_program, "lightPosition"), kLightSlots, positions);
        m_gl.uniform3fv(m_gl.getUniformLocation(m_program, "lightColor"), kLightSlots, colors);
        m_gl.uniform1i(m_gl.getUniformLocation(m_program, "lightCount"), getDynamicLightCount());
        const vantor::video::SVertexStream* position = streams->findStream(EVA_POSITION);
        const vantor::video::SVertexStream* normal = streams->findStream(EVA_NORMAL);
        // On failure this returns from drawImpl alone: nothing is drawn, draws is not raised, and
        // the test carries on with a recorded failure.
        ASSERT_NE(normal, streams->end());
        m_gl.enableVertexAttribArray(0);
        m_gl.enableVertexAttribArray(1);
        // The pointers are addresses in client memory. OpenGL ES takes them as such only while no
        // buffer is bound to GL_ARRAY_BUFFER; the same holds for the indices below and
        // GL_ELEMENT_ARRAY_BUFFER.
        m_gl.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, position->stride,
                                 position->buffer->getClientData() + position->offset);
        m_gl.vertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, normal->stride,
                                 normal->buffer->getClientData() + normal->offset);
        m_gl.drawElements(GL_TRIANGLES, static_cast<GLsizei>(primitives.count), GL_UNSIGNED_SHORT,
                          primitives.indexBuffer->getClientData() + primitives.indexOffset);
        ++draws;
    }

    int draws = 0;
    int lightsSeen = 0;

private:
    const detail::SGLFunctions& m_gl;
    GLuint m_program = 0;
};

// Materials whose renderer's one parameter "Color" is the record's "diffuseColor".
class LitMaterialFactory : public CColladaFactory {
public:
    // Builds a fresh renderer with a single technique for the record. The colour is taken from the
    // record's first parameter without looking at its name, so the scene's materials must keep it
    // there.
    Ptr<CMaterial> createMaterial(const CColladaDatabase& /*database*/, IVideoDriver* /*driver*/,
                                  const TResRef<SMaterial>& record, CRootSceneNode* /*root*/) override {
        const SShaderParameterDef color("Color", ESPS_NONE, ESPVT_FLOAT4, 1, 0xFFFFFFFF);
        const Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
            "lit", {color}, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
        Ptr<CMaterial> material = CMaterial::allocate(renderer, record.get(SMaterial::id));
        float values[4] = {};
        const CResRef stored = record.get(SMaterial::parameters)[0].get(SMaterialParameter::values);
        for (uint32_t i = 0; i < 4; ++i) {
            // The four components lie 4 bytes apart, so blue (i = 2) is read at byte 8.
            values[i] = stored.advanced(4 * i).as<SFloatValue>().get(SFloatValue::value);
        }
        material->setParameterRaw(0, ESPVT_FLOAT4, values, 0);
        return material;
    }
};

// A white panel 4 wide facing the origin at z = 5; a red point light between them at z = 3 and a green one
// behind the origin at z = -50, each with a small reach.
std::string WriteLitScene() {
    tools::SMeshDatabaseSource source;
    source.meshes = {tools::MakeGridMesh("panel", 4, 4.0f)};
    source.materials = {{"white", {1, 1, 1, 1}}};
    // The colour words hold red in the lowest byte: 0xFF0000FF is the red lamp and 0xFF00FF00 the
    // green one.
    source.lights = {{"lamp", 1, 0xFF0000FFu, 1.0f, {1, 0, 0}}, {"far", 1, 0xFF00FF00u, 1.0f, {1, 0, 0}}};
    // Nodes refer to the lists above by index: the panel uses mesh 0 with material 0, while the
    // light nodes have -1 for the mesh and end with their light's index.
    source.nodes = {{"panel-node", {0, 0, 5}, {0, 0, 0, 1}, 0, {0}},
                    {"lamp-node", {0, 0, 3}, {0, 0, 0, 1}, -1, {}, 0},
                    {"far-node", {0, 0, -50}, {0, 0, 0, 1}, -1, {}, 1}};
    return tools::WriteMeshDatabase(source);
}

class MeshLightingGLTest : public tests::DatabaseTest {};

TEST_F(MeshLightingGLTest, LightInsideTheViewLightsTheMeshAndTheOneOutsideIsNotHandedOver) {
    // Declared first so that it is destroyed last, after the driver whose destructor still calls
    // into GL.
    const std::unique_ptr<tests::GLTestContext> context =
        tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kSize, kSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const detail::SGLFunctions& gl = detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kSize, kSize);
    const Ptr<LitTestDriver> driver(new LitTestDriver(gl));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));

    LitMaterialFactory factory;
    WriteData("lit.bdae", WriteLitScene());
    CColladaDatabase database("lit.bdae", &factory);
    const Ptr<CRootSceneNode> root = database.constructScene(driver.get());
    ASSERT_NE(root, nullptr);
    for (const char* name : {"lamp", "far"}) {
        const Ptr<vantor::scene::CLightSceneNode> light = root->findLight(name);
        ASSERT_NE(light, nullptr);
        // With a radius of 3 the lamp at z = 3 reaches from z = 0 to 6, in front of the camera,
        // and the far light from -53 to -47, wholly behind it. The volume is updated after the
        // radius it depends on.
        light->getLight()->setRadius(3.0f);
        light->updateLightVolume();
    }
    manager->getRootSceneNode()->addChild(root);

    // Looking down +z with a 90 degree field of view.
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1}));
    manager->getRootSceneNode()->addChild(camera);
    camera->setFovy(std::numbers::pi_v<float> / 2);
    camera->setAspect(1.0f);
    manager->setActiveCamera(camera);

    driver->clearBuffers(ECB_COLOR);
    manager->onAnimate(16.0f, false);
    manager->drawAll(nullptr, false, true);
    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(driver->draws, 1);
    // Two lights are in the scene, so a count of 1 shows that one was dropped before the draw.
    EXPECT_EQ(driver->lightsSeen, 1);

    uint8_t centre[4] = {};
    gl.readPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    EXPECT_GE(centre[0], 250) << "the red lamp faces the panel's centre";
    // The panel's lit side also faces z = -50 and the shader has no attenuation, so the green
    // light would show here at full strength if it reached the driver. Zero therefore proves the
    // culling, not mere distance.
    EXPECT_EQ(centre[1], 0) << "the green light behind the camera is culled";
    uint8_t edge[4] = {};
    // The panel spans 2 / 5 of the half view: pixels 19 to 44. Near its edge the lamp comes in at a slant.
    gl.readPixels(21, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, edge);
    // Pixel 21 looks at a point about 1.64 from the panel's centre, and the lamp is 2 in front of
    // it: the cosine is 2 / sqrt(4 + 1.64 * 1.64), about 0.77, or some 197 of 255. The bounds are
    // loose because light is computed at vertices and interpolated.
    EXPECT_GT(edge[0], 60);
    EXPECT_LT(edge[0], centre[0]);
    uint8_t outside[4] = {};
    gl.readPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    // Pixel 4 lies outside the panel's 19 to 44, so it still has the black of clearBuffers.
    EXPECT_EQ(outside[0], 0);
}

} // namespace
