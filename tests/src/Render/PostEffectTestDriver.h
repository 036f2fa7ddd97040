#pragma once

// A null driver that records what the post-processing chain does with it: pushes and pops of render targets
// (named by their colour texture), clears and draws (named by the current material and the texture of its
// "texture0"), over render targets that keep their attachments. And materials of renderers that declare the
// parameters an effect looks up.
#include "tests/src/Render/SceneFrameTestScene.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vesk::test {

// An off-screen target that keeps its attachments; it takes the size of its first attachment.
class RecordingRenderTarget : public vantor::video::IRenderTarget {
public:
    explicit RecordingRenderTarget(vantor::video::IVideoDriver* driver) : IRenderTarget(driver, {-1, -1}) {}

    void bind() override {}
    void unbind() override { ++unbinds; }
    bool setTarget(vantor::video::E_RENDER_TARGET_ATTACHMENT point,
                   const vantor::Ptr<vantor::video::ITexture>& texture) override {
        if (!texture) {
            return false;
        }
        if (getWidth() < 0) {
            const vantor::core::dimension2d<int> size(static_cast<int>(texture->getWidth()),
                                                      static_cast<int>(texture->getHeight()));
            setSize(size);
            setViewport({0, 0, size.Width, size.Height});
        }
        attachments[point] = texture;
        return true;
    }
    std::string name() const {
        const auto color = attachments.find(vantor::video::ERTA_COLOR);
        return color != attachments.end() ? color->second->getName().c_str() : "?";
    }

    std::map<vantor::video::E_RENDER_TARGET_ATTACHMENT, vantor::Ptr<vantor::video::ITexture>> attachments;
    int unbinds = 0;
};

class RecordingPostDriver : public FrameTestDriver {
public:
    // Textures of any size, as the OpenGL ES drivers make them.
    RecordingPostDriver() {
        m_capabilities.set(kCapabilityNonSquareTextures);
        m_capabilities.set(kCapabilityNonPowerOfTwoTextures);
    }
    vantor::Ptr<vantor::video::IRenderTarget>
    createMultipleRenderTarget(vantor::video::E_ANTIALIASING_SETTING /*antialiasing*/) override {
        return vantor::Ptr<vantor::video::IRenderTarget>(new RecordingRenderTarget(this));
    }
    void pushRenderTarget(const vantor::Ptr<vantor::video::IRenderTarget>& target) override {
        if (!recording) {
            FrameTestDriver::pushRenderTarget(target);
            return;
        }
        log.push_back("push " + targetName(target.get()));
        FrameTestDriver::pushRenderTarget(target);
    }
    vantor::Ptr<vantor::video::IRenderTarget> popRenderTarget() override {
        if (!recording) {
            return FrameTestDriver::popRenderTarget();
        }
        log.push_back("pop " + targetName(getCurrentRenderTarget()));
        return FrameTestDriver::popRenderTarget();
    }
    void clearBuffers(uint32_t buffers) override {
        if (recording) {
            log.push_back("clear " + std::to_string(buffers));
        }
    }
    void drawImpl(const vantor::video::CVertexStreams* /*streams*/, const vantor::video::CPrimitiveStream& primitives,
                  vantor::video::CDriverBinding** /*binding*/) override {
        if (!recording) {
            return;
        }
        using PassState = vantor::video::detail::renderpass::SRenderState;
        const vantor::video::CMaterial* material = getCurrentMaterial();
        std::string entry = "draw " + std::string(material != nullptr ? material->getName() : "none");
        const uint16_t input =
            material != nullptr ? material->getMaterialRenderer()->getParameterID("texture0") : 0xFFFF;
        vantor::Ptr<vantor::video::ITexture> texture;
        if (input != 0xFFFF && material->getParameterTexture(input, 0, texture) && texture) {
            entry += std::string(" ") + texture->getName().c_str();
        }
        entry += " into " + targetName(getCurrentRenderTarget());
        log.push_back(entry);
        draws.push_back({primitives.count, getRequestedPassState().get(PassState::kDepthWriteEnable) != 0,
                         getRequestedPassState().get(PassState::kBlendEnable) != 0});
    }

    static std::string targetName(const vantor::video::IRenderTarget* target) {
        const auto* recorded = dynamic_cast<const RecordingRenderTarget*>(target);
        return recorded != nullptr ? recorded->name() : "screen";
    }

    struct SDraw {
        uint32_t vertices;
        bool depthWrite;
        bool blend;
    };
    // Off, the driver records nothing (and allocates nothing for it).
    bool recording = true;
    std::vector<std::string> log;
    std::vector<SDraw> draws;
};

// A material of a renderer with one pass-less technique per name of techniques (at least one) that declares the
// parameters; their values start at zero.
inline vantor::Ptr<vantor::video::CMaterial> makeParameterMaterial(
    std::initializer_list<std::pair<const char*, vantor::video::E_SHADER_PARAMETER_VALUE_TYPE>> parameters,
    uint8_t techniqueCount = 1, const char* name = "test") {
    using namespace vantor::video;
    std::vector<SShaderParameterDef> definitions;
    for (const auto& [parameter, type] : parameters) {
        definitions.emplace_back(parameter, ESPS_NONE, type, 1, 0xFFFFFFFF);
    }
    std::vector<CMaterialRenderer::STechnique> techniques;
    for (uint8_t t = 0; t < techniqueCount; ++t) {
        techniques.emplace_back(vantor::core::SSharedString("technique"), 0, nullptr);
    }
    const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(name, definitions, techniques));
    return CMaterial::allocate(renderer, name);
}

inline float floatParameter(const vantor::video::CMaterial& material, const char* name) {
    float value = -99.0f;
    material.getParameterFloat(material.getMaterialRenderer()->getParameterID(name), 0, value);
    return value;
}

} // namespace vesk::test
