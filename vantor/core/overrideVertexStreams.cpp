/*
 * Rewrites a range of vertices from one stream set into another, applying on the CPU the world
 * matrix and the texture matrices that the material's first pass binds. overrideVertexStreams
 * walks the shader's inputs, finds each one's source and destination stream through the two maps,
 * and either converts the source data or fills in a default. CStreamMappings hands it
 * bounds-checked pointers and keeps the buffers mapped until it returns. CBoundParameters reads
 * the values from which makeTexCoordMatrix builds one matrix for each texture-coordinate input. An
 * input that cannot be served is skipped and its destination bytes stay as they were.
 */
#include "vantor/core/overrideVertexStreams.h"

#include "vantor/core/copyVertexComponents.h"
#include "vantor/video/CBufferMapping.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CVertexAttributeMap.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>

namespace vantor::core {

namespace {

using video::CVertexAttributeMap;

// Attribute numbers are tested against this before they index the stream maps or shift the mask
// bit.
constexpr uint32_t kStreamSlots = CVertexAttributeMap::kAttributeCount;

// One side's mappings, one per stream position, made on first use and held to the end of the call.
class CStreamMappings {
public:
    CStreamMappings(const video::CVertexStreams& streams, uint32_t access) : m_streams(streams), m_access(access) {}

    // The data of the vertex at the stream, or null when the stream's buffer does not hold elementBytes at each of
    // count vertices from that vertex on, or cannot be mapped.
    uint8_t* vertexData(uint8_t position, uint32_t vertex, uint32_t count, uint32_t elementBytes) {
        const video::SVertexStream& stream = m_streams[position];
        // Tested before mapping, so a stream that is too short is refused without its buffer being
        // touched.
        if (!video::holdsVertices(stream, vertex, count, elementBytes)) {
            return nullptr;
        }
        video::CBufferMapping& mapping = m_mappings[position];
        mapping.reset(stream.buffer, m_access);
        if (mapping.getData() == nullptr) {
            return nullptr;
        }
        // Offset 12, stride 32 and vertex 10 give byte 332. The stride is widened first so that
        // the product does not wrap at 32 bits.
        return mapping.getData() + stream.offset + static_cast<std::size_t>(stream.stride) * vertex;
    }

private:
    // Held by reference: the stream set must outlive this object.
    const video::CVertexStreams& m_streams;
    uint32_t m_access;
    // Indexed by stream position without a test, so positions must be below kStreamSlots.
    video::CBufferMapping m_mappings[kStreamSlots];
};

// Reads a parameter that a pass binds: a material parameter, or a global one for ids with bit 15 set.
class CBoundParameters {
public:
    CBoundParameters(const video::CMaterial& material, const video::IVideoDriver& driver)
        : m_material(material), m_globals(driver.getGlobalMaterialParameterManager()) {}

    // Like the getters below, reads element 0 of the parameter and answers false for a global id
    // when the driver has no global manager. Callers test for kUnbound first, because 0xFFFF has
    // the global bit set as well.
    bool matrix(uint16_t id, matrix4& value) const {
        return isGlobal(id) ? m_globals != nullptr && m_globals->getParameterMatrix(globalId(id), 0, value)
                            : m_material.getParameterMatrix(id, 0, value);
    }
    bool vector4(uint16_t id, float (&value)[4]) const {
        return isGlobal(id) ? m_globals != nullptr && m_globals->getParameterVector4(globalId(id), 0, value)
                            : m_material.getParameterVector4(id, 0, value);
    }
    bool vector3(uint16_t id, vector3df& value) const {
        return isGlobal(id) ? m_globals != nullptr && m_globals->getParameterVector3(globalId(id), 0, value)
                            : m_material.getParameterVector3(id, 0, value);
    }
    bool vector2(uint16_t id, vector2d<float>& value) const {
        return isGlobal(id) ? m_globals != nullptr && m_globals->getParameterVector2(globalId(id), 0, value)
                            : m_material.getParameterVector2(id, 0, value);
    }
    bool texture(uint16_t id, Ptr<video::ITexture>& value) const {
        return isGlobal(id) ? m_globals != nullptr && m_globals->getParameterTexture(globalId(id), 0, value)
                            : m_material.getParameterTexture(id, 0, value);
    }

private:
    static bool isGlobal(uint16_t id) { return (id & video::SRenderPass::kGlobalFlag) != 0; }
    // With bit 15 as the flag, 0x8003 names global parameter 3.
    static uint16_t globalId(uint16_t id) { return static_cast<uint16_t>(id & ~video::SRenderPass::kGlobalFlag); }

    const video::CMaterial& m_material;
    const video::CGlobalMaterialParameterManager* m_globals;
};

// The material (or global) parameter the pass binds to the shader parameter; 0xFFFF when unbound.
uint16_t boundParameterOf(const video::SRenderPass& pass, uint16_t shaderParameter) {
    const uint16_t automaticCount = pass.shader->getAutomaticParameterCount(0);
    // The binding table starts at the first parameter after the automatic ones, which have no
    // entry in it. With 4 automatic parameters, shader parameter 6 reads entry 2; parameter 3 is
    // automatic and counts as unbound.
    if (pass.bindingTable == nullptr || shaderParameter < automaticCount ||
        shaderParameter - automaticCount >= video::SRenderPass::getBindableCount(pass.shader.get(), 0)) {
        return video::SRenderPass::kUnbound;
    }
    return pass.bindingTable[shaderParameter - automaticCount];
}

// The parameter matrix of one shader parameter attached to a texture-coordinate input.
matrix4 makeParameterMatrix(const video::SRenderPass& pass, uint16_t shaderParameter, const CBoundParameters& values,
                            bool& textureSeen) {
    // Returned unchanged when the parameter is unbound or its value cannot be read. The callers
    // multiply by it, so this relies on a default matrix4 being the identity.
    matrix4 result;
    const video::IShader& shader = *pass.shader;
    const video::SShaderParameterDef& definition = shader.getParameters(0)[shaderParameter];
    const uint16_t id = boundParameterOf(pass, shaderParameter);
    if (id == video::SRenderPass::kUnbound) {
        return result;
    }
    // The offset that follows a scale of the same texture coordinates.
    const auto followingOffset = [&](auto& offset) {
        // Only the very next shader parameter is considered, and only with the same subId, so a
        // scale is not paired with the offset of other coordinates.
        const uint16_t next = static_cast<uint16_t>(shaderParameter + 1);
        if (next >= shader.getParameterCount(0)) {
            return false;
        }
        const video::SShaderParameterDef& following = shader.getParameters(0)[next];
        if (following.semantic != video::ESPS_TEXCOORD_OFFSET || following.subId != definition.subId) {
            return false;
        }
        const uint16_t nextId = boundParameterOf(pass, next);
        // The type of the argument picks the getter: a vector3df reads three components, the
        // two-component vector reads two.
        if constexpr (sizeof(offset) == sizeof(vector3df)) {
            return nextId != video::SRenderPass::kUnbound && values.vector3(nextId, offset);
        } else {
            return nextId != video::SRenderPass::kUnbound && values.vector2(nextId, offset);
        }
    };
    if (definition.semantic == video::ESPS_TEXTURE_MATRIX) {
        values.matrix(id, result);
    } else if (video::CMaterialRenderer::isTextureSemantic(definition.semantic)) {
        Ptr<video::ITexture> texture;
        // Only the first texture among an input's dependencies contributes its scale and offset;
        // several textures sampled with the same coordinates would otherwise multiply theirs
        // together. The flag is set below even when that first texture is missing, so a later one
        // does not take its place.
        if (!textureSeen && values.texture(id, texture) && texture) {
            vector3df scale(1.0f, 1.0f, 1.0f);
            vector3df offset;
            texture->getTexCoordScaleOffset(scale, offset);
            result[0] = scale.X;
            result[5] = scale.Y;
            // In the two-dimensional layout the offset sits in elements 8 and 9, because
            // copyTexCoords takes the third component as 1.
            result[8] = offset.X;
            result[9] = offset.Y;
        }
        textureSeen = true;
    } else if (definition.valueType == video::ESPVT_FLOAT4) {
        // One vector packs the scale in its first two components and the offset in the last two:
        // (2, 2, 0.5, 0) maps u = 0.25 to 1.0.
        float value[4];
        if (values.vector4(id, value)) {
            result[0] = value[0];
            result[5] = value[1];
            result[8] = value[2];
            result[9] = value[3];
        }
    } else if (definition.valueType == video::ESPVT_FLOAT3) {
        vector3df value;
        if (values.vector3(id, value)) {
            if (definition.semantic == video::ESPS_TEXCOORD_SCALE) {
                result[0] = value.X;
                result[5] = value.Y;
                result[10] = value.Z;
                vector3df offset;
                if (followingOffset(offset)) {
                    result[12] = offset.X;
                    result[13] = offset.Y;
                    result[14] = offset.Z;
                }
            } else {
                result[12] = value.X;
                result[13] = value.Y;
                result[14] = value.Z;
            }
        }
    } else if (definition.valueType == video::ESPVT_FLOAT2) {
        vector2d<float> value;
        if (values.vector2(id, value)) {
            // The semantic decides how the pair is read: as a scale, with the offset taken from
            // the next parameter if it matches, or else as an offset alone.
            if (definition.semantic == video::ESPS_TEXCOORD_SCALE) {
                result[0] = value.X;
                result[5] = value.Y;
                vector2d<float> offset;
                if (followingOffset(offset)) {
                    result[8] = offset.X;
                    result[9] = offset.Y;
                }
            } else {
                result[8] = value.X;
                result[9] = value.Y;
            }
        }
    }
    return result;
}

// The texture matrix of input number inputIndex of the pass's shader, composed with the set's quantisation.
matrix4 makeTexCoordMatrix(const video::SRenderPass& pass, uint32_t inputIndex, const CBoundParameters& values,
                           const video::CVertexStreams& source, uint32_t attribute) {
    matrix4 transform;
    const uint16_t* dependencies = pass.shader->getAttributeDependencies();
    if (dependencies != nullptr) {
        bool textureSeen = false;
        // The array begins with a table of ranges into itself: entries inputIndex and inputIndex +
        // 1 bound the shader parameters of this input. In {3, 5, 6, a, b, c} input 0 depends on a
        // and b, and input 1 on c.
        for (uint16_t i = dependencies[inputIndex]; i < dependencies[inputIndex + 1]; ++i) {
            // Multiplied on the left, so a later dependency acts on the result of the earlier
            // ones.
            transform = makeParameterMatrix(pass, dependencies[i], values, textureSeen) * transform;
        }
    }
    // The attribute number itself indexes the scale and offset table, whose entry 0 serves the
    // position. Attributes above the set count are left undecoded.
    if (source.isQuantized(attribute) && attribute <= source.getTexCoordSetCount()) {
        const video::SVertexStreamScaleOffset& decode = source.getScaleOffset(attribute);
        matrix4 quantisation;
        quantisation[0] = decode.scale.X;
        quantisation[5] = decode.scale.Y;
        quantisation[8] = decode.offset.X;
        quantisation[9] = decode.offset.Y;
        // Multiplied on the right, so stored values are decoded before any material matrix sees
        // them.
        transform = transform * quantisation;
    }
    return transform;
}

// Transforms two-component coordinates as (u, v, 1) and writes floats; for other value types the
// destination stays untouched.
void copyTexCoords(uint8_t* destination, uint32_t destinationStride, const uint8_t* source, uint32_t sourceStride,
                   uint32_t valueType, uint32_t count, const matrix4& t) {
    if (valueType != video::EVAVT_FLOAT && valueType != video::EVAVT_SHORT) {
        return;
    }
    for (uint32_t i = 0; i < count; ++i, destination += destinationStride, source += sourceStride) {
        float uv[2];
        if (valueType == video::EVAVT_FLOAT) {
            std::memcpy(uv, source, sizeof uv);
        } else {
            int16_t stored[2];
            std::memcpy(stored, source, sizeof stored);
            // Taken at their integer value, with no division by 32767: the quantisation scale in
            // the matrix does the decoding. A stored 512 with scale 1/1024 and offset 0.25 becomes
            // 0.75.
            uv[0] = stored[0];
            uv[1] = stored[1];
        }
        const float out[2] = {t[0] * uv[0] + t[4] * uv[1] + t[8], t[1] * uv[0] + t[5] * uv[1] + t[9]};
        std::memcpy(destination, out, sizeof out);
    }
}

// Copies without conversion, so both sides must share the element's layout. An element must not
// overlap its own destination, as memcpy requires.
void copyBytes(uint8_t* destination, uint32_t destinationStride, const uint8_t* source, uint32_t sourceStride,
               uint32_t size, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, destination += destinationStride, source += sourceStride) {
        std::memcpy(destination, source, size);
    }
}

// The size comes from the array type, so the bytes written per vertex match the value handed in.
template <std::size_t N>
void fillValue(uint8_t* destination, uint32_t stride, const uint8_t (&value)[N], uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, destination += stride) {
        std::memcpy(destination, value, N);
    }
}

// Relies on the tangent and binormal attributes being numbered without a gap from EVA_TANGENT0 to
// EVA_BINORMAL3.
bool isDirection(uint32_t attribute) {
    return attribute == video::EVA_NORMAL || (attribute >= video::EVA_TANGENT0 && attribute <= video::EVA_BINORMAL3);
}

// Eight sets are handled; a higher attribute is neither copied nor filled as a texture coordinate.
bool isWrittenTexCoord(uint32_t attribute) {
    return attribute >= video::EVA_TEXCOORD0 && attribute < video::EVA_TEXCOORD0 + 8;
}

// Bytes of one element that the copiers read (or, for floats, write) for the attribute: three components of
// positions and directions, two of texture coordinates, the four bytes of a colour and the one of an instance id.
uint32_t copiedBytes(uint32_t attribute, uint32_t valueType) {
    // The source is measured with its own type and the destination as floats: a position in 16-bit
    // integers needs 6 bytes a vertex to read and 12 to write.
    const uint32_t componentSize = video::getVertexAttributeValueTypeSize(valueType);
    if (attribute == video::EVA_POSITION || isDirection(attribute)) {
        return 3 * componentSize;
    }
    if (isWrittenTexCoord(attribute)) {
        return 2 * componentSize;
    }
    // The value type plays no part here, since colours and instance ids are copied as raw bytes.
    return attribute == video::EVA_COLOR0 ? 4 : 1;
}

// The material's first "Diffuse Color" as a colour, white without one.
uint32_t diffuseColorOf(const video::CMaterial& material) {
    // The material must have a renderer; overrideVertexStreams has returned already when there is
    // none.
    const video::CMaterialRenderer& renderer = *material.getMaterialRenderer();
    const uint16_t id = renderer.getParameterIDBySemantic(video::ESPS_DIFFUSE_COLOR);
    video::SColor color(0xFFFFFFFF);
    if (id != video::CMaterialRenderer::kNoParameter) {
        material.getParameterCvtColor(id, 0, color);
    }
    return color.color;
}

} // namespace

// Vertices first to end - 1 go to destinationFirst onward: 10 to 14 with destinationFirst 100
// fills vertices 100 to 103. Both maps are indexed by attribute and give a stream position or
// kNoStream.
void overrideVertexStreams(const uint8_t* sourceMap, const video::CVertexStreams& source, uint32_t first, uint32_t end,
                           const uint8_t* destinationMap, video::CVertexStreams& destination,
                           const video::CMaterial& material, uint8_t technique, const video::IVideoDriver& driver,
                           uint32_t destinationFirst, uint32_t attributeMask) {
    const video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    const video::SRenderPass* pass = renderer != nullptr ? renderer->getPass(technique, 0) : nullptr;
    // An empty or reversed range has to stop here, because end - first is unsigned and would wrap
    // to a huge count.
    if (pass == nullptr || !pass->shader || end <= first) {
        return;
    }
    const video::IShader& shader = *pass->shader;
    // An attribute is written only if the destination has it, the shader reads it and the caller
    // asked for it.
    const uint32_t mask = destination.getAttributeMask() & shader.getVertexAttributeMask() & attributeMask;
    const uint32_t count = end - first;
    const CBoundParameters values(material, driver);
    const matrix4& world = driver.getTransform(video::ETS_WORLD);

    // Declared source first so that the destination mappings end first.
    CStreamMappings sourceMappings(source, video::IBuffer::kAccessRead);
    CStreamMappings destinationMappings(destination, video::IBuffer::kAccessWriteClient);
    bool diffuseKnown = false;
    uint32_t diffuse = 0xFFFFFFFF;

    for (uint32_t input = 0; input < shader.getAttributeCount(); ++input) {
        const uint32_t attribute = shader.getAttributes()[input].attribute;
        // The range test comes first, as a shift by the width of the type or more is undefined.
        if (attribute >= kStreamSlots || (mask & (1u << attribute)) == 0) {
            continue;
        }
        const uint8_t s = sourceMap[attribute];
        const uint8_t d = destinationMap[attribute];
        if (d == CVertexAttributeMap::kNoStream || !destination[d].buffer) {
            continue;
        }
        const video::SVertexStream& to = destination[d];
        uint8_t* out = nullptr;
        if (s != CVertexAttributeMap::kNoStream && source[s].buffer) {
            const video::SVertexStream& from = source[s];
            // The source stream's own attribute decides the conversion, not the shader's, since
            // the map may lead an input to a stream of another kind.
            const uint32_t kind = from.attribute;
            const uint8_t* in = sourceMappings.vertexData(s, first, count, copiedBytes(kind, from.componentType));
            out = destinationMappings.vertexData(d, destinationFirst, count, copiedBytes(kind, video::EVAVT_FLOAT));
            // When either side is refused the input is skipped altogether; the defaults below are
            // for inputs without a source stream or buffer.
            if (in == nullptr || out == nullptr) {
                continue;
            }
            if (kind == video::EVA_POSITION) {
                matrix4 transform = world;
                if (source.isQuantized(video::EVA_POSITION)) {
                    const video::SVertexStreamScaleOffset& decode = source.getScaleOffset(0);
                    matrix4 scale;
                    scale[0] = decode.scale.X;
                    scale[5] = decode.scale.Y;
                    scale[10] = decode.scale.Z;
                    matrix4 offset;
                    offset.setTranslation(decode.offset);
                    // Read from right to left: scale, then offset, then world. A stored 100 with
                    // scale 0.5 and offset 10 becomes 60 before the world matrix applies.
                    transform = world * offset * scale;
                }
                copyComponentSF(out, to.stride, in, from.stride, from.componentType, count, transform);
            } else if (isWrittenTexCoord(kind)) {
                // The input number selects the shader's dependencies, while the source attribute
                // selects the quantisation.
                copyTexCoords(out, to.stride, in, from.stride, from.componentType, count,
                              makeTexCoordMatrix(*pass, input, values, source, kind));
            } else if (isDirection(kind)) {
                copyComponentBSF(out, to.stride, in, from.stride, from.componentType, count, world);
            } else if (kind == video::EVA_COLOR0) {
                copyBytes(out, to.stride, in, from.stride, 4, count);
            } else if (kind == video::EVA_INSTANCE_ID) {
                copyBytes(out, to.stride, in, from.stride, 1, count);
            }
            continue;
        }
        // From here on the input has no source data. Positions have no default, so theirs are left
        // alone, as are attributes outside the listed kinds.
        if (!isWrittenTexCoord(attribute) && !isDirection(attribute) && attribute != video::EVA_COLOR0 &&
            attribute != video::EVA_INSTANCE_ID) {
            continue;
        }
        out = destinationMappings.vertexData(d, destinationFirst, count, copiedBytes(attribute, video::EVAVT_FLOAT));
        if (out == nullptr) {
            continue;
        }
        if (isWrittenTexCoord(attribute)) {
            const float zero[2] = {0.0f, 0.0f};
            uint8_t bytes[sizeof zero];
            std::memcpy(bytes, zero, sizeof zero);
            fillValue(out, to.stride, bytes, count);
        } else if (isDirection(attribute)) {
            // Tangents and binormals get this same unit Y vector, not just normals.
            const float up[3] = {0.0f, 1.0f, 0.0f};
            uint8_t bytes[sizeof up];
            std::memcpy(bytes, up, sizeof up);
            fillValue(out, to.stride, bytes, count);
        } else if (attribute == video::EVA_COLOR0) {
            // The material is asked only once a colour has to be filled.
            if (!diffuseKnown) {
                diffuse = diffuseColorOf(material);
                diffuseKnown = true;
            }
            uint8_t bytes[4];
            // The colour goes out in the byte order it has in memory, unconverted.
            std::memcpy(bytes, &diffuse, sizeof bytes);
            fillValue(out, to.stride, bytes, count);
        } else {
            // What remains is the instance id: one zero byte for each vertex.
            const uint8_t zero[1] = {0};
            fillValue(out, to.stride, zero, count);
        }
    }
}

} // namespace vantor::core
