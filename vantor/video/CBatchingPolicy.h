#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CVertexAttributeMap.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/computeBatchVertexLayout.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace vantor::scene {
class CAppendMeshBuffer;
}

namespace vantor::video {

class CMaterialRendererManager;
class IShader;
class IVideoDriver;
struct CPrimitiveStream;

// What batching needs to know about one shader: the packed vertex layout of its inputs, the attribute map into
// that layout, and the batch material that stands in for every source material of a batch (its texture
// matrices and coordinate scale/offset neutralised, since batched vertices carry final coordinates). The
// programmable shader managers make one per shader; the fixed-function manager makes policies of its own that
// answer the same interface.
class CBatchingPolicy : public virtual IReferenceCounted {
public:
    // The semantics batching ignores: "Bone Matrices" and "Weight Mask".
    static constexpr uint64_t kBatchingSemanticMask = 0x22000;
    static constexpr uint16_t kNoRenderer = 0xFFFF;

    // The shader is not counted; its owner keeps the policy.
    explicit CBatchingPolicy(IShader* shader);
    ~CBatchingPolicy() override;

    // Writes the source primitives [firstPrimitive, firstPrimitive + primitiveCount) as a triangle list after
    // usedTriangles triangles of the destination's indices, raised by (usedVertices - firstVertex), then converts
    // the source vertices [firstVertex, endVertex) into the destination from usedVertices on. False when the
    // indices could not be written.
    virtual bool appendToBatch(const CVertexStreams& source, const CPrimitiveStream& sourcePrimitives,
                               const CMaterial& material, uint8_t technique, const uint8_t* sourceMap,
                               CVertexStreams& destination, const CPrimitiveStream& destinationPrimitives,
                               const uint8_t* destinationMap, const IVideoDriver& driver, uint32_t firstVertex,
                               uint32_t endVertex, uint32_t firstPrimitive, uint32_t primitiveCount,
                               uint32_t usedVertices, uint32_t usedTriangles, uint32_t attributeMask);
    // The batch material for draws of the source material's technique: made with its own renderer on the first
    // call, then refreshed from the source on every call. Null when the source has no pass to copy.
    virtual Ptr<CMaterial> getBatchMaterial(const CMaterial& source, uint8_t technique);
    virtual const Ptr<CVertexAttributeMap>& getVertexAttributeMap() const { return m_attributeMap; }
    // A stream set in the batch layout (without buffers) and the map into it.
    virtual std::pair<Ptr<CVertexStreams>, Ptr<CVertexAttributeMap>> createVertexLayout() const;
    // Lays out the append buffer's streams in the batch layout.
    virtual void prepareAppendMeshBuffer(scene::CAppendMeshBuffer& buffer);
    // Whether a draw with the material's technique can join the current batch material's batch.
    virtual bool isBatchable(const CMaterial* material, uint8_t technique) const;
    virtual uint64_t getBatchingSemanticMask() const { return kBatchingSemanticMask; }

    IShader* getShader() const { return m_shader; }
    uint16_t getBatchRendererID() const { return m_batchRendererId; }
    const Ptr<CMaterial>& getBatchMaterial() const { return m_batchMaterial; }
    // The batch vertex layout of the shader's inputs, worked out on the first call (the inputs are known once
    // the shader is linked, and do not change after) and kept, so that the frame's batching allocates nothing.
    const SBatchVertexLayout& getLayout() const;

protected:
    // The source renderer's manager, null when the source has no such technique or no driver.
    static CMaterialRendererManager* getRendererManager(const CMaterial& source, uint8_t technique);
    // The batch material of the new renderer, named after the source material; nothing when the id names none.
    void makeBatchMaterial(CMaterialRendererManager& manager, uint16_t rendererId, const CMaterial& source);
    // Makes the batch renderer (one technique copying the source technique's first pass) and material on the
    // first call; later calls bring the batch pass's render state to the source's. False when nothing can be made.
    bool prepareSingleTechniqueBatchMaterial(const CMaterial& source, uint8_t technique);

    IShader* m_shader;
    Ptr<CVertexAttributeMap> m_attributeMap;
    uint16_t m_batchRendererId = kNoRenderer;
    Ptr<CMaterial> m_batchMaterial;
    mutable std::optional<SBatchVertexLayout> m_layout;
};

// Brings the batch material's parameters to the source's: textures and other values copied, texture matrices
// set to the identity and texture-coordinate scale/offset to neutral values.
void copyBatchMaterialParameters(CMaterial& batch, const CMaterial& source, uint8_t sourceTechnique);

} // namespace vantor::video
