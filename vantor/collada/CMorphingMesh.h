#pragma once

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/IMesh.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include <vector>

namespace vantor::collada {

// The mesh of a morph controller: a base geometry blended with target geometries of the same layout by their
// weights. Each buffer has a buffer of its own whose Position and Normal streams receive the weighted sum; its
// other streams are the base buffer's. A buffer is blended again whenever the weights differ from those of its
// last blend.
class CMorphingMesh : public IMesh {
public:
    struct STarget {
        // Null when the geometry could not be built.
        Ptr<IMesh> mesh;
        float weight = 0.0f;
    };
    struct SBuffer {
        Ptr<scene::CMeshBuffer> buffer;
        Ptr<video::CMaterial> material;
        Ptr<video::CMaterialVertexAttributeMap> attributeMap;
    };

    // Entry 0 is the base mesh (a geometry, else a controller of that name), then the targets in record order
    // with their initial weights. The root keeps the mesh in its morphing-mesh list while both live.
    CMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SController>& controller,
                  CRootSceneNode* root);
    ~CMorphingMesh() override;

    Ptr<scene::IMesh> clone() const override { return nullptr; }
    uint32_t getMeshBufferCount() const override { return static_cast<uint32_t>(m_buffers.size()); }
    Ptr<scene::CMeshBuffer> getMeshBuffer(uint32_t index) const override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) const override;
    Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(uint32_t index) const override;
    // The base mesh takes the material first.
    void setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                     const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) override;
    // The base mesh's box; the morph does not move it.
    const core::aabbox3df& getBoundingBox() const override;
    void setBoundingBox(const core::aabbox3df& /*box*/) override {}
    uint32_t getMeshType() const override { return EMT_MORPHING; }
    // Blends buffer i when it is registered (pass 0) and its weights changed since its last blend.
    uint32_t onPrepareBuffer(uint32_t pass, video::IVideoDriver* driver, uint32_t index) override;
    uint32_t getPendingBufferMask() const override { return m_keptMask; }
    void setupBuffers() override;
    TResRef<SMesh> getMeshData() const override;

    // Makes every buffer's own buffer: the base buffer's streams and index data, with Position and Normal
    // streams over storage of the mesh's own that the blend writes.
    void setupBuffers(video::IVideoDriver* driver, bool perDrawStorage, const SBufferSettings& settings);

    const std::vector<STarget>& getTargets() const { return m_targets; }
    // Target i (1 to n) takes the weight.
    void setTargetWeight(uint32_t target, float weight);
    // Where target i's weight lives (1 to n; null otherwise): the animation of morph weights writes it
    // there, and the next draw blends the buffers again.
    float* getTargetWeightSlot(uint32_t target) {
        return target >= 1 && target < m_targets.size() ? &m_targets[target].weight : nullptr;
    }
    // Writes the weighted sum of base and targets into buffer i's own Position and Normal streams.
    void blendBuffer(uint32_t index);
    // The root is gone: the mesh forgets it.
    void detachRoot() { m_root = nullptr; }

private:
    // Arms every buffer's blend when the weights are not those of the last arming.
    void armOnNewWeights();

    std::vector<SBuffer> m_buffers;
    std::vector<STarget> m_targets;
    TResRef<SMorph> m_record;
    CRootSceneNode* m_root;
    video::IVideoDriver* m_driver;
    // Buffers to blend at their next registration, and buffers whose blended data is kept between frames.
    uint32_t m_blendMask = 0xFFFFFFFF;
    uint32_t m_keptMask = 0;
    std::vector<float> m_armedWeights;
    Ptr<video::IBuffer> m_storage[2];
};

} // namespace vantor::collada
