#pragma once

#include "vantor/collada/detail/ISkinTechnique.h"
#include "vantor/video/CVertexStreams.h"

#include <cstdint>
#include <unordered_map>

namespace vantor::collada::detail {

// Skins on the processor: skinned positions (and normals, tangents and binormals) are written into per-draw
// vertex storage the driver hands out. On fixed-function drivers it can also write a per-vertex light vector
// into the colour stream for the two "Skinned Mesh" colour-generation modes. Serves every material technique.
class CSoftwareSkinTechnique : public ISkinTechnique {
public:
    // Colour-generation modes.
    static constexpr uint8_t kNoColorGeneration = 0;
    static constexpr uint8_t kDirectionalLight = 1; // "Skinned Mesh - ObjectSpace Directional Light"
    static constexpr uint8_t kPointLight = 2;       // "Skinned Mesh - ObjectSpace Point Light"

    struct SSoftwareColorGenData {
        // The material's "Light" parameter; bit 15 names a global parameter.
        uint16_t lightParameter = 0xFFFF;
    };

    using ISkinTechnique::ISkinTechnique;

    bool isSoftware() const override { return true; }
    uint32_t prepareBuffer(SSkinBuffer& buffer, const scene::CMeshBuffer& source, video::IVideoDriver* driver,
                           bool keepOff, const SBufferSettings& settings) override;
    // Skins the buffer's vertex range into its own Position, Normal, Tangent0 and Binormal0 streams (those
    // that have storage) at most once per frame while the keep flag is set. A buffer whose streams or
    // influence lists do not fit its vertex range is left as it is.
    void applySkinning(uint32_t bufferIndex, SSkinBuffer& buffer, const scene::CMeshBuffer& source) override;
    bool isSupported(uint32_t attributeMask, uint32_t boneArraySize, uint32_t boneCount) override;
    // Skins the buffer into the mesh's skinned storage when it is registered and when it is drawn (at most
    // once per frame while the keep flag is set).
    uint32_t onRender(uint32_t pass, uint32_t bufferIndex, video::IVideoDriver* driver, SSkinBuffer& buffer,
                      const scene::CMeshBuffer& source) override;

    // Whether results are reused within one frame; the mesh sets the default that preparing copies in.
    void setKeepDefault(bool keep) { m_keepDefault = keep; }
    void setKeep(bool keep) { m_keep = keep; }
    bool getKeep() const { return m_keep; }
    void setColorGeneration(uint8_t mode) { m_colorMode = mode; }
    uint8_t getColorGeneration() const { return m_colorMode; }

private:
    // Points the buffer's skinned streams at storage the mesh's buffers share, one float triple per vertex of
    // the source's vertex array (made on first need).
    void bindSkinnedStorage(SSkinBuffer& buffer, const video::CVertexStreams& source, video::IVideoDriver& driver);

    Ptr<video::IBuffer> m_storage[4];
    uint8_t m_colorMode = kNoColorGeneration;
    bool m_keep = false;
    bool m_keepDefault = false;
    // A buffer whose influences name vertices past its end is left unskinned; said once in the log.
    bool m_spanReported = false;
    // By (renderer id | technique << 16).
    std::unordered_map<uint64_t, SSoftwareColorGenData> m_colorGenData;
};

} // namespace vantor::collada::detail
