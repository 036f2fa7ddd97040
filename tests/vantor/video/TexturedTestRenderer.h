#pragma once

#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CFixedGLShaderManager.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/COpenGLES1Driver.h"
#include "vantor/video/SColor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vantor::testing {

// A vertex of the textured test quads: position, texture coordinates, colour.
struct STexturedVertex {
    float x, y;
    float u, v;
    uint32_t color;
};

// The renderer a test draws textures with, built in code for the driver's kind: the texture (a "Texture"
// parameter) times the vertex colour, or the vertex colour alone, positions through the world-view-projection
// matrix. OpenGL ES 2.0 gets a GLSL program, OpenGL ES 1.1 a fixed shader with one modulating unit. The render
// state is the pass's; by default depth test off, and blending with the source alpha when asked.
inline Ptr<video::CMaterialRenderer> makeTexturedTestRenderer(video::IVideoDriver& driver, const char* name,
                                                              bool textured, bool blend) {
    video::detail::renderpass::SRenderState state;
    using State = video::detail::renderpass::SRenderState;
    state.set(State::kDepthTestEnable, 0);
    if (blend) {
        state.set(State::kBlendEnable, 1);
        state.set(State::kSourceColorFactor, 4);      // source alpha
        state.set(State::kDestinationColorFactor, 5); // one minus source alpha
    }
    Ptr<video::IShader> shader;
    if (auto* es1 = dynamic_cast<video::COpenGLES1Driver*>(&driver)) {
        video::SFixedGLShaderFragmentState fragment;
        fragment.setActiveUnitCount(textured ? 1 : 0);
        // Smooth shading, as the programs interpolate their colours.
        video::SFixedGLShaderVertexState vertex;
        vertex.setShadeModel(video::SFixedGLShaderVertexState::ESM_SMOOTH);
        shader = es1->getFixedShaderManager()->getShader("", vertex, fragment);
    } else {
        auto* shaders = dynamic_cast<video::CGLSLShaderManager*>(driver.getShaderManager());
        if (shaders == nullptr) {
            return nullptr;
        }
        const auto source = [](const char* file, std::string text) {
            auto copy = std::make_shared<std::string>(std::move(text));
            return Ptr<io::IReadFile>(new io::CMemoryReadFile(copy->data(), static_cast<int32_t>(copy->size()), file,
                                                              std::shared_ptr<const void>(copy)));
        };
        const std::string vertex = "attribute vec4 Position;\n"
                                   "attribute vec2 TexCoord0;\n"
                                   "attribute vec4 Color0;\n"
                                   "uniform mat4 WorldViewProjectionMatrix;\n"
                                   "varying vec2 uv;\n"
                                   "varying vec4 color;\n"
                                   "void main() {\n"
                                   "    uv = TexCoord0;\n"
                                   "    color = Color0;\n"
                                   "    gl_Position = WorldViewProjectionMatrix * Position;\n"
                                   "}\n";
        const std::string fragment = textured ? "precision mediump float;\n"
                                                "uniform sampler2D Texture;\n"
                                                "varying vec2 uv;\n"
                                                "varying vec4 color;\n"
                                                "void main() { gl_FragColor = texture2D(Texture, uv) * color; }\n"
                                              : "precision mediump float;\n"
                                                "varying vec2 uv;\n"
                                                "varying vec4 color;\n"
                                                "void main() { gl_FragColor = color; }\n";
        const std::string base = std::string(name) + (textured ? "-textured" : "-colored");
        shader = shaders->loadShader(base.c_str(), (base + ".vert").c_str(), "", (base + ".frag").c_str(), "",
                                     source("v", vertex), source("f", fragment));
    }
    if (shader == nullptr) {
        return nullptr;
    }
    video::CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    if (!manager.beginMaterialRenderer(name, true) || !manager.beginTechnique("main", true) ||
        !manager.addRenderPass(shader.get(), state) || manager.endTechnique(true, 0) == nullptr) {
        return nullptr;
    }
    return manager.getMaterialRenderer(manager.endMaterialRenderer());
}

} // namespace vantor::testing
