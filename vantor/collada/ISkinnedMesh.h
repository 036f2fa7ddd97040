#pragma once

#include "vantor/collada/IMesh.h"

#include <cstdint>

namespace vantor::collada {

// What skinned and modular skinned meshes share: the skinning switch, the mask of buffers whose skinned data
// stays bound between draws (one bit per buffer), and the transformation rule of skinned output, which is
// already in world space.
class ISkinnedMesh : public IMesh {
public:
    using IMesh::IMesh;

    // Readies buffer i for skinning with the technique its material asks for.
    virtual void prepareBuffer(uint32_t index) = 0;
    // Readies buffer i and skins it now.
    virtual void skinBuffer(uint32_t index) = 0;
    // Whether some buffer is skinned on the processor.
    virtual bool usesSoftwareSkinning() = 0;
    virtual void setSkinningEnabled(bool on) { m_skinningEnabled = on; }
    bool isSkinningEnabled() const { return m_skinningEnabled; }

    // Skinned meshes keep their box.
    void setBoundingBox(const core::aabbox3df& /*box*/) override {}
    uint32_t getPendingBufferMask() const override { return m_bufferMask; }
    // The identity while skinning is on or buffer 0's skinned data is kept, else the node's matrix.
    void setTransform(video::IVideoDriver* driver, const core::matrix4& nodeMatrix) override;
    virtual void getTransform(core::matrix4& out, const core::matrix4& nodeMatrix) const;

protected:
    bool usesWorldSpaceOutput() const { return m_skinningEnabled || (m_bufferMask & 1u) != 0; }
    void setBufferBit(uint32_t index, bool set) {
        if (index < 32) {
            m_bufferMask = set ? m_bufferMask | (1u << index) : m_bufferMask & ~(1u << index);
        }
    }

    bool m_skinningEnabled = true;
    uint32_t m_bufferMask = 0;
};

} // namespace vantor::collada
