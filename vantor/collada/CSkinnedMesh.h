#pragma once

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CControllerDataStream.h"
#include "vantor/collada/CSkinData.h"
#include "vantor/collada/ISkinnedMesh.h"
#include "vantor/collada/SSkinBuffer.h"
#include "vantor/collada/SSkinState.h"

#include <memory>
#include <vector>

namespace vantor::scene {
class ISceneNode;
}

namespace vantor::collada {

namespace detail {
class CHardwareMatrixSkinTechnique;
class CSoftwareSkinTechnique;
} // namespace detail

// The mesh of a skin controller: the mesh of the skinned geometry (or of another controller, such as a morph)
// deformed by a skeleton of scene nodes. Each buffer is skinned on the GPU when its material's technique can
// take the whole palette, else on the processor; the box follows the bones. Output is in world space.
class CSkinnedMesh : public ISkinnedMesh {
public:
    // The source mesh is built through the database; without one, or with a skin record that does not hold
    // together, the mesh has no buffers (logged). A database that streams its controllers has the skin record
    // read from its file while some mesh of the skin uses it.
    CSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SController>& controller,
                 CRootSceneNode* root, bool keepDefault);
    // The last mesh of a streamed skin frees its block after the buffers that borrow from it were let go.
    ~CSkinnedMesh() override;

    // Skinned meshes are not cloned.
    Ptr<scene::IMesh> clone() const override { return nullptr; }
    uint32_t getMeshBufferCount() const override { return static_cast<uint32_t>(m_buffers.size()); }
    // The buffer the skin draws (null until it was prepared).
    Ptr<scene::CMeshBuffer> getMeshBuffer(uint32_t index) const override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) const override;
    Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(uint32_t index) const override;
    // Also hands the material to the source mesh; the buffer's technique is chosen again on its next use.
    void setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                     const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) override;
    // Where the bones are now (recomputed when they moved).
    const core::aabbox3df& getBoundingBox() const override;
    uint32_t getMeshType() const override { return EMT_SKINNED; }
    // Forwards to the source mesh, then marks palette and box stale.
    void onAnimate(float elapsedMs) override;
    uint32_t onPrepareBuffer(uint32_t pass, video::IVideoDriver* driver, uint32_t index) override;
    void onPostRenderBuffer(video::IVideoDriver* driver, uint32_t index) override;
    void setupBuffers() override;
    TResRef<SMesh> getMeshData() const override;

    // Sets the source's buffers up, then chooses and prepares every buffer's technique.
    void setupBuffers(video::IVideoDriver* driver, bool keepOff, const SBufferSettings& settings);
    // Bones are looked up under this root (the root calls it once the scene is complete).
    void setRootNode(scene::ISceneNode* root);

    void prepareBuffer(uint32_t index) override;
    void skinBuffer(uint32_t index) override;
    bool usesSoftwareSkinning() override;
    // On: the palette is stale again and software-skinned buffers draw from their skinned storage. Off: they
    // draw the source's undeformed streams, placed by the node's matrix times the bind shape matrix.
    void setSkinningEnabled(bool on) override;
    // The node's matrix times the bind shape matrix while the output is not in world space.
    void getTransform(core::matrix4& out, const core::matrix4& nodeMatrix) const override;

    const Ptr<IMesh>& getSourceMesh() const { return m_sourceMesh; }
    const Ptr<CSkinData>& getSkinData() const { return m_skin; }
    // The streamed block of the skin record this mesh uses, or null.
    const Ptr<CControllerDataStream>& getStream() const { return m_stream; }
    const SSkinBuffer& getSkinBuffer(uint32_t index) const { return m_buffers[index]; }
    SSkinState& getSkinState() { return m_state; }
    detail::CSoftwareSkinTechnique* getSoftwareTechnique() const { return m_softwareTechnique.get(); }
    detail::CHardwareMatrixSkinTechnique* getHardwareTechnique() const { return m_hardwareTechnique.get(); }

private:
    // Makes the buffer's choice again when its material's technique changed: the GPU when it can, else the CPU.
    // Takes a use of the streamed block of the controller's data, loading it when no mesh uses it now.
    TResRef<SSkin> acquireStreamedRecord(const CColladaDatabase& database);
    void selectTechnique(uint32_t index);
    void prepareSelected(uint32_t index, video::IVideoDriver* driver);
    const scene::CMeshBuffer* getSourceBuffer(uint32_t index) const;

    TResRef<SController> m_controller;
    Ptr<CSkinData> m_skin;
    std::vector<SSkinBuffer> m_buffers;
    Ptr<IMesh> m_sourceMesh;
    scene::ISceneNode* m_root = nullptr;
    bool m_keepOff = true;
    bool m_sourceNeedsPostRender = false;
    SBufferSettings m_settings{2, 2, 0};
    mutable core::aabbox3df m_box = core::aabbox3df::empty();
    std::unique_ptr<detail::CHardwareMatrixSkinTechnique> m_hardwareTechnique;
    std::unique_ptr<detail::CSoftwareSkinTechnique> m_softwareTechnique;
    Ptr<CControllerDataStream> m_stream;
    mutable SSkinState m_state;
    video::IVideoDriver* m_driver;
};

} // namespace vantor::collada
