// Shadow volumes counted in a real stencil buffer (Mesa): the volumes the builder makes darken exactly the
// ground a caster shades from a point light, by the depth-pass count seen from outside and by the
// depth-fail count also from inside the volume.
#include "vantor/scene/CShadowVolumeBuilder.h"

#include "tools/vantor/TriangleMeshes.h"

#include "tests/support/GLTestContext.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::gl::EAGLRenderingAPI;
using tools::TriangleMesh;
using vantor::core::vector3df;
using vantor::scene::CShadowVolumeBuilder;
using vantor::scene::SShadowVolumeEntry;
using vantor::video::detail::SGLFunctions;
using Matrix = std::array<float, 16>;

constexpr int kStencilTargetSize = 64;
// The world seen from above spans -4 to 4 on x and y; the caster's light sits above the origin.
constexpr float kHalfWidth = 4.0f;
const vector3df kLight(0.0f, 0.0f, 6.0f);

// Column-major: the camera at height 10 looks down -z with y up, orthographic over the world square.
Matrix topDownView() {
    const float nearPlane = 0.1f;
    const float farPlane = 30.0f;
    const float depth = -2.0f / (farPlane - nearPlane);
    return {1 / kHalfWidth,
            0,
            0,
            0,
            0,
            1 / kHalfWidth,
            0,
            0,
            0,
            0,
            depth,
            0,
            0,
            0,
            depth * -10.0f - (farPlane + nearPlane) / (farPlane - nearPlane),
            1};
}

// A 90-degree perspective camera at the height, looking down -z.
Matrix perspectiveFrom(float height) {
    const float nearPlane = 0.01f;
    const float farPlane = 30.0f;
    const float a = (farPlane + nearPlane) / (nearPlane - farPlane);
    const float b = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    // clip z = a (z - height) + b, clip w = -(z - height).
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, a, -1, 0, 0, -a * height + b, height};
}

class ShadowVolumeStencilTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = tests::GLTestContext::create(EAGLRenderingAPI::OpenGLES2, kStencilTargetSize, kStencilTargetSize);
        if (context == nullptr) {
            GTEST_SKIP() << "no EGL display on this machine";
        }
        gl = &vantor::video::detail::CProgrammableGLFunctionPointerSet::functions();
        program = gl->createProgram();
        const GLuint vertex =
            compile(GL_VERTEX_SHADER, "attribute vec3 position;\n"
                                      "uniform mat4 transform;\n"
                                      "void main() { gl_Position = transform * vec4(position, 1.0); }\n");
        const GLuint fragment = compile(GL_FRAGMENT_SHADER, "precision mediump float;\n"
                                                            "uniform vec4 colour;\n"
                                                            "void main() { gl_FragColor = colour; }\n");
        gl->attachShader(program, vertex);
        gl->attachShader(program, fragment);
        gl->bindAttribLocation(program, 0, "position");
        gl->linkProgram(program);
        gl->deleteShader(vertex);
        gl->deleteShader(fragment);
        gl->useProgram(program);
        gl->enableVertexAttribArray(0);
        gl->bindBuffer(GL_ARRAY_BUFFER, 0);
        gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl->viewport(0, 0, kStencilTargetSize, kStencilTargetSize);
    }
    void TearDown() override {
        if (context != nullptr) {
            gl->disableVertexAttribArray(0);
            gl->useProgram(0);
            gl->deleteProgram(program);
        }
    }

    GLuint compile(GLenum kind, const char* source) {
        const GLuint shader = gl->createShader(kind);
        gl->shaderSource(shader, 1, &source, nullptr);
        gl->compileShader(shader);
        GLint ok = 0;
        gl->getShaderiv(shader, GL_COMPILE_STATUS, &ok);
        EXPECT_EQ(ok, GL_TRUE);
        return shader;
    }

    void setColour(float r, float g, float b) { gl->uniform4f(gl->getUniformLocation(program, "colour"), r, g, b, 1); }
    void draw(const vector3df* positions, const void* indices, uint32_t count, bool wide) {
        gl->vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vector3df), positions);
        gl->drawElements(GL_TRIANGLES, static_cast<GLsizei>(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                         indices);
    }
    void drawMesh(const TriangleMesh& mesh) {
        if (mesh.wideIndices) {
            draw(mesh.positions.data(), mesh.indices.data(), static_cast<uint32_t>(mesh.indices.size()), true);
        } else {
            const std::vector<uint16_t> narrow(mesh.indices.begin(), mesh.indices.end());
            draw(mesh.positions.data(), narrow.data(), static_cast<uint32_t>(narrow.size()), false);
        }
    }

    // Draws the ground (z = 0) and the caster in grey, counts the volume into the stencil buffer by the
    // chosen method, and paints red where the count is not zero. Answers the framebuffer as RGBA.
    std::vector<uint8_t> render(const Matrix& camera, const TriangleMesh& caster, const SShadowVolumeEntry& volume,
                                bool depthFail) {
        gl->uniformMatrix4fv(gl->getUniformLocation(program, "transform"), 1, GL_FALSE, camera.data());
        gl->clearColor(0, 0, 0, 1);
        gl->clearDepthf(1);
        gl->clearStencil(0);
        gl->colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl->depthMask(GL_TRUE);
        gl->stencilMask(0xFF);
        gl->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl->enable(GL_DEPTH_TEST);
        gl->depthFunc(GL_LESS);
        gl->disable(GL_CULL_FACE);
        gl->disable(GL_STENCIL_TEST);

        setColour(0.5f, 0.5f, 0.5f);
        TriangleMesh ground;
        ground.positions = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
        ground.indices = {0, 1, 2, 0, 2, 3};
        drawMesh(ground);
        drawMesh(caster);

        // The volume writes neither colour nor depth; both sides count, each its own way.
        gl->colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl->depthMask(GL_FALSE);
        gl->enable(GL_STENCIL_TEST);
        gl->stencilFunc(GL_ALWAYS, 0, 0xFF);
        if (depthFail) {
            gl->stencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
            gl->stencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
        } else {
            gl->stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
            gl->stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
        }
        draw(volume.vertices.data(), volume.getIndexData(), volume.indexCount, volume.hasWideIndices());

        // The shadowed area: a screen-covering quad wherever the count is not zero.
        gl->colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl->disable(GL_DEPTH_TEST);
        gl->stencilFunc(GL_NOTEQUAL, 0, 0xFF);
        gl->stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        const Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        gl->uniformMatrix4fv(gl->getUniformLocation(program, "transform"), 1, GL_FALSE, identity.data());
        setColour(1, 0, 0);
        TriangleMesh screen;
        screen.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        screen.indices = {0, 1, 2, 0, 2, 3};
        drawMesh(screen);
        gl->disable(GL_STENCIL_TEST);

        std::vector<uint8_t> pixels(kStencilTargetSize * kStencilTargetSize * 4);
        gl->readPixels(0, 0, kStencilTargetSize, kStencilTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
        return pixels;
    }

    // Whether the pixel under the world point (x, y), seen from above, is painted as shadowed.
    static bool shadowedAt(const std::vector<uint8_t>& pixels, float x, float y) {
        const int column = static_cast<int>((x + kHalfWidth) / (2 * kHalfWidth) * kStencilTargetSize);
        const int row = static_cast<int>((y + kHalfWidth) / (2 * kHalfWidth) * kStencilTargetSize);
        const uint8_t* pixel = &pixels[(static_cast<std::size_t>(row) * kStencilTargetSize + column) * 4];
        return pixel[0] == 255 && pixel[1] == 0;
    }

    std::unique_ptr<tests::GLTestContext> context;
    const SGLFunctions* gl = nullptr;
    GLuint program = 0;
};

// The box from (-1, -1, 1) to (1, 1, 2) under a light at height 6 shades the ground out to 1.5: seen from
// above, the ring between the box and 1.5 is shadowed; the box's own lit top and the open ground are not.
TEST_F(ShadowVolumeStencilTest, ABoxShadowsTheGroundAroundItFromAbove) {
    const TriangleMesh box = tools::makeBox({-1, -1, 1}, {1, 1, 2}, true);
    for (const bool silhouette : {false, true}) {
        for (const bool depthFail : {false, true}) {
            SCOPED_TRACE(std::string(silhouette ? "silhouette" : "lit triangles") +
                         (depthFail ? ", depth fail" : ", depth pass"));
            CShadowVolumeBuilder builder;
            builder.useSilhouette = silhouette;
            builder.depthFail = depthFail;
            builder.infinity = 8.0f; // the far ends stay inside the camera's depth range
            SShadowVolumeEntry volume;
            builder.build(volume, box.view(), &box, kLight, vantor::video::ELT_POINT, true);
            const std::vector<uint8_t> pixels = render(topDownView(), box, volume, depthFail);
            EXPECT_TRUE(shadowedAt(pixels, 1.25f, 0.1f));
            EXPECT_TRUE(shadowedAt(pixels, -0.1f, -1.3f));
            EXPECT_TRUE(shadowedAt(pixels, 1.3f, 1.3f));
            EXPECT_FALSE(shadowedAt(pixels, 0.1f, 0.1f)) << "the lit top of the box";
            EXPECT_FALSE(shadowedAt(pixels, 1.8f, 0.1f));
            EXPECT_FALSE(shadowedAt(pixels, -3.0f, 3.0f));
        }
    }
}

// A camera under the box, inside its volume, looking at the shadowed ground: the depth-fail count sees
// every pixel shadowed; the depth-pass count, whose entry faces lie behind the camera, sees none.
TEST_F(ShadowVolumeStencilTest, DepthFailCountsFromInsideTheVolume) {
    const TriangleMesh box = tools::makeBox({-1, -1, 1}, {1, 1, 2}, true);
    CShadowVolumeBuilder builder;
    builder.useSilhouette = true;
    builder.depthFail = true;
    builder.infinity = 8.0f;
    SShadowVolumeEntry volume;
    builder.build(volume, box.view(), &box, kLight, vantor::video::ELT_POINT, true);

    const std::vector<uint8_t> inside = render(perspectiveFrom(0.8f), box, volume, true);
    int shadowed = 0;
    for (std::size_t p = 0; p < inside.size(); p += 4) {
        shadowed += inside[p] == 255 && inside[p + 1] == 0;
    }
    EXPECT_EQ(shadowed, kStencilTargetSize * kStencilTargetSize);
    const std::vector<uint8_t> passCount = render(perspectiveFrom(0.8f), box, volume, false);
    EXPECT_FALSE(shadowedAt(passCount, 0.0f, 0.0f));
}

// A caster of 40,401 vertices: its volume needs 32-bit indices, and still shades the ring its border casts.
TEST_F(ShadowVolumeStencilTest, ACasterPast16BitIndicesShadowsWhole) {
    const std::string extensions = reinterpret_cast<const char*>(gl->getString(GL_EXTENSIONS));
    if (!context->isES3() && extensions.find("GL_OES_element_index_uint") == std::string::npos) {
        GTEST_SKIP() << "this context draws no 32-bit indices";
    }
    // 200 x 200 cells over -1..1 at height 1.5: shadow out to 1.5 * 6 / 4.5 = 1.33.
    TriangleMesh sheet = tools::makeGrid(200, 200, 1.5f);
    for (vector3df& p : sheet.positions) {
        p.X = p.X / 100.0f - 1.0f;
        p.Y = p.Y / 100.0f - 1.0f;
    }
    CShadowVolumeBuilder builder;
    builder.useSilhouette = true;
    builder.infinity = 8.0f;
    SShadowVolumeEntry volume;
    builder.build(volume, sheet.view(), &sheet, kLight, vantor::video::ELT_POINT, true);
    ASSERT_TRUE(volume.hasWideIndices());
    const std::vector<uint8_t> pixels = render(topDownView(), sheet, volume, false);
    EXPECT_TRUE(shadowedAt(pixels, 1.2f, 0.1f));
    EXPECT_TRUE(shadowedAt(pixels, -0.1f, 1.2f));
    EXPECT_FALSE(shadowedAt(pixels, 0.1f, 0.1f));
    EXPECT_FALSE(shadowedAt(pixels, 1.6f, 0.1f));
}

} // namespace
