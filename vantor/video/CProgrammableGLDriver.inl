// Operations of CProgrammableGLDriver; included by CProgrammableGLDriver.cpp and by code that instantiates the
// driver over another entry-point set.
#pragma once

#include "vantor/CDevice.h"
#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CProgrammableGLDriver.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IShader.h"
#include "vantor/video/SRenderPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vantor::video {

namespace detail::programmable {

// OpenGL component type and normaliser factor per vertex value type.
constexpr GLenum kComponentTypes[EVAVT_COUNT] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, 0,
                                                 0,       GL_FLOAT};
constexpr float kNormalizers[EVAVT_COUNT] = {1.0f / 127.0f, 1.0f / 255.0f, 1.0f / 32767.0f, 1.0f / 65535.0f, 0.0f,
                                             0.0f,          1.0f};

// The vertex attribute each normaliser semantic (from "Position Vertex Attribute Normalizer" on) refers to.
constexpr uint8_t kNormalizerAttributes[ESPS_SKIN_INDICES_VERTEX_ATTRIBUTE_NORMALIZER -
                                        ESPS_POSITION_VERTEX_ATTRIBUTE_NORMALIZER + 1] = {
    EVA_POSITION,     EVA_NORMAL,      19, 20, 21, 22, 23, 24, 25, 26, EVA_COLOR0, EVA_COLOR1, 1, 2, 3, 4, 5, 6, 7, 8,
    EVA_SKIN_WEIGHTS, EVA_SKIN_INDICES};

inline GLenum componentTypeOf(uint32_t type) {
    return type < EVAVT_COUNT ? kComponentTypes[type] : 0;
}

// How each derived matrix (semantic 77 on) is made from the three transforms and the other derived ones. The
// model-view-projection is the cached view-projection times the model, so a draw that moves only the model
// costs one product.
enum class EDerivation : uint8_t { Product, Inverse, Transpose };
struct SDerivation {
    EDerivation kind;
    // Operands: semantics, first factor on the left for products.
    uint8_t first;
    uint8_t second;
};
constexpr SDerivation kDerivations[21] = {
    {EDerivation::Product, ESPS_VIEW_MATRIX, ESPS_MODEL_MATRIX},
    {EDerivation::Product, ESPS_VIEW_PROJECTION_MATRIX, ESPS_MODEL_MATRIX},
    {EDerivation::Product, ESPS_PROJECTION_MATRIX, ESPS_VIEW_MATRIX},
    {EDerivation::Inverse, ESPS_MODEL_MATRIX, 0},
    {EDerivation::Inverse, ESPS_VIEW_MATRIX, 0},
    {EDerivation::Inverse, ESPS_VIEW_PROJECTION_MATRIX, 0},
    {EDerivation::Inverse, ESPS_MODEL_VIEW_MATRIX, 0},
    {EDerivation::Inverse, ESPS_MODEL_VIEW_PROJECTION_MATRIX, 0},
    {EDerivation::Transpose, ESPS_MODEL_MATRIX_INVERSE, 0},
    {EDerivation::Transpose, ESPS_VIEW_MATRIX_INVERSE, 0},
    {EDerivation::Transpose, ESPS_VIEW_PROJECTION_MATRIX_INVERSE, 0},
    {EDerivation::Transpose, ESPS_VIEW_PROJECTION_MATRIX, 0},
    {EDerivation::Transpose, ESPS_MODEL_VIEW_INVERSE, 0},
    {EDerivation::Transpose, ESPS_MODEL_VIEW_PROJECTION_INVERSE, 0},
    {EDerivation::Transpose, ESPS_MODEL_MATRIX, 0},
    {EDerivation::Transpose, ESPS_VIEW_MATRIX, 0},
    {EDerivation::Transpose, ESPS_MODEL_VIEW_MATRIX, 0},
    {EDerivation::Transpose, ESPS_MODEL_VIEW_PROJECTION_MATRIX, 0},
    {EDerivation::Inverse, ESPS_PROJECTION_MATRIX, 0},
    {EDerivation::Transpose, ESPS_PROJECTION_MATRIX, 0},
    {EDerivation::Transpose, ESPS_PROJECTION_MATRIX_INVERSE, 0},
};

} // namespace detail::programmable

template <class H, class S> CProgrammableGLDriver<H, S>::CProgrammableGLDriver(CBkfDevice* device) : Base(device) {
    // The GLSL programs come from the driver's own shader manager.
    this->m_shaderManager = &m_glslShaders;
    m_glslShaders.setDriver(this, false);
}

template <class H, class S> CProgrammableGLDriver<H, S>::~CProgrammableGLDriver() = default;

template <class H, class S> bool CProgrammableGLDriver<H, S>::initialiseVersion(uint32_t version) {
    this->m_clipPlanes = static_cast<int>(m_shaderHandler.getClipPlaneCount());
    return m_shaderHandler.initialise(Base::gl(), version);
}

template <class H, class S> void CProgrammableGLDriver<H, S>::postInitialise() {
    m_attributeCount = m_shaderHandler.getMaxVertexAttributes();
}

template <class H, class S> uint32_t CProgrammableGLDriver<H, S>::getCurrentPassCount() const {
    const CMaterial* material = this->m_currentMaterial;
    if (material == nullptr) {
        // Draws without a material run once with the program the caller made current.
        return 1;
    }
    const CMaterialRenderer& renderer = *material->getMaterialRenderer();
    const uint8_t technique = this->m_currentTechnique;
    return technique < renderer.getTechniqueCount() ? renderer.getTechnique(technique).passCount : 0;
}

template <class H, class S>
void CProgrammableGLDriver<H, S>::onSetTransform(E_TRANSFORMATION_STATE kind, const core::matrix4& matrix,
                                                 int /*flag*/) {
    switch (kind) {
    case ETS_VIEW:
        this->flushBatch();
        m_viewMatrix = matrix;
        m_dirtyMatrices |= kViewDependent;
        break;
    case ETS_PROJECTION: {
        this->flushBatch();
        core::matrix4 adjusted = matrix;
        this->adjustProjection(adjusted);
        m_projectionMatrix = adjusted;
        m_dirtyMatrices |= kProjectionDependent;
        break;
    }
    case ETS_WORLD:
        m_modelMatrix = matrix;
        m_dirtyMatrices |= kModelDependent;
        break;
    default:
        break;
    }
}

template <class H, class S>
const core::matrix4& CProgrammableGLDriver<H, S>::getAutomaticMatrix(uint8_t semantic, int /*dirtyWord*/) {
    static const core::matrix4 identity;
    switch (semantic) {
    case ESPS_MODEL_MATRIX:
        return m_modelMatrix;
    case ESPS_VIEW_MATRIX:
        return m_viewMatrix;
    case ESPS_PROJECTION_MATRIX:
        return m_projectionMatrix;
    default:
        break;
    }
    if (semantic < kFirstDerivedMatrix || semantic >= kFirstDerivedMatrix + kDerivedMatrixCount) {
        return identity;
    }
    const uint32_t index = semantic - kFirstDerivedMatrix;
    core::matrix4& cached = m_derivedMatrices[index];
    const uint32_t bit = 1u << index;
    if ((m_dirtyMatrices & bit) == 0) {
        return cached;
    }
    const detail::programmable::SDerivation& derivation = detail::programmable::kDerivations[index];
    switch (derivation.kind) {
    case detail::programmable::EDerivation::Product:
        core::matrix4::setProduct(cached, getAutomaticMatrix(derivation.first), getAutomaticMatrix(derivation.second));
        break;
    case detail::programmable::EDerivation::Inverse:
        // A singular matrix keeps the previous inverse.
        getAutomaticMatrix(derivation.first).getInverse(cached);
        break;
    case detail::programmable::EDerivation::Transpose:
        cached = getAutomaticMatrix(derivation.first).getTransposed();
        break;
    }
    m_dirtyMatrices &= ~bit;
    return cached;
}

template <class H, class S>
void CProgrammableGLDriver<H, S>::commitCurrentMaterialAutomaticParameters(const IShader& shader, const uint16_t* begin,
                                                                           const uint16_t* end,
                                                                           const CVertexStreams* streams,
                                                                           const uint8_t* attributeMap) {
    detail::SGLFunctions& f = Base::gl();
    using Handler = CProgrammableShaderHandlerBase<H>;

    // Quantised positions decode through the model matrix while the automatic values are uploaded.
    const SVertexStream* positions = Handler::findMappedStream(streams, attributeMap, EVA_POSITION);
    if (positions == nullptr && streams != nullptr && streams->getStreamCount() > 0) {
        positions = &(*streams)[0];
    }
    const SVertexStreamScaleOffset* positionDecoding = Handler::findQuantization(streams, positions);
    if (positionDecoding != nullptr) {
        float* m = m_modelMatrix.M;
        const core::vector3df& o = positionDecoding->offset;
        const core::vector3df& s = positionDecoding->scale;
        for (int row = 0; row < 3; ++row) {
            m[12 + row] += m[row] * o.X + m[4 + row] * o.Y + m[8 + row] * o.Z;
        }
        for (int row = 0; row < 4; ++row) {
            m[row] *= s.X;
            m[4 + row] *= s.Y;
            m[8 + row] *= s.Z;
        }
        m_dirtyMatrices |= kModelDependent;
    }

    for (const uint16_t* entry = begin; entry != end; ++entry) {
        const uint32_t stage = (*entry >> 14) & 1;
        const uint32_t index = *entry & 0x3FFF;
        if (index >= shader.getParameterCount(stage)) {
            continue;
        }
        const SShaderParameterDef& parameter = shader.getParameters(stage)[index];
        const auto location = static_cast<GLint>(parameter.offset);
        const uint8_t semantic = parameter.semantic;
        const auto vector = [&](const float(&v)[4]) { Handler::uploadVector(f, parameter, v); };
        if (semantic >= ESPS_MODEL_MATRIX && semantic <= ESPS_PROJECTION_MATRIX_INVERSE_TRANSPOSE) {
            f.uniformMatrix4fv(location, 1, GL_FALSE, getAutomaticMatrix(semantic).M);
            continue;
        }
        if (semantic >= ESPS_POSITION_VERTEX_ATTRIBUTE_NORMALIZER &&
            semantic <= ESPS_SKIN_INDICES_VERTEX_ATTRIBUTE_NORMALIZER) {
            const uint8_t attribute =
                detail::programmable::kNormalizerAttributes[semantic - ESPS_POSITION_VERTEX_ATTRIBUTE_NORMALIZER];
            const SVertexStream* stream = Handler::findMappedStream(streams, attributeMap, attribute);
            float factor = 1.0f;
            if (stream != nullptr && stream->buffer != nullptr && stream->componentType < EVAVT_COUNT) {
                factor = detail::programmable::kNormalizers[stream->componentType];
            }
            f.uniform1f(location, factor);
            continue;
        }
        if (semantic >= ESPS_IRRADIANCE_CAR && semantic <= ESPS_IRRADIANCE_SPECULAR_INTENSITY) {
            updateIrradiance();
            if (semantic <= ESPS_IRRADIANCE_CBB) {
                f.uniform4fv(location, 1, m_irradiance + 4 * (semantic - ESPS_IRRADIANCE_CAR));
            } else {
                f.uniform3fv(location, 1, m_irradiance + 24 + 3 * (semantic - ESPS_IRRADIANCE_CC));
            }
            continue;
        }
        switch (semantic) {
        case ESPS_TEXCOORD_SCALE_OFFSET:
        case ESPS_TEXCOORD_SCALE:
        case ESPS_TEXCOORD_OFFSET: {
            const SVertexStream* stream = Handler::findMappedStream(streams, attributeMap, parameter.subId);
            const SVertexStreamScaleOffset* decoding = Handler::findQuantization(streams, stream);
            const core::vector3df s = decoding != nullptr ? decoding->scale : core::vector3df(1.0f, 1.0f, 1.0f);
            const core::vector3df o = decoding != nullptr ? decoding->offset : core::vector3df(0.0f, 0.0f, 0.0f);
            if (semantic == ESPS_TEXCOORD_SCALE_OFFSET) {
                const float v[4] = {s.X, s.Y, o.X, o.Y};
                f.uniform4fv(location, 1, v);
            } else {
                const core::vector3df& chosen = semantic == ESPS_TEXCOORD_SCALE ? s : o;
                const float v[3] = {chosen.X, chosen.Y, chosen.Z};
                (parameter.valueType == ESPVT_FLOAT2 ? f.uniform2fv : f.uniform3fv)(location, 1, v);
            }
            break;
        }
        case ESPS_POINT_SIZE:
            f.uniform1f(location, this->getPointSize());
            break;
        case ESPS_CAMERA_NEAR_AND_FAR: {
            const core::matrix4& projection = this->getTransform(ETS_PROJECTION);
            const float nearPlane = projection[14] / (projection[10] - 1.0f);
            const float farPlane = projection[14] / (projection[10] + 1.0f);
            if (parameter.valueType == ESPVT_INT2) {
                const GLint v[2] = {static_cast<GLint>(nearPlane), static_cast<GLint>(farPlane)};
                f.uniform2iv(location, 1, v);
            } else if (parameter.valueType == ESPVT_FLOAT2) {
                const float v[2] = {nearPlane, farPlane};
                f.uniform2fv(location, 1, v);
            }
            break;
        }
        case ESPS_EYE_POSITION:
        case ESPS_EYE_POSITION_IN_OBJECT_SPACE: {
            const core::matrix4& inverse =
                getAutomaticMatrix(semantic == ESPS_EYE_POSITION ? ESPS_VIEW_MATRIX_INVERSE : ESPS_MODEL_VIEW_INVERSE);
            const float v[4] = {inverse[12], inverse[13], inverse[14], inverse[15]};
            vector(v);
            break;
        }
        case ESPS_VIEWPORT:
        case ESPS_VIEWPORT_DIMENSIONS:
        case ESPS_VIEWPORT_DIMENSIONS_INVERSE: {
            const IRenderTarget* target = this->getCurrentRenderTarget();
            const core::rect<int> viewport = target != nullptr ? target->getViewport() : core::rect<int>();
            const int width = viewport.getWidth();
            const int height = viewport.getHeight();
            if (semantic == ESPS_VIEWPORT) {
                const GLint v[4] = {viewport.UpperLeftCorner.X, viewport.UpperLeftCorner.Y, width, height};
                const float vf[4] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(width),
                                     static_cast<float>(height)};
                if (parameter.valueType == ESPVT_INT4) {
                    f.uniform4iv(location, 1, v);
                } else if (parameter.valueType == ESPVT_FLOAT4) {
                    f.uniform4fv(location, 1, vf);
                }
            } else if (semantic == ESPS_VIEWPORT_DIMENSIONS) {
                const GLint v[2] = {width, height};
                const float vf[2] = {static_cast<float>(width), static_cast<float>(height)};
                if (parameter.valueType == ESPVT_INT2) {
                    f.uniform2iv(location, 1, v);
                } else if (parameter.valueType == ESPVT_FLOAT2) {
                    f.uniform2fv(location, 1, vf);
                }
            } else if (parameter.valueType == ESPVT_FLOAT2) {
                const float v[2] = {1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height)};
                f.uniform2fv(location, 1, v);
            }
            break;
        }
        case ESPS_TIME: {
            const uint32_t time = os::Timer::getTime();
            if (parameter.valueType == ESPVT_INT) {
                const GLint v = static_cast<GLint>(time);
                f.uniform1iv(location, 1, &v);
            } else if (parameter.valueType == ESPVT_FLOAT) {
                f.uniform1f(location, static_cast<float>(time) / 1000.0f);
            }
            break;
        }
        default:
            break;
        }
    }

    if (positionDecoding != nullptr) {
        m_modelMatrix = this->getTransform(ETS_WORLD);
        m_dirtyMatrices |= kModelDependent;
    }
}

template <class H, class S> void CProgrammableGLDriver<H, S>::updateIrradiance() {
    const scene::CSceneManager* scene = this->getDevice() != nullptr ? this->getDevice()->getSceneManager() : nullptr;
    scene::ISceneNode* source = scene != nullptr ? scene->getIrradianceSource() : nullptr;
    if (source == nullptr || source == m_irradianceSource.get()) {
        return;
    }
    m_irradianceSource = Ptr<scene::ISceneNode>(source);
    const core::aabbox3df& box = source->getTransformedBoundingBox();
    const core::vector3df centre = (box.MinEdge + box.MaxEdge) * 0.5f;
    const irradiance::SIrradianceShaderConstants constants =
        this->getIrradianceManager()->getIrradianceConstants(centre);
    static_assert(sizeof constants == sizeof m_irradiance);
    std::memcpy(m_irradiance, &constants, sizeof m_irradiance);
}

template <class H, class S> const float* CProgrammableGLDriver<H, S>::getDefaultAttributeValue(uint32_t attribute) {
    static constexpr float kPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float kNormal[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr float kColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kTangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float kBinormal[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (attribute <= EVA_TEXCOORD14 || attribute == EVA_SKIN_WEIGHTS || attribute == EVA_SKIN_INDICES) {
        return kPosition;
    }
    if (attribute == EVA_NORMAL) {
        return kNormal;
    }
    if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1) {
        return kColor;
    }
    if (attribute >= EVA_TANGENT0 && attribute <= EVA_TANGENT3) {
        return kTangent;
    }
    if (attribute >= EVA_BINORMAL0 && attribute <= EVA_BINORMAL3) {
        return kBinormal;
    }
    return kZero;
}

template <class H, class S>
void CProgrammableGLDriver<H, S>::bindVertexAttributes(const CVertexStreams* streams, const uint8_t* attributeMap) {
    const IShader* shader = this->m_currentShader;
    if (this->m_currentMaterial == nullptr || shader == nullptr) {
        bindVertexAttributesById(streams);
        return;
    }
    detail::SGLFunctions& f = Base::gl();
    uint32_t enabled = 0;
    const IBuffer* previous = nullptr;
    const uint8_t* base = nullptr;
    const SShaderVertexAttributeDef* attributes = shader->getAttributes();
    for (uint8_t i = 0; i < shader->getAttributeCount(); ++i) {
        const SShaderVertexAttributeDef& attribute = attributes[i];
        if (attribute.index >= 32) {
            continue;
        }
        const GLuint location = attribute.index;
        const SVertexStream* stream =
            CProgrammableShaderHandlerBase<H>::findMappedStream(streams, attributeMap, attribute.attribute);
        IBuffer* buffer = stream != nullptr ? stream->buffer.get() : nullptr;
        if (buffer == nullptr || (buffer->getUsage() == EBU_CLIENT_MEMORY && buffer->getClientData() == nullptr)) {
            const float* value = getDefaultAttributeValue(attribute.attribute);
            f.vertexAttrib4f(location, value[0], value[1], value[2], value[3]);
            continue;
        }
        if (buffer != previous) {
            base = this->bindVertexBuffer(buffer, 0);
            previous = buffer;
        }
        const GLint components = std::min<GLint>(stream->componentCount, attribute.componentCount);
        const GLboolean normalized =
            stream->componentType != EVAVT_FLOAT && isNormalizedAttribute(attribute.attribute) ? GL_TRUE : GL_FALSE;
        f.vertexAttribPointer(location, components, detail::programmable::componentTypeOf(stream->componentType),
                              normalized, stream->stride, detail::offsetAddress(base, stream->offset));
        enabled |= 1u << location;
    }
    switchAttributeArrays(enabled);
}

template <class H, class S> void CProgrammableGLDriver<H, S>::switchAttributeArrays(uint32_t enabled) {
    detail::SGLFunctions& f = Base::gl();
    // Only the locations whose state changes, lowest first.
    for (uint32_t changed = enabled ^ this->m_enabledAttributeMask; changed != 0; changed &= changed - 1) {
        const auto location = static_cast<GLuint>(std::countr_zero(changed));
        ((enabled >> location & 1u) != 0 ? f.enableVertexAttribArray : f.disableVertexAttribArray)(location);
    }
    this->m_enabledAttributeMask = enabled;
}

template <class H, class S> void CProgrammableGLDriver<H, S>::bindVertexAttributesById(const CVertexStreams* streams) {
    detail::SGLFunctions& f = Base::gl();
    uint32_t enabled = 0;
    if (streams != nullptr) {
        for (const SVertexStream& stream : *streams) {
            if (stream.buffer == nullptr || stream.attribute >= std::min(m_attributeCount, 32u)) {
                continue;
            }
            const uint8_t* data = this->bindVertexStreamBuffer(stream);
            const GLboolean normalized =
                stream.componentType != EVAVT_FLOAT && isNormalizedAttribute(stream.attribute) ? GL_TRUE : GL_FALSE;
            f.vertexAttribPointer(stream.attribute, stream.componentCount,
                                  detail::programmable::componentTypeOf(stream.componentType), normalized,
                                  stream.stride, data);
            enabled |= 1u << stream.attribute;
        }
    }
    switchAttributeArrays(enabled);
}

template <class H, class S> void CProgrammableGLDriver<H, S>::resetRenderStates() {
    this->restoreRenderState();
    detail::SGLFunctions& f = Base::gl();
    if (IShader* shader = this->m_currentShader) {
        f.useProgram(H::getProgram(shader));
        const uint32_t tracked = std::min(m_attributeCount, 32u);
        for (uint32_t location = 0; location < tracked; ++location) {
            ((this->m_enabledAttributeMask & (1u << location)) != 0 ? f.enableVertexAttribArray
                                                                    : f.disableVertexAttribArray)(location);
        }
        for (uint32_t location = 32; location < m_attributeCount; ++location) {
            f.disableVertexAttribArray(location);
        }
    }
    if (this->m_currentMaterial != nullptr) {
        commitCurrentPass();
    }
}

template <class H, class S> void CProgrammableGLDriver<H, S>::useShader(IShader* shader) {
    if (shader != this->m_currentShader) {
        Base::gl().useProgram(H::getProgram(shader));
        this->m_currentShader = shader;
    }
}

template <class H, class S>
ITexture* CProgrammableGLDriver<H, S>::getBindableTexture(ITexture* texture, uint32_t type) const {
    CTextureManager* textures = this->getTextureManager();
    return textures != nullptr ? textures->getTextureOrDefault(texture, type) : texture;
}

template <class H, class S> void CProgrammableGLDriver<H, S>::bindTextureForShader(uint32_t unit, ITexture* texture) {
    // A texture still loading may start its load here and draw as its placeholder for this binding.
    Ptr<ITexture> bound(texture);
    if (CTextureManager* textures = this->getTextureManager()) {
        textures->prepareTextureForBinding(bound);
    }
    this->setTexture(unit, bound.get(), bound != nullptr ? static_cast<uint32_t>(bound->getType()) : ETT_2D);
}

template <class H, class S>
const SShaderParameterDef* CProgrammableGLDriver<H, S>::findShaderParameter(const IShader& shader, uint16_t reference) {
    const uint32_t stage = (reference >> 15) & 1;
    const uint32_t index = reference & 0x7FFF;
    return index < shader.getParameterCount(stage) ? &shader.getParameters(stage)[index] : nullptr;
}

template <class H, class S>
const uint8_t* CProgrammableGLDriver<H, S>::findSourceValue(const CGlobalMaterialParameterManager& source, uint16_t id,
                                                            E_SHADER_PARAMETER_VALUE_TYPE& type, uint16_t& count) {
    const SShaderParameterDef* definition = source.findParameterDefinition(id);
    count = definition != nullptr ? definition->arraySize : 0;
    return source.getParameterValues(id, type);
}

template <class H, class S>
const uint8_t* CProgrammableGLDriver<H, S>::findSourceValue(const CMaterial& source, uint16_t index,
                                                            E_SHADER_PARAMETER_VALUE_TYPE& type, uint16_t& count) {
    const CMaterialRenderer& renderer = *source.getMaterialRenderer();
    if (index >= renderer.getParameterCount()) {
        return nullptr;
    }
    const SShaderParameterDef& parameter = renderer.getParameter(index);
    type = parameter.valueType;
    count = parameter.arraySize;
    return source.getValues() + parameter.offset;
}

template <class H, class S> const SRenderPass* CProgrammableGLDriver<H, S>::getCurrentPass(uint32_t pass) const {
    const CMaterial* material = this->m_currentMaterial;
    if (material == nullptr) {
        return nullptr;
    }
    const CMaterialRenderer& renderer = *material->getMaterialRenderer();
    const uint8_t technique = this->m_currentTechnique;
    if (technique >= renderer.getTechniqueCount() || pass >= renderer.getTechnique(technique).passCount) {
        return nullptr;
    }
    return renderer.getPass(technique, static_cast<uint8_t>(pass));
}

template <class H, class S> uint16_t CProgrammableGLDriver<H, S>::commitMaterialBindings(const SRenderPass& pass) {
    const SShaderParameterBinding* bindings = pass.getMaterialBindings();
    return m_shaderHandler.commitCurrentMaterialParametersAux(*this, *pass.shader, *this->m_currentMaterial, bindings,
                                                              bindings + pass.materialBindingCount, nullptr, nullptr,
                                                              0);
}

template <class H, class S> void CProgrammableGLDriver<H, S>::commitCurrentPass() {
    const SRenderPass* pass = getCurrentPass(0);
    if (pass == nullptr || pass->shader == nullptr) {
        return;
    }
    useShader(pass->shader.get());
    commitMaterialBindings(*pass);
}

template <class H, class S>
uint32_t CProgrammableGLDriver<H, S>::commitPassParameters(uint32_t passIndex, const CVertexStreams* streams,
                                                           const uint8_t* attributeMap) {
    const SRenderPass* pass = getCurrentPass(passIndex);
    if (pass == nullptr || pass->shader == nullptr) {
        return 0;
    }
    const IShader& shader = *pass->shader;
    if (passIndex > 0) {
        this->setRequestedPassState(pass->renderState);
        this->applyRequestedRenderStates();
        useShader(pass->shader.get());
        commitMaterialBindings(*pass);
    }
    // Passes without resources or global values (most solid passes) skip their empty walks.
    uint16_t unit = 0;
    if (pass->resourceBindingCount != 0) {
        const SShaderParameterBinding* resources = pass->getResourceBindings();
        unit = m_shaderHandler.commitCurrentMaterialParametersAux(*this, shader, *this->m_currentMaterial, resources,
                                                                  resources + pass->resourceBindingCount, streams,
                                                                  attributeMap, 0);
    }
    const CGlobalMaterialParameterManager* globals = this->m_globalParameters;
    if (const uint16_t globalCount = pass->getGlobalBindingCount(); globals != nullptr && globalCount != 0) {
        const SShaderParameterBinding* global = pass->getGlobalBindings();
        m_shaderHandler.commitCurrentMaterialParametersAux(*this, shader, *globals, global, global + globalCount,
                                                           streams, attributeMap, unit);
    }
    commitCurrentMaterialAutomaticParameters(shader, pass->automaticParameters,
                                             pass->automaticParameters + pass->automaticCount, streams, attributeMap);
    return 0;
}

} // namespace vantor::video
