/*
 * Lets scene tests check real pixels: the constructor links one small shader program, drawImpl
 * feeds it each primitive stream straight from client memory, and readPixelRGB reads the outcome
 * back. The GL context must be current during construction, drawing and destruction, since all
 * three call GL. The function table is kept by reference and has to outlive the driver.
 */
#pragma once

// A small driver for scene tests on a real OpenGL ES 2.0 context (Mesa): the null driver whose drawImpl draws
// the positions of the streams with the three transforms in one flat colour. The colour is the current
// material's float4 "Color" (parameter 0), or what colorOf answers for materials without one; with
// tintByVertexColor, streams that carry 4-byte colours multiply it by each vertex's colour.
#include "vantor/video/CMaterial.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <array>
#include <functional>

namespace vesk::test {

class GLSceneTestDriver : public vantor::video::CNullDriver {
public:
    GLSceneTestDriver(const vantor::video::detail::SGLFunctions& gl, int size)
        : CNullDriver(nullptr, {size, size}), m_gl(gl) {
        const GLuint vertex =
            compile(GL_VERTEX_SHADER, "attribute vec3 position;\nattribute vec4 vertexColor;\nvarying vec4 tint;\n"
                                      "uniform mat4 world;\nuniform mat4 view;\nuniform mat4 projection;\n"
                                      "void main() { gl_Position = projection * view * world * vec4(position, 1.0);\n"
                                      "  tint = vertexColor; }\n");
        // GLSL ES gives fragment shaders no default float precision, so without the precision line
        // this source would not compile.
        const GLuint fragment =
            compile(GL_FRAGMENT_SHADER, "precision mediump float;\nuniform vec4 color;\nvarying vec4 tint;\n"
                                        "void main() { gl_FragColor = color * tint; }\n");
        m_program = gl.createProgram();
        gl.attachShader(m_program, vertex);
        gl.attachShader(m_program, fragment);
        // Attribute locations take effect only at link time, so both bindings must come before
        // linkProgram; drawImpl relies on 0 for positions and 1 for colours.
        gl.bindAttribLocation(m_program, 0, "position");
        gl.bindAttribLocation(m_program, 1, "vertexColor");
        gl.linkProgram(m_program);
        // A shader attached to a program is only marked for deletion, and goes away together with
        // the program.
        gl.deleteShader(vertex);
        gl.deleteShader(fragment);
    }
    ~GLSceneTestDriver() override { m_gl.deleteProgram(m_program); }

    // Clears colour only, whatever buffers the caller names.
    void clearBuffers(uint32_t /*buffers*/) override {
        m_gl.clearColor(0, 0, 0, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
    }
    void drawImpl(const vantor::video::CVertexStreams* streams, const vantor::video::CPrimitiveStream& primitives,
                  vantor::video::CDriverBinding** /*binding*/) override {
        using namespace vantor::video;
        // Magenta remains when neither the material nor colorOf supplies a colour.
        std::array<float, 4> color = {1, 0, 1, 1};
        CMaterial* material = getCurrentMaterial();
        float materialColor[4];
        if (material != nullptr && material->getParameterVector4(0, 0, materialColor)) {
            color = {materialColor[0], materialColor[1], materialColor[2], materialColor[3]};
        } else if (colorOf) {
            color = colorOf(primitives);
        }
        m_gl.useProgram(m_program);
        const auto uniformMatrix = [this](const char* name, E_TRANSFORMATION_STATE kind) {
            // OpenGL ES 2.0 accepts only GL_FALSE for the transpose argument, so the 16 floats go
            // out in the order they are stored.
            m_gl.uniformMatrix4fv(m_gl.getUniformLocation(m_program, name), 1, GL_FALSE, &getTransform(kind)[0]);
        };
        uniformMatrix("world", ETS_WORLD);
        uniformMatrix("view", ETS_VIEW);
        uniformMatrix("projection", ETS_PROJECTION);
        m_gl.uniform4fv(m_gl.getUniformLocation(m_program, "color"), 1, color.data());
        const SVertexStream& positions = *streams->findStream(EVA_POSITION);
        m_gl.enableVertexAttribArray(0);
        // A client memory address works here only while no buffer object is bound to
        // GL_ARRAY_BUFFER; otherwise GL would read it as an offset into that buffer. The index
        // pointer below depends on GL_ELEMENT_ARRAY_BUFFER in the same way.
        m_gl.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, positions.stride,
                                 positions.buffer->getClientData() + positions.offset);
        const SVertexStream* colors = streams->findStream(EVA_COLOR0);
        if (tintByVertexColor && colors != streams->end() && colors->componentCount == 4 &&
            colors->componentType == EVAVT_UNSIGNED_BYTE) {
            m_gl.enableVertexAttribArray(1);
            // Normalised bytes: 255 arrives in the shader as 1.0.
            m_gl.vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, colors->stride,
                                     colors->buffer->getClientData() + colors->offset);
        } else {
            // The enabled state outlives a draw call, so an earlier tinted draw has to be undone.
            // With the array off, the constant white leaves the flat colour as it is.
            m_gl.disableVertexAttribArray(1);
            m_gl.vertexAttrib4f(1, 1, 1, 1, 1);
        }
        // Indexed by the numeric value of primitiveType, so the entries must keep the order of
        // that enumeration.
        constexpr GLenum modes[] = {GL_POINTS,         GL_LINE_STRIP,   GL_LINE_LOOP, GL_LINES,
                                    GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES};
        const GLenum mode = modes[primitives.primitiveType];
        if (primitives.isIndexed()) {
            m_gl.drawElements(mode, static_cast<GLsizei>(primitives.count),
                              primitives.indexType == EIT_32BIT ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                              primitives.indexBuffer->getClientData() + primitives.indexOffset);
        } else {
            m_gl.drawArrays(mode, static_cast<GLint>(primitives.firstVertex), static_cast<GLsizei>(primitives.count));
        }
        ++draws;
    }

    int draws = 0;
    bool tintByVertexColor = false;
    std::function<std::array<float, 4>(const vantor::video::CPrimitiveStream&)> colorOf;

private:
    GLuint compile(GLenum kind, const char* source) const {
        const GLuint shader = m_gl.createShader(kind);
        m_gl.shaderSource(shader, 1, &source, nullptr);
        m_gl.compileShader(shader);
        return shader;
    }

    const vantor::video::detail::SGLFunctions& m_gl;
    GLuint m_program = 0;
};

// The red, green and blue bytes of one pixel of the current framebuffer (row 0 at the bottom).
inline std::array<uint8_t, 3> readPixelRGB(const vantor::video::detail::SGLFunctions& gl, int x, int y) {
    uint8_t rgba[4] = {};
    // RGBA with unsigned bytes is the one format OpenGL ES 2.0 guarantees for reading pixels, so
    // alpha is fetched too and then dropped.
    gl.readPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

} // namespace vesk::test
