/*
 * Sets up skin buffers for skinning in the shader and feeds their materials the bone palette. With
 * a driver present, prepareBuffer attaches the skin streams and moves the shared data to static
 * storage. When a buffer is drawn, onRender leads to applySkinning, which updates the palette and
 * writes it to the parameters that getHardwareData found on the material's renderer.
 */
#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"

#include "vantor/collada/CSkinData.h"
#include "vantor/collada/IMesh.h"
#include "vantor/collada/SSkinBuffer.h"
#include "vantor/collada/SSkinState.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/IBuffer.h"

#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include <algorithm>
#include <vector>

namespace vantor::collada::detail {

bool CHardwareMatrixSkinTechnique::isTechniqueSupported(uint32_t attributeMask, uint32_t boneArraySize,
                                                        uint32_t boneCount) {
    constexpr uint32_t kSkinPair = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
    // The zero test matters for a skin without bones, where 0 >= 0 alone would pass. An array of
    // 60 takes 60 bones but not 61.
    return (attributeMask & kSkinPair) == kSkinPair && boneArraySize != 0 && boneArraySize >= boneCount;
}

bool CHardwareMatrixSkinTechnique::isSupported(uint32_t attributeMask, uint32_t boneArraySize, uint32_t boneCount) {
    if (!isTechniqueSupported(attributeMask, boneArraySize, boneCount)) {
        return false;
    }
    makeDataBufferStatic();
    return true;
}

void CHardwareMatrixSkinTechnique::makeDataBufferStatic() {
    if (m_skin == nullptr) {
        return;
    }
    if (const Ptr<video::IBuffer> data = m_skin->peekDataBuffer()) {
        data->switchToStatic();
    }
}

uint32_t CHardwareMatrixSkinTechnique::prepareBuffer(SSkinBuffer& buffer, const scene::CMeshBuffer& source,
                                                     video::IVideoDriver* driver, bool /*keepOff*/,
                                                     const SBufferSettings& /*settings*/) {
    if (driver != nullptr) {
        attachSkinStreams(buffer, source, *driver);
        makeDataBufferStatic();
    }
    return 0;
}

const CHardwareMatrixSkinTechnique::SHardwareData&
CHardwareMatrixSkinTechnique::getHardwareData(const video::CMaterialRenderer& renderer) {
    // A new entry starts with both ids at 0xFFFF, and the scan runs only on insertion, so a
    // renderer with neither parameter is remembered too. The returned reference survives later
    // insertions, because unordered_map does not move its elements.
    const auto [entry, inserted] = m_hardwareData.try_emplace(&renderer);
    if (inserted) {
        for (uint16_t id = 0; id < renderer.getParameterCount(); ++id) {
            const uint8_t semantic = renderer.getParameter(id).semantic;
            // The first parameter with a semantic wins: if ids 3 and 7 both carry bone matrices, 3
            // is kept.
            if (semantic == video::ESPS_BONE_MATRICES && entry->second.boneMatrices == 0xFFFF) {
                entry->second.boneMatrices = id;
            } else if (semantic == video::ESPS_WEIGHT_MASK && entry->second.weightMask == 0xFFFF) {
                entry->second.weightMask = id;
            }
        }
    }
    return entry->second;
}

void CHardwareMatrixSkinTechnique::applySkinning(uint32_t /*bufferIndex*/, SSkinBuffer& buffer,
                                                 const scene::CMeshBuffer& /*source*/) {
    // Must precede the copy below, which reads m_state->palette.
    updatePalette();
    video::CMaterial* material = buffer.material.get();
    const video::CMaterialRenderer* renderer = material != nullptr ? material->getMaterialRenderer().get() : nullptr;
    if (renderer == nullptr) {
        return;
    }
    const SHardwareData& data = getHardwareData(*renderer);
    if (data.boneMatrices != 0xFFFF) {
        const video::SShaderParameterDef& parameter = renderer->getParameter(data.boneMatrices);
        // An array size of 0xFFFF is counted as a single matrix.
        const uint32_t elements = parameter.arraySize == 0xFFFF ? 1 : parameter.arraySize;
        // Sized to the parameter and not to the skeleton: an array of 60 with 22 bones gets 22
        // palette matrices and 38 default ones. The minimum in the copy also keeps a longer
        // palette from running past the vector.
        std::vector<core::matrix4> matrices(elements);
        std::copy_n(m_state->palette.begin(), std::min<std::size_t>(elements, m_state->palette.size()),
                    matrices.begin());
        material->setParameterRaw(data.boneMatrices, video::ESPVT_FLOAT4X4, matrices.data(), 0);
    }
    if (data.weightMask != 0xFFFF && m_skin != nullptr) {
        const uint32_t weights = m_skin->getWeightsPerVertex();
        // A skin with 2 weights per vertex gives (1, 1, 0, 0).
        const float mask[4] = {weights >= 1 ? 1.0f : 0.0f, weights >= 2 ? 1.0f : 0.0f, weights >= 3 ? 1.0f : 0.0f,
                               weights >= 4 ? 1.0f : 0.0f};
        material->setParameterRaw(data.weightMask, video::ESPVT_FLOAT4, mask, 0);
    }
}

} // namespace vantor::collada::detail

namespace vantor::collada::detail {

uint32_t CHardwareMatrixSkinTechnique::onRender(uint32_t pass, uint32_t bufferIndex, video::IVideoDriver* /*driver*/,
                                                SSkinBuffer& buffer, const scene::CMeshBuffer& source) {
    if (pass == 1) {
        applySkinning(bufferIndex, buffer, source);
    }
    return kBufferUnprocessed;
}

} // namespace vantor::collada::detail
