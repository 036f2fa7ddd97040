#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::scene {
class CMeshBuffer;
class ISceneNode;
} // namespace vantor::scene

namespace vantor::video {
class CMaterialRenderer;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::collada {
class CSkinData;
struct SBufferSettings;
struct SSkinBuffer;
struct SSkinState;
} // namespace vantor::collada

namespace vantor::collada::detail {

// A way of skinning the buffers of a skinned mesh, made for one skin and the mesh's skin state (both owned by
// the mesh). The base does the work both ways share: finding the bone nodes under the root, computing the
// palette and giving a buffer its skin streams.
class ISkinTechnique {
public:
    ISkinTechnique(CSkinData* skin, SSkinState* state) : m_skin(skin), m_state(state) {}
    virtual ~ISkinTechnique() = default;
    ISkinTechnique(const ISkinTechnique&) = delete;
    ISkinTechnique& operator=(const ISkinTechnique&) = delete;

    // Whether the buffer's position and normal streams are private copies written on the processor.
    virtual bool isSoftware() const = 0;
    // While the palette is stale: refreshes the bone nodes, sizes the palette to the bone count (new entries
    // identity) and sets palette[i] = bone i's absolute matrix x its inverse bind matrix (bones without a node
    // keep the entry they had).
    virtual void updatePalette();
    // Readies a buffer whose chosen technique differs from the one that last prepared it; answers the bit
    // the mesh records for the buffer.
    virtual uint32_t prepareBuffer(SSkinBuffer& buffer, const scene::CMeshBuffer& source, video::IVideoDriver* driver,
                                   bool keepOff, const SBufferSettings& settings) = 0;
    // Produces the skinned result of one buffer.
    virtual void applySkinning(uint32_t bufferIndex, SSkinBuffer& buffer, const scene::CMeshBuffer& source) = 0;
    // Whether the technique can serve a material technique whose passes read the attributes of
    // attributeMask and whose first pass offers boneArraySize "Bone Matrices" (0: no such parameter).
    virtual bool isSupported(uint32_t attributeMask, uint32_t boneArraySize, uint32_t boneCount) = 0;
    virtual void setRootNode(scene::ISceneNode* root) { m_root = root; }
    // Called on every draw of the buffer (pass 0 registers it, pass 1 draws it); answers what the mesh answers
    // its node (IMesh.h).
    virtual uint32_t onRender(uint32_t pass, uint32_t bufferIndex, video::IVideoDriver* driver, SSkinBuffer& buffer,
                              const scene::CMeshBuffer& source) = 0;

    // While the bone nodes are stale: looks up, for every bone, the first node of the root's subtree (pre-order)
    // whose name equals the bone's ignoring case, and keeps a pointer to its absolute matrix (null when none
    // has it). The nodes are not counted: they live as long as the scene they belong to.
    void updateBoneNodes();
    // Gives the buffer its own mesh buffer when it has none (the source's streams plus SkinWeights and
    // SkinIndices, the source's index data and vertex range) and points the skin pair at the skin's shared
    // GPU buffer at the buffer's first vertex.
    void attachSkinStreams(SSkinBuffer& buffer, const scene::CMeshBuffer& source, video::IVideoDriver& driver);

    // The vertex attributes the shaders of a material technique's passes read.
    static uint32_t getTechniqueAttributeMask(const video::CMaterialRenderer& renderer, uint8_t technique);

    CSkinData* getSkin() const { return m_skin; }
    SSkinState* getSkinState() const { return m_state; }
    scene::ISceneNode* getRootNode() const { return m_root; }

protected:
    CSkinData* m_skin;
    SSkinState* m_state;
    scene::ISceneNode* m_root = nullptr;
};

} // namespace vantor::collada::detail
