#pragma once

#include "vantor/video/CBatchingPolicy.h"

namespace vantor::video {

// The batching policy of an unlit fixed-function shader. Its batch material draws one technique "ZeTechnique"
// with the shader; the material's diffuse colour travels in the batch vertices' colours, so draws whose
// materials differ only in diffuse colour or texture matrices share a batch.
class CFixedGLBatchingPolicy : public CBatchingPolicy {
public:
    explicit CFixedGLBatchingPolicy(IShader* shader);

    // Made on the first call; every call copies the source's parameters with the texture matrices at identity
    // and the diffuse colour white. Null when the source has no pass for the technique.
    Ptr<CMaterial> getBatchMaterial(const CMaterial& source, uint8_t technique) override;
    // Fixed-function batches draw from the append buffer's own layout: empty.
    std::pair<Ptr<CVertexStreams>, Ptr<CVertexAttributeMap>> createVertexLayout() const override { return {}; }
    // The shader's inputs packed, plus a colour stream when the shader reads none.
    void prepareAppendMeshBuffer(scene::CAppendMeshBuffer& buffer) override;
    // The same shader and render state as the batch, and equal parameters apart from texture matrices and the
    // diffuse colour.
    bool isBatchable(const CMaterial* material, uint8_t technique) const override;
};

} // namespace vantor::video
