// A scene of mesh nodes and a camera, animated, culled and drawn by the scene manager onto a Mesa context, read
// back. The draws reach OpenGL ES through a small driver of this test: the null driver with drawImpl drawing
// the positions of the streams in the current material's "Color".
#include "vantor/collada/CRectangleSceneNode.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/scene/SceneTestMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using namespace vantor::video;

constexpr int kSize = 64;

GLuint compile(const detail::SGLFunctions& gl, GLenum kind, const char* source) {
    const GLuint shader = gl.createShader(kind);
    gl.shaderSource(shader, 1, &source, nullptr);
    gl.compileShader(shader);
    return shader;
}

// Draws indexed triangles, or unindexed triangles and strips, of float positions with the three transforms and the
// material's colour.
class GLSceneTestDriver : public CNullDriver {
public:
    explicit GLSceneTestDriver(const detail::SGLFunctions& gl) : CNullDriver(nullptr, {kSize, kSize}), m_gl(gl) {
        const GLuint vertex =
            compile(gl, GL_VERTEX_SHADER,
                    "attribute vec3 position;\n"
                    "uniform mat4 world;\nuniform mat4 view;\nuniform mat4 projection;\n"
                    "void main() { gl_Position = projection * view * world * vec4(position, 1.0); }\n");
        const GLuint fragment = compile(gl, GL_FRAGMENT_SHADER,
                                        "precision mediump float;\nuniform vec4 color;\n"
                                        "void main() { gl_FragColor = color; }\n");
        m_program = gl.createProgram();
        gl.attachShader(m_program, vertex);
        gl.attachShader(m_program, fragment);
        gl.bindAttribLocation(m_program, 0, "position");
        gl.linkProgram(m_program);
        gl.deleteShader(vertex);
        gl.deleteShader(fragment);
    }
    ~GLSceneTestDriver() override { m_gl.deleteProgram(m_program); }

    void clearBuffers(uint32_t /*buffers*/) override {
        m_gl.clearColor(0, 0, 0, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
    }
    void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                  CDriverBinding** /*binding*/) override {
        float color[4] = {1, 0, 1, 1};
        if (getCurrentMaterial() != nullptr) {
            getCurrentMaterial()->getParameterVector4(0, 0, color);
        }
        m_gl.useProgram(m_program);
        const auto uniformMatrix = [this](const char* name, E_TRANSFORMATION_STATE kind) {
            m_gl.uniformMatrix4fv(m_gl.getUniformLocation(m_program, name), 1, GL_FALSE, &getTransform(kind)[0]);
        };
        uniformMatrix("world", ETS_WORLD);
        uniformMatrix("view", ETS_VIEW);
        uniformMatrix("projection", ETS_PROJECTION);
        m_gl.uniform4fv(m_gl.getUniformLocation(m_program, "color"), 1, color);
        const SVertexStream& positions = *streams->begin();
        m_gl.enableVertexAttribArray(0);
        m_gl.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, positions.stride,
                                 positions.buffer->getClientData() + positions.offset);
        if (primitives.isIndexed()) {
            m_gl.drawElements(GL_TRIANGLES, static_cast<GLsizei>(primitives.count), GL_UNSIGNED_SHORT,
                              primitives.indexBuffer->getClientData() + primitives.indexOffset);
        } else {
            m_gl.drawArrays(primitives.primitiveType == EPT_TRIANGLE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES,
                            static_cast<GLint>(primitives.firstVertex), static_cast<GLsizei>(primitives.count));
        }
        ++draws;
    }

    int draws = 0;

private:
    const detail::SGLFunctions& m_gl;
    GLuint m_program = 0;
};

// A mesh node at position holding one quad around its origin in the colour.
Ptr<vantor::scene::CMeshSceneNode> addQuad(vantor::scene::CSceneManager& manager, const float (&color)[4],
                                           bool transparent, float x0, float y0, float x1, float y1,
                                           const vector3df& position) {
    const Ptr<vantor::scene::CMesh> mesh(new vantor::scene::CMesh);
    mesh->addMeshBuffer(vesk::test::makeQuadBuffer(x0, y0, x1, y1, 0),
                        vesk::test::makeColorMaterial(color, transparent ? CMaterialRenderer::ETF_TRANSPARENT : 0),
                        nullptr);
    mesh->recalculateBoundingBox();
    const Ptr<vantor::scene::CMeshSceneNode> node(new vantor::scene::CMeshSceneNode(mesh, 1, position));
    manager.getRootSceneNode()->addChild(node);
    return node;
}

std::array<uint8_t, 3> pixelAt(const detail::SGLFunctions& gl, int x, int y) {
    uint8_t rgba[4] = {};
    gl.readPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

TEST(SceneDrawGL, MeshesDrawSolidThenTransparentBackToFront) {
    const std::unique_ptr<tests::GLTestContext> context =
        tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kSize, kSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const detail::SGLFunctions& gl = detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kSize, kSize);
    const Ptr<GLSceneTestDriver> driver(new GLSceneTestDriver(gl));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));

    // Looking down +z with a 90 degree field of view in a right-handed world: a point (x, y, z) lands at
    // -x / z, y / z.
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1}));
    manager->getRootSceneNode()->addChild(camera);
    camera->setFovy(std::numbers::pi_v<float> / 2);
    camera->setAspect(1.0f);
    manager->setActiveCamera(camera);

    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    const float yellow[4] = {1, 1, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    // Two solid halves across the lower half of the view, then two transparent squares in the middle, the
    // nearer one added first; and one quad behind the camera, which the culler drops.
    addQuad(*manager, red, false, 0, -100, 100, 0, {0, 0, 10});
    addQuad(*manager, green, true, -1, -1, 1, 1, {0, 0, 5});
    addQuad(*manager, blue, false, -100, -100, 0, 0, {0, 0, 10});
    addQuad(*manager, yellow, true, -3, -3, 3, 3, {0, 0, 9});
    addQuad(*manager, red, false, -100, -100, 100, 100, {0, 0, -10});

    driver->clearBuffers(ECB_COLOR);
    manager->onAnimate(16.0f, false);
    manager->drawAll(nullptr, false, true);
    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(driver->draws, 4);

    using Pixel = std::array<uint8_t, 3>;
    const struct {
        int x, y;
        Pixel expected;
        const char* what;
    } probes[] = {
        {5, 10, {255, 0, 0}, "red left half"},
        {58, 10, {0, 0, 255}, "blue right half"},
        {5, 55, {0, 0, 0}, "background above"},
        {23, 30, {255, 255, 0}, "yellow around the middle, over the solid halves"},
        {32, 30, {0, 255, 0}, "green in the middle, over the farther yellow"},
        {36, 36, {0, 255, 0}, "green near its corner"},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(pixelAt(gl, probe.x, probe.y), probe.expected) << probe.what;
    }
}

// A rectangle seen through identity view and projection lands at the node's screen place with its size,
// spun by its rotation offset.
TEST(SceneDrawGL, RectangleCoversItsSquareOnTheScreen) {
    const std::unique_ptr<tests::GLTestContext> context =
        tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kSize, kSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const detail::SGLFunctions& gl = detail::CProgrammableGLFunctionPointerSet::functions();
    gl.viewport(0, 0, kSize, kSize);
    const Ptr<GLSceneTestDriver> driver(new GLSceneTestDriver(gl));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 10}, {0, 0, 0}));
    manager->getRootSceneNode()->addChild(camera);
    camera->updateAbsolutePosition();
    manager->setActiveCamera(camera);

    // The node at (0.4, 0.4, 4) sits at screen (0.2, 0.2); a quarter-unit size spans half a unit each way.
    const float white[4] = {1, 1, 1, 1};
    vantor::collada::CRectangleSceneNode::SCreation creation;
    creation.width = 0.25f;
    creation.height = 0.25f;
    const Ptr<vantor::collada::CRectangleSceneNode> square(
        new vantor::collada::CRectangleSceneNode(driver.get(), creation, vantor::collada::CColladaDatabase(nullptr)));
    square->setMaterial(vesk::test::makeColorMaterial(white));
    square->setPosition({0.4f, 0.4f, 4});
    manager->getRootSceneNode()->addChild(square);
    square->updateAbsolutePosition();

    using Pixel = std::array<uint8_t, 3>;
    const Pixel lit{255, 255, 255};
    const Pixel dark{0, 0, 0};
    const auto drawn = [&](float offset) {
        square->setRotation(0, offset);
        driver->clearBuffers(ECB_COLOR);
        int drawContext = 0;
        square->render(&drawContext);
        EXPECT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    };
    // Upright: x and y from -0.3 to 0.7, pixels 22 to 54.
    drawn(0);
    EXPECT_EQ(pixelAt(gl, 38, 38), lit);
    EXPECT_EQ(pixelAt(gl, 24, 24), lit);
    EXPECT_EQ(pixelAt(gl, 52, 52), lit);
    EXPECT_EQ(pixelAt(gl, 18, 38), dark);
    EXPECT_EQ(pixelAt(gl, 58, 38), dark);
    EXPECT_EQ(pixelAt(gl, 38, 58), dark);
    // An eighth turn: a diamond round the same centre, its corners cut and its tips beyond the square.
    drawn(std::numbers::pi_v<float> / 4);
    EXPECT_EQ(pixelAt(gl, 38, 38), lit);
    EXPECT_EQ(pixelAt(gl, 24, 24), dark);
    EXPECT_EQ(pixelAt(gl, 38, 58), lit);
}

} // namespace
