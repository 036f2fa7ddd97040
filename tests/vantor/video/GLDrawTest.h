#pragma once

#include "bkf/Globals.h"
#include "tests/vantor/video/GLDriverTest.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vantor::testing {

// A shader source file in memory.
inline Ptr<io::IReadFile> memorySource(const char* name, const std::string& text) {
    auto copy = std::make_shared<std::string>(text);
    return Ptr<io::IReadFile>(new io::CMemoryReadFile(copy->data(), static_cast<int32_t>(copy->size()), name,
                                                      std::shared_ptr<const void>(copy)));
}

// A pixel as glReadPixels gives it (RGBA bytes read as one little-endian word), opaque.
constexpr uint32_t rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | (uint32_t{blue} << 16) | (uint32_t{green} << 8) | red;
}

// A driver on a real context that can draw: positions in clip space (two floats) at attribute 0, texture
// coordinates at attribute 1, drawn in a flat colour or with the texture bound to unit 0 (OpenGL ES 2.0 through
// a small program of the test, OpenGL ES 1.1 through the fixed-function texture stage). The calling thread is
// the render thread; the viewport covers the whole test framebuffer, cleared to black.
class GLDrawTest : public GLDriverTest {
public:
    using Vertices = std::vector<float>;

protected:
    void SetUp() override {
        GLDriverTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
        if (!fixedFunction()) {
            buildPrograms();
        }
        startDevice();
    }

    // A new device (for instance after the call layer changed what the context reports).
    void startDevice() {
        driver = nullptr;
        device = nullptr;
        device = createDevice(app);
        ASSERT_NE(device, nullptr);
        driver = device->getVideoDriver();
        withDriver(device.get(), [&](auto& concrete) { concrete.setViewportImpl(core::rect<int>(0, 0, gl->width(), gl->height())); });
        driver->setClearColor(video::SColor(0xFF000000));
        driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
    }

    // A new device whose files are the bundle folder, filled first by writeBundle (for instance with the generated
    // built-in effects: vantor::testing::writeDefaultEffectsBundle).
    void startDeviceOverBundle(const std::filesystem::path& bundle, void (*writeBundle)(const std::filesystem::path&)) {
        writeBundle(bundle);
        app.GetFs().SetDataPath((bundle.string() + "/").c_str());
        startDevice();
    }

    void TearDown() override {
        driver = nullptr;
        device = nullptr;
        if (gl != nullptr && !fixedFunction()) {
            video::detail::SGLFunctions& f = functions();
            f.useProgram(0);
            f.deleteProgram(m_textured);
            f.deleteProgram(m_flat);
        }
    }

public:
    // The vertex buffer of the floats (two per position, then two texture coordinates when textured).
    Ptr<video::IBuffer> makeVertexBuffer(const Vertices& vertices, video::E_BUFFER_USAGE usage = video::EBU_STATIC) {
        auto* data = new uint8_t[vertices.size() * sizeof(float)];
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(float));
        return driver->createBuffer(video::EBT_VERTEX, usage, static_cast<uint32_t>(vertices.size() * sizeof(float)),
                                    data, true);
    }
    Ptr<video::IBuffer> makeIndexBuffer(const std::vector<uint16_t>& indices,
                                        video::E_BUFFER_USAGE usage = video::EBU_STATIC) {
        auto* data = new uint8_t[indices.size() * 2];
        std::memcpy(data, indices.data(), indices.size() * 2);
        return driver->createBuffer(video::EBT_INDEX, usage, static_cast<uint32_t>(indices.size() * 2), data, true);
    }
    // Positions, and texture coordinates interleaved after them when textured.
    Ptr<video::CVertexStreams> makeStreams(const Ptr<video::IBuffer>& buffer, bool textured) {
        const uint32_t mask = textured ? 0x3u : 0x1u;
        Ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
        const uint16_t stride = textured ? 16 : 8;
        (*streams)[0] = {buffer, 0, video::EVA_POSITION, video::EVAVT_FLOAT, 2, stride};
        if (textured) {
            (*streams)[1] = {buffer, 8, video::EVA_TEXCOORD0, video::EVAVT_FLOAT, 2, stride};
        }
        streams->setVertexCount(buffer->getSize() / stride);
        return streams;
    }
    // count vertices from vertex 0, or count indices naming vertices [0, vertexEnd).
    static video::CPrimitiveStream primitives(uint16_t type, uint32_t count, const Ptr<video::IBuffer>& indices = {},
                                              uint32_t vertexEnd = 0) {
        video::CPrimitiveStream stream;
        stream.indexBuffer = indices;
        stream.count = count;
        stream.endVertex = indices != nullptr ? vertexEnd : count;
        stream.indexType = indices != nullptr ? video::EIT_16BIT : video::EIT_NONE;
        stream.primitiveType = type;
        return stream;
    }

    // Draws in a flat colour, or with the texture of unit 0.
    void useFlatColor(uint8_t red, uint8_t green, uint8_t blue) {
        video::detail::SGLFunctions& f = functions();
        if (fixedFunction()) {
            f.disable(GL_TEXTURE_2D);
            f.color4f(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
        } else {
            f.useProgram(m_flat);
            f.uniform4f(f.getUniformLocation(m_flat, "color"), red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
        }
    }
    void useTexture() {
        video::detail::SGLFunctions& f = functions();
        if (fixedFunction()) {
            // Texturing is switched per unit: unit 0 is switched on and the driver's active unit left as it was.
            GLint active = GL_TEXTURE0;
            f.getIntegerv(GL_ACTIVE_TEXTURE, &active);
            f.activeTexture(GL_TEXTURE0);
            f.color4f(1.0f, 1.0f, 1.0f, 1.0f);
            f.enable(GL_TEXTURE_2D);
            f.activeTexture(static_cast<GLenum>(active));
        } else {
            f.useProgram(m_textured);
            f.uniform1i(f.getUniformLocation(m_textured, "image"), 0);
        }
    }

    void clear() { driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH); }

    // The framebuffer's pixels as 0xAABBGGRR words, row 0 at the bottom.
    std::vector<uint32_t> readPixels() {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(gl->width() * gl->height()));
        functions().readPixels(0, 0, gl->width(), gl->height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The same scene drawn with batching off, then on: both pictures and their draw calls.
    struct SBatchingComparison {
        std::vector<uint32_t> unbatched;
        std::vector<uint32_t> batched;
        int unbatchedCalls = 0;
        int batchedCalls = 0;

        std::size_t differingPixels() const {
            std::size_t differing = 0;
            for (std::size_t p = 0; p < unbatched.size() && p < batched.size(); ++p) {
                differing += unbatched[p] != batched[p] ? 1 : 0;
            }
            return differing;
        }
    };
    template <typename DrawScene> SBatchingComparison drawUnbatchedThenBatched(DrawScene&& drawScene) {
        SBatchingComparison result;
        auto calls = layer();
        const auto drawCalls = [&] { return calls->count("glDrawElements") + calls->count("glDrawArrays"); };
        drawScene();
        result.unbatched = readPixels();
        result.unbatchedCalls = drawCalls();
        clear();
        calls->resetCounts();
        driver->enableFeatures(video::EDF_BATCHING, true);
        drawScene();
        driver->enableFeatures(video::EDF_BATCHING, false);
        result.batched = readPixels();
        result.batchedCalls = drawCalls();
        return result;
    }
    // x from the left, y from the top.
    uint32_t pixelAt(int x, int y) {
        uint32_t pixel = 0;
        functions().readPixels(x, gl->height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    }
    static int channel(uint32_t pixel, int index) { return static_cast<int>((pixel >> (8 * index)) & 0xFF); }

    static constexpr uint32_t kBlack = rgb(0, 0, 0);
    static constexpr uint32_t kWhite = rgb(255, 255, 255);
    static constexpr uint32_t kRed = rgb(255, 0, 0);
    static constexpr uint32_t kGreen = rgb(0, 255, 0);
    static constexpr uint32_t kBlue = rgb(0, 0, 255);

    Ptr<CDevice> device;
    video::IVideoDriver* driver = nullptr;

private:
    GLuint compile(GLenum kind, const char* source) {
        video::detail::SGLFunctions& f = functions();
        const GLuint shader = f.createShader(kind);
        f.shaderSource(shader, 1, &source, nullptr);
        f.compileShader(shader);
        GLint compiled = 0;
        f.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(compiled, GL_TRUE) << source;
        return shader;
    }
    GLuint link(const char* fragmentSource) {
        static const char* const vertexSource = "attribute vec2 position;\n"
                                                "attribute vec2 uv;\n"
                                                "varying vec2 texcoord;\n"
                                                "void main() {\n"
                                                "    texcoord = uv;\n"
                                                "    gl_PointSize = 1.0;\n"
                                                "    gl_Position = vec4(position, 0.0, 1.0);\n"
                                                "}\n";
        video::detail::SGLFunctions& f = functions();
        const GLuint program = f.createProgram();
        const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
        const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
        f.attachShader(program, vertex);
        f.attachShader(program, fragment);
        f.bindAttribLocation(program, video::EVA_POSITION, "position");
        f.bindAttribLocation(program, video::EVA_TEXCOORD0, "uv");
        f.linkProgram(program);
        GLint linked = 0;
        f.getProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        f.deleteShader(vertex);
        f.deleteShader(fragment);
        return program;
    }
    void buildPrograms() {
        m_textured = link("precision mediump float;\n"
                          "uniform sampler2D image;\n"
                          "varying vec2 texcoord;\n"
                          "void main() { gl_FragColor = texture2D(image, texcoord); }\n");
        m_flat = link("precision mediump float;\n"
                      "uniform vec4 color;\n"
                      "void main() { gl_FragColor = color; }\n");
    }

    GLuint m_textured = 0;
    GLuint m_flat = 0;
};

} // namespace vantor::testing
