#pragma once

#include <cstdint>

namespace vantor::scene {
class CAppendMeshBuffer;
}

namespace vantor::video {

class CMaterial;
class CVertexAttributeMap;
class IShader;
struct SRenderPass;
struct SShaderParameterDef;

// The pieces both fixed-function batching policies share.

// Lays out the append buffer for the shader's inputs, packed in the shader's order: texture coordinates as two
// floats, colours as four bytes, every other input below the skinning attributes as three floats; skinning
// and instance attributes get no stream. The map records each input's own attribute id as its stream. With
// addColor a "Color0" stream is added at the end when the shader has none, for the material colours the batch
// vertices carry.
void layOutFixedGLAppendMeshBuffer(scene::CAppendMeshBuffer& buffer, const IShader& shader, CVertexAttributeMap& map,
                                   bool addColor);

// The shader parameter at a position of a pass's binding table.
const SShaderParameterDef& getBindableShaderParameter(const IShader& shader, uint16_t position);

// Whether two passes draw with one shader and byte-identical render states.
bool isSameShaderAndState(const SRenderPass& first, const SRenderPass& second);

// Whether the values two binding-table entries give the shader are equal: both bound to material parameters of
// equal values, or both the same global (or unbound).
bool areBoundValuesEqual(const CMaterial& first, uint16_t firstEntry, const CMaterial& second, uint16_t secondEntry);

// Brings the batch material's parameter of one binding-table entry to the source's: "Texture Matrix" becomes
// the identity (batch vertices carry transformed coordinates), "Diffuse Color" white when whiteDiffuse (the
// colour travels in the vertex colours), every other value is copied. Unbound and global entries are skipped.
void copyFixedGLBatchParameter(CMaterial& batch, uint16_t batchEntry, const CMaterial& source, uint16_t sourceEntry,
                               bool whiteDiffuse);

} // namespace vantor::video
