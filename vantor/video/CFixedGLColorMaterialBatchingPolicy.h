#pragma once

#include "vantor/video/CBatchingPolicy.h"

namespace vantor::video {

class CFixedGLShader;
class CFixedGLShaderManager;

// The batching policy of a lit fixed-function shader. Its batch material has two techniques of one pass each:
// "NoColorMaterial" with the shader of the pair whose colour-material flag is clear, "ColorMaterial" with the
// one whose flag is set; the other shader of the pair (the twin) is asked from the shader manager on first
// use. The batch draws with the technique of the policy's own shader. With colour material the material's
// diffuse (and ambient) colour comes from the vertex colours and may differ between the draws of a batch.
class CFixedGLColorMaterialBatchingPolicy : public CBatchingPolicy {
public:
    static constexpr uint8_t kNoColorMaterialTechnique = 0;
    static constexpr uint8_t kColorMaterialTechnique = 1;

    // The manager makes the twin; it outlives the policy (it keeps it).
    CFixedGLColorMaterialBatchingPolicy(CFixedGLShader* shader, CFixedGLShaderManager& shaders);
    ~CFixedGLColorMaterialBatchingPolicy() override;

    // Made on the first call; every call copies the source's parameters with the texture matrices at identity.
    // Null when the source has no pass for the technique or the twin cannot be made.
    Ptr<CMaterial> getBatchMaterial(const CMaterial& source, uint8_t technique) override;
    // Fixed-function batches draw from the append buffer's own layout: empty.
    std::pair<Ptr<CVertexStreams>, Ptr<CVertexAttributeMap>> createVertexLayout() const override { return {}; }
    // The shader's inputs packed, plus a colour stream when the shader has colour material but reads none.
    void prepareAppendMeshBuffer(scene::CAppendMeshBuffer& buffer) override;
    // The same shader and render state as the batch's current pass, and equal parameters apart from texture
    // matrices and, with colour material, the diffuse and ambient colours.
    bool isBatchable(const CMaterial* material, uint8_t technique) const override;

    uint8_t getBatchTechnique() const { return m_batchTechnique; }
    const Ptr<IShader>& getTwinShader() const { return m_twin; }

private:
    bool hasColorMaterial() const;
    // The twin, made once; null when the manager cannot make it.
    IShader* getTwin();

    CFixedGLShaderManager& m_shaders;
    Ptr<IShader> m_twin;
    uint8_t m_batchTechnique = kNoColorMaterialTechnique;
};

} // namespace vantor::video
