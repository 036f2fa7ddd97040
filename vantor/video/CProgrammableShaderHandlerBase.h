/*
 * Carries bound values from materials, global parameters and lights to the uniforms of the current
 * GL program. The commit loop resolves each binding to a shader parameter and a source value; the
 * upload step then switches on the source's type and hands textures and lights to their own
 * helpers. A running texture unit is threaded through these calls: a helper that uses it returns
 * the next free one. Texture-coordinate values also look up the vertex stream they apply to. The
 * shader's program must be current beforehand, because the glUniform calls write to the current
 * program.
 */
#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SShaderParameterDef.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vantor::video {

// Turns the values of materials, of the global parameters and of lights into GLSL uniforms, on top of the
// handler that knows the language (Handler: version words and the program of a shader). Every operation takes
// the driver it uploads for; shader parameters carry their uniform location in their offset field.
template <class Handler> class CProgrammableShaderHandlerBase : public Handler {
public:
    // The scales that "TexCoord Scale" uploads for quantised texture coordinates during one commit call, so
    // that an offset of the same attribute that follows can be scaled with them.
    // Left unset but for the mask: an entry is written before its bit goes into the mask, and commits that
    // upload no texture-coordinate value (nearly all of them) do not pay for clearing it.
    struct STexCoordScales {
        // Indexed by vertex attribute id, then by X, Y and Z. An entry may be read only when its
        // mask bit is set, since it is uninitialised otherwise.
        float scale[EVA_COUNT][3];
        // One bit per attribute id, so EVA_COUNT must not exceed 32.
        uint32_t mask = 0;
    };

    // Uploads one bound value: value points at the source's first element, sourceType is the source's value
    // type and sourceCount its element count. Answers the next free texture unit.
    template <class Driver>
    uint16_t uploadParameter(Driver& driver, const SShaderParameterDef& parameter,
                             E_SHADER_PARAMETER_VALUE_TYPE sourceType, const uint8_t* value, uint16_t sourceCount,
                             const CVertexStreams* streams, const uint8_t* attributeMap, uint16_t unit,
                             STexCoordScales& scales) const;

    // The bindings [begin, end) of source (a material or the global parameters) for the shader; answers the
    // next free texture unit.
    template <class Driver, class Source, class Binding>
    uint16_t commitCurrentMaterialParametersAux(Driver& driver, const IShader& shader, const Source& source,
                                                const Binding* begin, const Binding* end, const CVertexStreams* streams,
                                                const uint8_t* attributeMap, uint16_t firstUnit) const;

    // One light semantic of the light (nothing for a null light).
    template <class Driver>
    void commitLightParameter(Driver& driver, const CLight* light, const SShaderParameterDef& parameter) const;

    // Binds the texture (its parent when it has one) at the unit and points the sampler at it; unit + 1.
    template <class Driver>
    uint16_t setTextureUniform(Driver& driver, const SShaderParameterDef& parameter, ITexture* texture,
                               uint16_t unit) const;

    // A texture-coordinate scale or offset, corrected for the quantisation of the stream it applies to.
    template <class Vector>
    void applyTexCoordScaleOffset(detail::SGLFunctions& f, const SShaderParameterDef& parameter,
                                  const CVertexStreams* streams, const uint8_t* attributeMap, const Vector& value,
                                  STexCoordScales& scales) const;

    // The stream that feeds the attribute through the map; null when none does.
    static const SVertexStream* findMappedStream(const CVertexStreams* streams, const uint8_t* attributeMap,
                                                 uint32_t attribute) {
        // The attribute usually comes straight from a parameter's sub id, so it is checked before
        // it indexes the map.
        if (streams == nullptr || attributeMap == nullptr || attribute >= EVA_COUNT) {
            return nullptr;
        }
        // The map goes from attribute id to stream index. An index at or past the stream count
        // means that no stream feeds the attribute: with 4 streams, an entry of 255 gives null.
        const uint8_t index = attributeMap[attribute];
        return index < streams->getStreamCount() ? &(*streams)[index] : nullptr;
    }

    // The decoding of the stream's quantised values (slot 0 for positions, k for texture coordinates k).
    static const SVertexStreamScaleOffset* findQuantization(const CVertexStreams* streams,
                                                            const SVertexStream* stream) {
        if (streams == nullptr || stream == nullptr || !streams->isQuantized(stream->attribute)) {
            return nullptr;
        }
        // The attribute id doubles as the slot number. With two texture coordinate sets the slots
        // 0, 1 and 2 are accepted, and a higher id gives null, which callers treat as not
        // quantised.
        const uint32_t slot = stream->attribute;
        return slot <= streams->getTexCoordSetCount() ? &streams->getScaleOffset(slot) : nullptr;
    }

    // Uploads a 3- or 4-component vector as the uniform's type asks (float4: four components, else three).
    static void uploadVector(detail::SGLFunctions& f, const SShaderParameterDef& parameter, const float (&v)[4]) {
        // A parameter of another type uploads nothing and its uniform keeps the value it had.
        const auto location = static_cast<GLint>(parameter.offset);
        if (parameter.valueType == ESPVT_FLOAT4) {
            f.uniform4fv(location, 1, v);
        } else if (parameter.valueType == ESPVT_FLOAT3) {
            f.uniform3fv(location, 1, v);
        }
    }

private:
    // Called with count already limited to the elements that shader and source share and never
    // zero, so the first stored pointer can be read without a check.
    template <class Driver>
    uint16_t uploadTextureParameter(Driver& driver, const SShaderParameterDef& parameter,
                                    E_SHADER_PARAMETER_VALUE_TYPE sourceType, const uint8_t* value, uint16_t count,
                                    uint16_t unit) const;
};

namespace detail {

// Reads a pointer kept as raw bytes in a value block. The copy avoids both the alignment and the
// aliasing rules that a cast to a pointer type would have to meet. The result can be null.
template <class T> T* readStoredPointer(const uint8_t* bytes) {
    T* pointer = nullptr;
    std::memcpy(&pointer, bytes, sizeof pointer);
    return pointer;
}

// Scratch of the calling thread's process-buffer heap for one upload.
class SUploadScratch {
public:
    // The earlier fallback setting is saved before it is switched on, so that the destructor can
    // put it back. The allocation can still fail, so callers test data() before use.
    explicit SUploadScratch(std::size_t size) : m_fallback(core::getProcessBufferFallback()) {
        core::setProcessBufferFallback(true);
        m_data = static_cast<float*>(core::allocProcessBuffer(size));
    }
    ~SUploadScratch() {
        // Released before the setting is restored, so that allocation and release both run with
        // the fallback on. Nested scratches unwind in reverse order and so end with the outermost
        // saved setting.
        core::releaseProcessBuffer(m_data);
        core::setProcessBufferFallback(m_fallback);
    }
    // A copy would release the same block twice.
    SUploadScratch(const SUploadScratch&) = delete;
    SUploadScratch& operator=(const SUploadScratch&) = delete;
    float* data() const { return m_data; }

private:
    bool m_fallback;
    float* m_data;
};

// Tells which values uploadParameter sends through applyTexCoordScaleOffset when the draw has
// streams.
inline bool isTexCoordScaleOffsetSemantic(uint8_t semantic) {
    return semantic == ESPS_TEXCOORD_SCALE_OFFSET || semantic == ESPS_TEXCOORD_SCALE ||
           semantic == ESPS_TEXCOORD_OFFSET;
}

} // namespace detail

// Chooses the glUniform call by the source's value type and passes the unit through unchanged,
// except for samplers, where uploadTextureParameter may advance it. Early returns leave both the
// uniform and the unit as they were.
template <class Handler>
template <class Driver>
uint16_t CProgrammableShaderHandlerBase<Handler>::uploadParameter(Driver& driver, const SShaderParameterDef& parameter,
                                                                  E_SHADER_PARAMETER_VALUE_TYPE sourceType,
                                                                  const uint8_t* value, uint16_t sourceCount,
                                                                  const CVertexStreams* streams,
                                                                  const uint8_t* attributeMap, uint16_t unit,
                                                                  STexCoordScales& scales) const {
    if (parameter.valueType == ESPVT_NONE || value == nullptr) {
        return unit;
    }
    detail::SGLFunctions& f = driver.glFunctions();
    const auto location = static_cast<GLint>(parameter.offset);
    // The shader's array and the source's can differ when a renderer's passes disagree on a parameter's size:
    // only the elements both have are uploaded (the source holds no more).
    const uint16_t elements = std::min(parameter.arraySize, sourceCount);
    // Also keeps the pointer reads below from touching an empty source. When the shader declares 8
    // elements and the source has 4, 4 are uploaded and the uniform's last 4 keep their old
    // values.
    if (elements == 0) {
        return unit;
    }
    const auto count = static_cast<GLsizei>(elements);
    // Numeric values are read in place, so the block must be aligned for 4-byte elements. Pointers
    // and packed colours are copied out instead.
    const auto* floats = reinterpret_cast<const GLfloat*>(value);
    const auto* ints = reinterpret_cast<const GLint*>(value);
    // Without streams there is no quantisation to look up, and the value is uploaded as it stands.
    const bool texCoordCorrection = streams != nullptr && detail::isTexCoordScaleOffsetSemantic(parameter.semantic);
    // Apart from the cases that look at the parameter, the call follows the source's type alone.
    // GL answers a call that does not fit the declared uniform with GL_INVALID_OPERATION and
    // leaves the uniform unchanged.
    switch (sourceType) {
    case ESPVT_INT:
        f.uniform1iv(location, count, ints);
        break;
    case ESPVT_INT2:
        f.uniform2iv(location, count, ints);
        break;
    case ESPVT_INT3:
        f.uniform3iv(location, count, ints);
        break;
    case ESPVT_INT4:
        f.uniform4iv(location, count, ints);
        break;
    case ESPVT_FLOAT:
        f.uniform1fv(location, count, floats);
        break;
    case ESPVT_FLOAT2:
        // The corrected path uploads a single vector, whatever the element count is.
        if (texCoordCorrection) {
            applyTexCoordScaleOffset(f, parameter, streams, attributeMap, core::vector2d<float>(floats[0], floats[1]),
                                     scales);
        } else {
            f.uniform2fv(location, count, floats);
        }
        break;
    case ESPVT_FLOAT3:
        if (texCoordCorrection) {
            applyTexCoordScaleOffset(f, parameter, streams, attributeMap,
                                     core::vector3d<float>(floats[0], floats[1], floats[2]), scales);
        } else if (parameter.valueType == ESPVT_FLOAT2) {
            f.uniform2fv(location, 1, floats);
        } else {
            f.uniform3fv(location, count, floats);
        }
        break;
    // A float colour is already four consecutive floats and needs no conversion, unlike the packed
    // colour below.
    case ESPVT_FLOAT4:
    case ESPVT_COLORF:
        f.uniform4fv(location, count, floats);
        break;
    // Here the source is an array of pointers to matrices, not the matrices themselves.
    case ESPVT_FLOAT4X4: {
        // One matrix is handled on the stack without scratch memory. The texture matrix correction
        // exists on this path alone.
        if (count == 1) {
            const float* stored = detail::readStoredPointer<const float>(value);
            core::matrix4 matrix;
            if (stored != nullptr) {
                // Works on a copy, so that the correction changes this upload and not the matrix
                // the source points to. A null pointer leaves the default-constructed matrix.
                std::memcpy(matrix.M, stored, sizeof matrix.M);
            }
            const SVertexStream* stream = parameter.semantic == ESPS_TEXTURE_MATRIX
                                              ? findMappedStream(streams, attributeMap, parameter.subId)
                                              : nullptr;
            // Folds the stream's decoding into the texture matrix, so that the shader can apply it
            // to the raw quantised coordinates. With m[0] = 2, m[8] = 0, scale 0.25 and offset
            // 0.5, m[8] becomes 1 and m[0] becomes 0.5; a raw 4 then gives 0.5 * 4 + 1 = 3, the
            // same as 2 * (4 * 0.25 + 0.5).
            if (const SVertexStreamScaleOffset* quantization = findQuantization(streams, stream)) {
                float* m = matrix.M;
                const float sx = quantization->scale.X;
                const float sy = quantization->scale.Y;
                const float ox = quantization->offset.X;
                const float oy = quantization->offset.Y;
                // The translation must be updated before the axes are scaled, because it needs the
                // original m[0], m[1], m[4] and m[5]. The two-dimensional translation sits in the
                // third column, elements 8 and 9.
                m[8] = m[8] + m[0] * ox + m[4] * oy;
                m[9] = m[9] + m[1] * ox + m[5] * oy;
                m[0] *= sx;
                m[1] *= sx;
                m[4] *= sy;
                m[5] *= sy;
            }
            f.uniformMatrix4fv(location, 1, GL_FALSE, matrix.M);
            break;
        }
        detail::SUploadScratch scratch(static_cast<std::size_t>(count) * 16 * sizeof(float));
        // When no scratch can be had, the upload is skipped and the uniform keeps its previous
        // matrices.
        if (scratch.data() == nullptr) {
            break;
        }
        // GL wants the matrices back to back, so they are gathered from their pointers: the source
        // advances by one pointer per element, the scratch by 16 floats. A null entry becomes a
        // default-constructed matrix, which keeps the later elements at their index.
        for (GLsizei i = 0; i < count; ++i) {
            const float* stored = detail::readStoredPointer<const float>(value + i * sizeof(void*));
            std::memcpy(scratch.data() + i * 16, stored != nullptr ? stored : core::matrix4().M, 16 * sizeof(float));
        }
        f.uniformMatrix4fv(location, count, GL_FALSE, scratch.data());
        break;
    }
    case ESPVT_COLOR: {
        detail::SUploadScratch scratch(static_cast<std::size_t>(count) * 4 * sizeof(float));
        if (scratch.data() == nullptr) {
            break;
        }
        // Expands each 4-byte colour to four floats in red, green, blue, alpha order, whatever the
        // packed order is. A channel of 51 becomes about 0.2 and one of 255 about 1.
        for (GLsizei i = 0; i < count; ++i) {
            SColor color;
            std::memcpy(&color.color, value + i * 4, 4);
            float* out = scratch.data() + i * 4;
            out[0] = color.getRed() * (1.0f / 255.0f);
            out[1] = color.getGreen() * (1.0f / 255.0f);
            out[2] = color.getBlue() * (1.0f / 255.0f);
            out[3] = color.getAlpha() * (1.0f / 255.0f);
        }
        f.uniform4fv(location, count, scratch.data());
        break;
    }
    // Commits the first stored light only, whatever the element count is.
    case ESPVT_LIGHT:
        commitLightParameter(driver, detail::readStoredPointer<const CLight>(value), parameter);
        break;
    case ESPVT_SAMPLER1D:
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLERCUBE:
    case ESPVT_SAMPLERRECT:
        return uploadTextureParameter(driver, parameter, sourceType, value, elements, unit);
    default:
        break;
    }
    return unit;
}

// Either binds textures and sets the sampler, or uploads a property of the texture, such as its
// size, as plain numbers. Only the binding paths use up units.
template <class Handler>
template <class Driver>
uint16_t CProgrammableShaderHandlerBase<Handler>::uploadTextureParameter(Driver& driver,
                                                                         const SShaderParameterDef& parameter,
                                                                         E_SHADER_PARAMETER_VALUE_TYPE sourceType,
                                                                         const uint8_t* value, uint16_t count,
                                                                         uint16_t unit) const {
    detail::SGLFunctions& f = driver.glFunctions();
    const auto location = static_cast<GLint>(parameter.offset);
    // Distance of the sampler type from ESPVT_SAMPLER1D, which getBindableTexture takes as the
    // texture type when it picks a default. The order of the sampler enumerators therefore
    // matters.
    const auto type = static_cast<uint32_t>(sourceType - ESPVT_SAMPLER1D);
    ITexture* texture = detail::readStoredPointer<ITexture>(value);
    const uint8_t semantic = parameter.semantic;
    // Semantics outside this range mean the texture itself is wanted. The test relies on the
    // enumerators from ESPS_TEXTURE_BIAS to ESPS_TEXTURE_SCALE_OFFSET staying contiguous; a
    // property semantic placed outside would be bound as a sampler.
    if (semantic < ESPS_TEXTURE_BIAS || semantic > ESPS_TEXTURE_SCALE_OFFSET) {
        if (parameter.arraySize > 1) {
            // A sampler array: one unit per element, set with one upload.
            GLint units[16];
            // Capped at the size of the local array. Starting at unit 3 with two elements, units
            // becomes {3, 4} and the method returns 5.
            const uint16_t elements = std::min<uint16_t>(count, 16);
            for (uint16_t i = 0; i < elements; ++i) {
                ITexture* element =
                    driver.getBindableTexture(detail::readStoredPointer<ITexture>(value + i * sizeof(void*)), type);
                units[i] = static_cast<GLint>(unit);
                driver.bindTextureForShader(unit, element);
                ++unit;
            }
            f.uniform1iv(location, elements, units);
            return unit;
        }
        return setTextureUniform(driver, parameter, driver.getBindableTexture(texture, type), unit);
    }
    // A missing texture counts as 1 by 1 by 1, which keeps the inverses below finite.
    float width = 1.0f;
    float height = 1.0f;
    float depth = 1.0f;
    bool threeDimensional = false;
    if (texture != nullptr) {
        width = static_cast<float>(texture->getWidth());
        height = static_cast<float>(texture->getHeight());
        depth = static_cast<float>(texture->getDepth());
        threeDimensional = texture->getType() == ETT_3D;
    }
    // For a 256 by 128 texture the inverses are 0.00390625 and 0.0078125, the size of one texel in
    // normalised coordinates.
    const float size[4] = {width, height, depth, 0.0f};
    const float inverse[4] = {1.0f / width, 1.0f / height, 1.0f / depth, 0.0f};
    switch (semantic) {
    case ESPS_TEXTURE_BIAS:
        f.uniform1f(location, texture != nullptr ? texture->getLODBias() : 0.0f);
        break;
    // The shader must declare a vec3 for a 3D texture and a vec2 for the other types; the choice
    // follows the texture bound now, not the parameter.
    case ESPS_TEXTURE_SIZE:
        (threeDimensional ? f.uniform3fv : f.uniform2fv)(location, 1, size);
        break;
    case ESPS_TEXTURE_SIZE_INV:
        (threeDimensional ? f.uniform3fv : f.uniform2fv)(location, 1, inverse);
        break;
    case ESPS_TEXTURE_SIZE_PLUS_INV: {
        const float both[4] = {width, height, 1.0f / width, 1.0f / height};
        f.uniform4fv(location, 1, both);
        break;
    }
    case ESPS_TEXTURE_WIDTH:
        f.uniform1f(location, width);
        break;
    case ESPS_TEXTURE_WIDTH_INV:
        f.uniform1f(location, 1.0f / width);
        break;
    case ESPS_TEXTURE_HEIGHT:
        f.uniform1f(location, height);
        break;
    case ESPS_TEXTURE_HEIGHT_INV:
        f.uniform1f(location, 1.0f / height);
        break;
    case ESPS_TEXTURE_DEPTH:
        f.uniform1f(location, depth);
        break;
    case ESPS_TEXTURE_DEPTH_INV:
        f.uniform1f(location, 1.0f / depth);
        break;
    // Prefers the linked texture and falls back to the texture itself when none is linked. This is
    // a real binding, so it takes a unit.
    case ESPS_TEXTURE_ALPHA: {
        ITexture* alpha =
            texture != nullptr && texture->getLinkedTexture() != nullptr ? texture->getLinkedTexture().get() : texture;
        return setTextureUniform(driver, parameter, alpha, unit);
    }
    // The low two bits of the link mode are the channel index, 0 to 3. Without a texture the index
    // is 3, the last component.
    case ESPS_TEXTURE_ALPHA_CHANNEL:
        f.uniform1i(location, texture != nullptr ? static_cast<GLint>(texture->getLinkedTextureMode() & 3) : 3);
        break;
    // The same channel as a vector to multiply with: index 1 gives {0, 1, 0, 0}, so a dot product
    // in the shader picks that component.
    case ESPS_TEXTURE_ALPHA_CHANNEL_MASK: {
        float mask[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        mask[texture != nullptr ? texture->getLinkedTextureMode() & 3 : 3] = 1.0f;
        f.uniform4fv(location, 1, mask);
        break;
    }
    case ESPS_TEXTURE_OFFSET:
    case ESPS_TEXTURE_SCALE:
    case ESPS_TEXTURE_SCALE_OFFSET: {
        // A plain texture neither scales nor moves its coordinates.
        const float scale[3] = {1.0f, 1.0f, 1.0f};
        const float offset[3] = {0.0f, 0.0f, 0.0f};
        // The combined form packs two scales and two offsets into one vec4, {1, 1, 0, 0}; the
        // separate forms need a vec3 uniform.
        if (semantic == ESPS_TEXTURE_SCALE_OFFSET) {
            const float both[4] = {scale[0], scale[1], offset[0], offset[1]};
            f.uniform4fv(location, 1, both);
        } else {
            f.uniform3fv(location, 1, semantic == ESPS_TEXTURE_SCALE ? scale : offset);
        }
        break;
    }
    default:
        break;
    }
    return unit;
}

// Walks the bindings in order and threads the unit through them. A binding that is skipped takes
// no unit, so the samplers after it move down to fill the gap.
template <class Handler>
template <class Driver, class Source, class Binding>
uint16_t CProgrammableShaderHandlerBase<Handler>::commitCurrentMaterialParametersAux(
    Driver& driver, const IShader& shader, const Source& source, const Binding* begin, const Binding* end,
    const CVertexStreams* streams, const uint8_t* attributeMap, uint16_t firstUnit) const {
    // Lives for one call, so a scale is seen only by offsets bound later in the same range.
    // Reordering the bindings, or splitting a range between the two, changes what the offset is
    // computed with.
    STexCoordScales scales;
    uint16_t unit = firstUnit;
    for (const Binding* binding = begin; binding != end; ++binding) {
        const SShaderParameterDef* parameter =
            driver.findShaderParameter(shader, binding->getShaderParameterReference());
        if (parameter == nullptr || parameter->valueType == ESPVT_NONE) {
            continue;
        }
        E_SHADER_PARAMETER_VALUE_TYPE sourceType = ESPVT_NONE;
        uint16_t sourceCount = 0;
        // Overload resolution on the source's class selects the lookup for a material or for the
        // global parameters. The lookup fills in the type and count that uploadParameter relies
        // on.
        const uint8_t* value = Driver::findSourceValue(source, binding->getSource(), sourceType, sourceCount);
        if (value == nullptr) {
            continue;
        }
        unit = uploadParameter(driver, *parameter, sourceType, value, sourceCount, streams, attributeMap, unit, scales);
    }
    return unit;
}

// Reads the light's state at the time of the call and uploads the one quantity the semantic names.
// Vectors and colours go through uploadVector and so fit a vec3 or a vec4; scalars and the
// attenuation are uploaded directly.
template <class Handler>
template <class Driver>
void CProgrammableShaderHandlerBase<Handler>::commitLightParameter(Driver& driver, const CLight* light,
                                                                   const SShaderParameterDef& parameter) const {
    if (light == nullptr) {
        return;
    }
    detail::SGLFunctions& f = driver.glFunctions();
    const auto location = static_cast<GLint>(parameter.offset);
    static const core::matrix4 identity;
    // A light without a transform is treated as having the default matrix.
    const core::matrix4& transform = light->getTransform() != nullptr ? *light->getTransform() : identity;
    const bool directional = light->getType() == ELT_DIRECTIONAL;
    // The light's direction is the third column of its transform. It is not normalised here, so a
    // scaled transform also scales the direction that is uploaded.
    const core::vector3df axis(transform[8], transform[9], transform[10]);
    const core::vector3df position = transform.getTranslation();
    // The factor applies to alpha as well as to the colour: with intensity 2, a component of 0.5
    // is uploaded as 1.
    const auto colorVector = [](const SColorf& color, float factor) {
        return std::array<float, 4>{color.r * factor, color.g * factor, color.b * factor, color.a * factor};
    };
    const auto upload = [&](const std::array<float, 4>& v) {
        const float values[4] = {v[0], v[1], v[2], v[3]};
        uploadVector(f, parameter, values);
    };
    switch (parameter.semantic) {
    // Follows the homogeneous convention: w is 0 for a direction and 1 for a point, so a shader
    // can tell the two apart. A vec3 uniform loses the w.
    case ESPS_LIGHT_POSITION:
        upload(directional ? std::array<float, 4>{axis.X, axis.Y, axis.Z, 0.0f}
                           : std::array<float, 4>{position.X, position.Y, position.Z, 1.0f});
        break;
    case ESPS_LIGHT_POSITION_IN_OBJECT_SPACE:
    case ESPS_LIGHT_DIRECTION_IN_OBJECT_SPACE: {
        // Asking the driver recomputes the inverse if the model matrix has changed, so the model
        // transform of the draw has to be set before this.
        const core::matrix4& inverse = driver.getAutomaticMatrix(ESPS_MODEL_MATRIX_INVERSE, 0);
        // A direction is only rotated, since the translation of the model must not affect it. Both
        // semantics give the same result for a directional light.
        if (directional) {
            const core::vector3df d = inverse.rotateVect(axis);
            upload({d.X, d.Y, d.Z, 0.0f});
            break;
        }
        const core::vector3df p = inverse.transformVect(position);
        // transformVect gives three components, so w is worked out from the matrix's fourth row.
        // For an affine inverse that row is 0, 0, 0, 1 and w is 1.
        const float w = inverse[3] * position.X + inverse[7] * position.Y + inverse[11] * position.Z + inverse[15];
        std::array<float, 4> v{p.X, p.Y, p.Z, w};
        if (parameter.semantic == ESPS_LIGHT_DIRECTION_IN_OBJECT_SPACE) {
            // The length takes in w: {2, 2, 0, 1} has length 3 and becomes about {0.67, 0.67, 0,
            // 0.33}. A zero vector is left alone to avoid a division by zero.
            const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
            if (length != 0.0f) {
                for (float& c : v) {
                    c /= length;
                }
            }
        }
        upload(v);
        break;
    }
    // Uses the axis for all light types, not only for directional ones.
    case ESPS_LIGHT_DIRECTION:
        upload({axis.X, axis.Y, axis.Z, 0.0f});
        break;
    case ESPS_LIGHT_ATTENUATION: {
        const core::vector3df& a = light->getAttenuation();
        const float values[3] = {a.X, a.Y, a.Z};
        f.uniform3fv(location, 1, values);
        break;
    }
    case ESPS_LIGHT_INTENSITY:
        f.uniform1f(location, light->getIntensity());
        break;
    case ESPS_LIGHT_AMBIENT_COLOR:
        upload(colorVector(light->getAmbientColor(), 1.0f));
        break;
    case ESPS_LIGHT_DIFFUSE_COLOR:
        upload(colorVector(light->getDiffuseColor(), 1.0f));
        break;
    case ESPS_LIGHT_SPECULAR_COLOR:
        upload(colorVector(light->getSpecularColor(), 1.0f));
        break;
    case ESPS_PREMULTIPLIED_LIGHT_AMBIENT_COLOR:
        upload(colorVector(light->getAmbientColor(), light->getIntensity()));
        break;
    case ESPS_PREMULTIPLIED_LIGHT_DIFFUSE_COLOR:
        upload(colorVector(light->getDiffuseColor(), light->getIntensity()));
        break;
    case ESPS_PREMULTIPLIED_LIGHT_SPECULAR_COLOR:
        upload(colorVector(light->getSpecularColor(), light->getIntensity()));
        break;
    case ESPS_LIGHT_SPOT_EXPONENT:
        f.uniform1f(location, light->getFalloff());
        const_cast<CLight*>(light)->markSpotlightTableStale();
        break;
    case ESPS_LIGHT_SPOT_CUTOFF:
        f.uniform1f(location, light->getOuterConeAngle());
        break;
    case ESPS_LIGHT_ATTENUATION_LOOKUPTABLE:
    case ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE: {
        // The tables are bound at the fixed unit the shader names and take no running unit.
        ITexture* table = parameter.semantic == ESPS_LIGHT_ATTENUATION_LOOKUPTABLE ? light->getAttenuationTable().get()
                                                                                   : light->getSpotlightTable().get();
        // A sub id of 255 names no unit and falls back to unit 0.
        const uint32_t unit = parameter.subId != 255 ? parameter.subId : 0;
        driver.bindTextureForShader(unit, table);
        f.uniform1i(location, static_cast<GLint>(unit));
        break;
    }
    default:
        break;
    }
}

// The sampler uniform takes the plain unit number, not a GL_TEXTURE0-based constant. Given unit 2,
// the texture goes to unit 2, the uniform is set to 2 and 3 is returned.
template <class Handler>
template <class Driver>
uint16_t CProgrammableShaderHandlerBase<Handler>::setTextureUniform(Driver& driver,
                                                                    const SShaderParameterDef& parameter,
                                                                    ITexture* texture, uint16_t unit) const {
    driver.bindTextureForShader(unit, texture);
    driver.glFunctions().uniform1i(static_cast<GLint>(parameter.offset), static_cast<GLint>(unit));
    return static_cast<uint16_t>(unit + 1);
}

// Serves two- and three-component values with one body. Without a quantised stream behind the
// attribute, the value is uploaded unchanged.
template <class Handler>
template <class Vector>
void CProgrammableShaderHandlerBase<Handler>::applyTexCoordScaleOffset(detail::SGLFunctions& f,
                                                                       const SShaderParameterDef& parameter,
                                                                       const CVertexStreams* streams,
                                                                       const uint8_t* attributeMap, const Vector& value,
                                                                       STexCoordScales& scales) const {
    // Decided at compile time, because a two-component vector has no Z to read. Its third slot
    // stays 0 and is not uploaded.
    constexpr bool kTwo = std::is_same_v<Vector, core::vector2d<float>>;
    float v[3] = {value.X, value.Y, 0.0f};
    if constexpr (!kTwo) {
        v[2] = value.Z;
    }
    const auto location = static_cast<GLint>(parameter.offset);
    const SVertexStream* stream = findMappedStream(streams, attributeMap, parameter.subId);
    const SVertexStreamScaleOffset* quantization = findQuantization(streams, stream);
    const uint32_t attribute = parameter.subId;
    // The shader multiplies raw coordinates by this uniform, so the stream's own scale is
    // multiplied in: a material scale of 2 and a stream scale of 0.25 upload 0.5. A non-null
    // quantisation also proves that the attribute is below EVA_COUNT, which the array index and
    // the shift need.
    if (quantization != nullptr && parameter.semantic == ESPS_TEXCOORD_SCALE) {
        const core::vector3df& s = quantization->scale;
        v[0] *= s.X;
        v[1] *= s.Y;
        v[2] *= s.Z;
        std::copy(v, v + 3, scales.scale[attribute]);
        scales.mask |= 1u << attribute;
    } else if (quantization != nullptr && parameter.semantic == ESPS_TEXCOORD_OFFSET) {
        const core::vector3df& o = quantization->offset;
        // The bit is the only proof that this commit wrote the entry; without it the factors are
        // 1.
        const bool scaled = (scales.mask & (1u << attribute)) != 0;
        const core::vector3df s =
            scaled ? core::vector3df(scales.scale[attribute][0], scales.scale[attribute][1], scales.scale[attribute][2])
                   : core::vector3df(1.0f, 1.0f, 1.0f);
        v[0] += s.X * o.X;
        v[1] += s.Y * o.Y;
        v[2] += s.Z * o.Z;
    }
    (kTwo ? f.uniform2fv : f.uniform3fv)(location, 1, v);
}

} // namespace vantor::video
