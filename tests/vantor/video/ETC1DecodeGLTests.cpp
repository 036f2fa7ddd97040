#include "vantor/video/convertPixels.h"

#include "tests/support/GLTestContext.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using tests::GLTestContext;

constexpr GLenum kETC1RGB8 = 0x8D64; // GL_ETC1_RGB8_OES

// An ETC1 block from its fields. Individual mode: base colours are 4-bit values per channel; differential
// mode: the first base colour is 5 bits per channel and the second a signed 3-bit delta from it.
struct SBlock {
    bool differential;
    bool flip;
    int tables[2];
    int base[3];      // 4 bits (individual) or 5 bits (differential)
    int other[3];     // second 4-bit colour, or the 3-bit delta (-4 to 3)
    uint32_t indices; // the low word: most significant index bits in the upper half

    void write(uint8_t* out) const {
        for (int channel = 0; channel < 3; ++channel) {
            out[channel] = differential ? static_cast<uint8_t>((base[channel] << 3) | (other[channel] & 7))
                                        : static_cast<uint8_t>((base[channel] << 4) | other[channel]);
        }
        out[3] = static_cast<uint8_t>((tables[0] << 5) | (tables[1] << 2) | (differential ? 2 : 0) | (flip ? 1 : 0));
        out[4] = static_cast<uint8_t>(indices >> 24);
        out[5] = static_cast<uint8_t>(indices >> 16);
        out[6] = static_cast<uint8_t>(indices >> 8);
        out[7] = static_cast<uint8_t>(indices);
    }
};

// Blocks covering both modes and both flip bits with every table on each side, all index values, colours at
// the clamping extremes, and the rest random; differential deltas always stay inside the 5-bit range.
std::vector<uint8_t> makeBlocks(int count) {
    std::mt19937 generator(1234);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator); };
    std::vector<uint8_t> data(static_cast<std::size_t>(count) * 8);
    for (int i = 0; i < count; ++i) {
        SBlock block{};
        block.differential = (i & 1) != 0;
        block.flip = (i & 2) != 0;
        block.tables[0] = (i / 4) % 8;
        block.tables[1] = (i / 32) % 8;
        block.indices = static_cast<uint32_t>(generator());
        for (int channel = 0; channel < 3; ++channel) {
            if (block.differential) {
                // Every fourth block sits at an end of the range, where the modifiers clamp.
                block.base[channel] = i % 16 < 4 ? 31 : i % 16 < 8 ? 0 : pick(0, 31);
                const int low = block.base[channel] - 4 < 0 ? -block.base[channel] : -4;
                const int high = block.base[channel] + 3 > 31 ? 31 - block.base[channel] : 3;
                block.other[channel] = pick(low, high);
            } else {
                block.base[channel] = i % 16 < 4 ? 15 : pick(0, 15);
                block.other[channel] = i % 16 < 4 ? 0 : pick(0, 15);
            }
        }
        block.write(&data[static_cast<std::size_t>(i) * 8]);
    }
    return data;
}

GLuint compileEtc1Stage(const detail::SGLFunctions& gl, GLenum kind, const char* source) {
    const GLuint shader = gl.createShader(kind);
    gl.shaderSource(shader, 1, &source, nullptr);
    gl.compileShader(shader);
    GLint ok = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// Draws the texture over the whole framebuffer with nearest sampling, so framebuffer pixel (x, y) shows texel
// (x, y) (row 0 at the bottom in both), and reads the framebuffer back as RGBA.
std::vector<uint8_t> drawTexture(const detail::SGLFunctions& gl, GLuint texture, int size) {
    const GLuint program = gl.createProgram();
    const GLuint vertex =
        compileEtc1Stage(gl, GL_VERTEX_SHADER,
                         "attribute vec2 position;\n"
                         "varying vec2 uv;\n"
                         "void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }\n");
    const GLuint fragment = compileEtc1Stage(gl, GL_FRAGMENT_SHADER,
                                             "precision mediump float;\n"
                                             "uniform sampler2D image;\n"
                                             "varying vec2 uv;\n"
                                             "void main() { gl_FragColor = texture2D(image, uv); }\n");
    gl.attachShader(program, vertex);
    gl.attachShader(program, fragment);
    gl.bindAttribLocation(program, 0, "position");
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.activeTexture(GL_TEXTURE0);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.uniform1i(gl.getUniformLocation(program, "image"), 0);
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl.bindBuffer(GL_ARRAY_BUFFER, 0);
    gl.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    gl.enableVertexAttribArray(0);
    gl.viewport(0, 0, size, size);
    gl.disable(GL_BLEND);
    gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    gl.readPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.disableVertexAttribArray(0);
    gl.useProgram(0);
    gl.deleteProgram(program);
    gl.deleteShader(vertex);
    gl.deleteShader(fragment);
    return pixels;
}

TEST(ETC1Decode, EqualsMesasDecodeOnEveryBlock) {
    constexpr int kSize = 64;
    const std::unique_ptr<GLTestContext> context = GLTestContext::create(EAGLRenderingAPI::OpenGLES2, kSize, kSize);
    if (context == nullptr) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    const detail::SGLFunctions& gl = detail::CProgrammableGLFunctionPointerSet::functions();
    const std::string extensions = reinterpret_cast<const char*>(gl.getString(GL_EXTENSIONS));
    if (extensions.find("GL_OES_compressed_ETC1_RGB8_texture") == std::string::npos) {
        GTEST_SKIP() << "this context decodes no ETC1";
    }
    const int blocks = (kSize / 4) * (kSize / 4);
    const std::vector<uint8_t> data = makeBlocks(blocks);

    GLuint texture = 0;
    gl.genTextures(1, &texture);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.compressedTexImage2D(GL_TEXTURE_2D, 0, kETC1RGB8, kSize, kSize, 0, static_cast<GLsizei>(data.size()),
                            data.data());
    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> mesa = drawTexture(gl, texture, kSize);
    gl.deleteTextures(1, &texture);
    ASSERT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<uint8_t> ours(static_cast<std::size_t>(kSize) * kSize * 4);
    ASSERT_TRUE(
        convertPixels(EPF_COMPRESSED_RGB8_ETC, data.data(), 0, EPF_R8G8B8A8, ours.data(), 0, kSize, kSize, false));
    int mismatches = 0;
    for (int y = 0; y < kSize && mismatches < 10; ++y) {
        for (int x = 0; x < kSize && mismatches < 10; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * kSize + x) * 4;
            if (std::memcmp(&ours[at], &mesa[at], 3) != 0) {
                ++mismatches;
                const int block = (y / 4) * (kSize / 4) + x / 4;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of block " << block << ": ours " << int(ours[at])
                              << " " << int(ours[at + 1]) << " " << int(ours[at + 2]) << ", Mesa " << int(mesa[at])
                              << " " << int(mesa[at + 1]) << " " << int(mesa[at + 2]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
