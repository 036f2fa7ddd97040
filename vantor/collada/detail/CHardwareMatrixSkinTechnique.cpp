#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"

#include "vantor/collada/IMesh.h"
#include "vantor/collada/SSkinBuffer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"

namespace vantor::collada::detail {

bool CHardwareMatrixSkinTechnique::isTechniqueSupported(uint32_t attributeMask, uint32_t boneArraySize,
                                                        uint32_t boneCount) {
    constexpr uint32_t kSkinPair = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
    return (attributeMask & kSkinPair) == kSkinPair && boneArraySize != 0 && boneArraySize >= boneCount;
}

bool CHardwareMatrixSkinTechnique::isSupported(uint32_t attributeMask, uint32_t boneArraySize, uint32_t boneCount) {
    return isTechniqueSupported(attributeMask, boneArraySize, boneCount);
}

uint32_t CHardwareMatrixSkinTechnique::prepareBuffer(SSkinBuffer& buffer, const scene::CMeshBuffer& source,
                                                     video::IVideoDriver* driver, bool /*keepOff*/,
                                                     const SBufferSettings& /*settings*/) {
    if (driver != nullptr) {
        attachSkinStreams(buffer, source, *driver);
    }
    return 0;
}

void CHardwareMatrixSkinTechnique::applySkinning(uint32_t /*bufferIndex*/, SSkinBuffer& /*buffer*/,
                                                 const scene::CMeshBuffer& /*source*/) {
    updatePalette();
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
