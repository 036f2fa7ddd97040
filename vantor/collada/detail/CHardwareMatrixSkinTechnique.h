#pragma once

#include "vantor/collada/detail/ISkinTechnique.h"

#include <cstdint>
#include <unordered_map>

namespace vantor::collada::detail {

// Skins on the GPU: each buffer gets the skin's bone indices and weights as two vertex streams over the skin's
// shared GPU buffer, and the bone matrix palette goes to the material's "Bone Matrices" array.
class CHardwareMatrixSkinTechnique : public ISkinTechnique {
public:
    // The renderer's "Bone Matrices" and "Weight Mask" parameters; 0xFFFF for one it does not have.
    struct SHardwareData {
        uint16_t boneMatrices = 0xFFFF;
        uint16_t weightMask = 0xFFFF;
    };

    using ISkinTechnique::ISkinTechnique;

    // Whether a material technique can skin this skin on the GPU: its passes read both SkinWeights and
    // SkinIndices, and its first pass's "Bone Matrices" array holds every bone (the palette is never split).
    static bool isTechniqueSupported(uint32_t attributeMask, uint32_t boneArraySize, uint32_t boneCount);

    bool isSoftware() const override { return false; }
    uint32_t prepareBuffer(SSkinBuffer& buffer, const scene::CMeshBuffer& source, video::IVideoDriver* driver,
                           bool keepOff, const SBufferSettings& settings) override;
    // Brings the palette up to date and hands it to the buffer's material as its "Bone Matrices" array (entries
    // past the bones are identities), with the "Weight Mask" (1 for each weight a vertex has, else 0) when the
    // renderer has one.
    void applySkinning(uint32_t bufferIndex, SSkinBuffer& buffer, const scene::CMeshBuffer& source) override;
    // The static test; when it passes, the skin's shared data buffer (if made already) moves to static device
    // storage, uploaded once for every mesh and buffer of the skin.
    bool isSupported(uint32_t attributeMask, uint32_t boneArraySize, uint32_t boneCount) override;
    // Hands the palette to the material when the buffer is drawn (pass 1).
    uint32_t onRender(uint32_t pass, uint32_t bufferIndex, video::IVideoDriver* driver, SSkinBuffer& buffer,
                      const scene::CMeshBuffer& source) override;

    // The parameters of a renderer, looked up once per renderer.
    const SHardwareData& getHardwareData(const video::CMaterialRenderer& renderer);

private:
    void makeDataBufferStatic();

    std::unordered_map<const video::CMaterialRenderer*, SHardwareData> m_hardwareData;
};

} // namespace vantor::collada::detail
