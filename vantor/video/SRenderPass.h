#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/IShader.h"
#include "vantor/video/SShaderParameterBinding.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <cstdint>

namespace vantor::video {

// One pass of a material renderer's technique: the shader it runs, its fixed-function states, and for each
// bindable parameter of the shader where the value comes from. The arrays live in the renderer's table block.
struct SRenderPass {
    // Entries of the binding table.
    static constexpr uint16_t kUnbound = 0xFFFF;
    static constexpr uint16_t kGlobalFlag = 0x8000;

    detail::renderpass::SRenderState renderState;
    Ptr<IShader> shader;
    // One entry per bindable shader parameter, stage 0's then stage 1's, each stage in the shader's parameter
    // order: a renderer parameter index, kGlobalFlag plus a global parameter id, or kUnbound.
    uint16_t* bindingTable = nullptr;
    // The bound shader parameters in three groups: material bindings, resource bindings (textures, lights and
    // the values derived from textures), global bindings; each group in shader order.
    SShaderParameterBinding* bindings = nullptr;
    // The shader parameters the driver supplies itself: each stage's automatic parameters, followed by the
    // bindable parameters of that stage the renderer left open.
    SAutomaticParameterID* automaticParameters = nullptr;
    uint16_t materialBindingCount = 0;
    uint16_t resourceBindingCount = 0;
    uint16_t automaticCount = 0;
    // Set when the render state changed (the driver applies it again and clears the flag).
    uint8_t stateChanged = 1;
    // Set with the previous flag; cleared when the technique's state hash is recomputed.
    uint8_t stateHashStale = 1;

    // Bindable parameters of a stage: those after the stage's automatic ones.
    static uint16_t getBindableCount(const IShader* shader, uint32_t stage) {
        return shader != nullptr
                   ? static_cast<uint16_t>(shader->getParameterCount(stage) - shader->getAutomaticParameterCount(stage))
                   : 0;
    }
    uint16_t getBindableCount() const { return getBindableCount(shader.get(), 0) + getBindableCount(shader.get(), 1); }
    // Bound parameters over the three groups.
    uint16_t getBindingCount() const {
        const uint32_t total = shader != nullptr ? shader->getParameterCount(0) + shader->getParameterCount(1) : 0;
        return static_cast<uint16_t>(total - automaticCount);
    }
    uint16_t getGlobalBindingCount() const {
        return static_cast<uint16_t>(getBindingCount() - materialBindingCount - resourceBindingCount);
    }
    const SShaderParameterBinding* getMaterialBindings() const { return bindings; }
    const SShaderParameterBinding* getResourceBindings() const { return bindings + materialBindingCount; }
    const SShaderParameterBinding* getGlobalBindings() const {
        return bindings + materialBindingCount + resourceBindingCount;
    }
};

} // namespace vantor::video
