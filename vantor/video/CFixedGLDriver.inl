// The operations of CFixedGLDriver; included by the file that instantiates it.
#pragma once

#include "vantor/video/CFixedGLDriver.h"

#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/detail/FixedGLNames.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vantor::video {

template <class Driver>
CFixedGLDriver<Driver>::CFixedGLDriver(CBkfDevice* device)
    : Base(device), m_ownShaderManager(std::make_unique<CFixedGLShaderManager>()) {
    this->m_shaderManager = m_ownShaderManager.get();
    m_ownShaderManager->setDriver(this, false);
    m_fixed.shareActiveUnit(&this->m_activeTextureUnit);
    m_arraySources.bindArrayBuffer = [this](IBuffer& buffer) { return bindArrayBuffer(buffer); };
    m_arraySources.unbindArrayBuffer = [this] { this->bindBufferName(0, 0); };
}

template <class Driver> CFixedGLDriver<Driver>::~CFixedGLDriver() {
    endDraw();
    m_currentFixedShader = nullptr;
    this->m_currentShader = nullptr;
    // Shaders the registry still holds go while the driver they report to exists.
    m_ownShaderManager.reset();
    this->m_shaderManager = nullptr;
}

template <class Driver> int CFixedGLDriver<Driver>::getLightLimit() const {
    GLint lights = 0;
    Base::gl().getIntegerv(detail::kMaxLightsES1, &lights);
    return std::max(lights, 0);
}

template <class Driver> bool CFixedGLDriver<Driver>::initFixedFunction() {
    m_fixed.setLimits(static_cast<uint32_t>(this->m_textureUnits), SFixedGLStateCache::kClipPlaneCount,
                      static_cast<uint32_t>(std::min(getLightLimit(), 8)));
    m_fixed.initialise();
    // The vertex array stays enabled for the driver's life.
    this->m_enabledAttributeMask = CFixedGLStates::kPositionArray;
    return true;
}

template <class Driver>
void CFixedGLDriver<Driver>::onSetTransform(E_TRANSFORMATION_STATE kind, const core::matrix4& /*matrix*/,
                                            int /*flag*/) {
    switch (kind) {
    case ETS_VIEW:
        this->flushBatch();
        m_fixed.markTransformsChanged(CFixedGLStates::kViewChanged);
        break;
    case ETS_PROJECTION:
        this->flushBatch();
        m_fixed.markTransformsChanged(CFixedGLStates::kProjectionChanged);
        break;
    case ETS_WORLD:
        m_fixed.markTransformsChanged(CFixedGLStates::kWorldChanged);
        break;
    default:
        break;
    }
}

template <class Driver> void CFixedGLDriver<Driver>::resetRenderStates() {
    this->restoreRenderState();
    // Foreign code may have left another unit active: make OpenGL match the driver's record again.
    Base::gl().activeTexture(GL_TEXTURE0 + this->m_activeTextureUnit);
    m_fixed.resend();
}

// The technique is the driver's current one, which setMaterialImpl may choose apart from the material's own
// (a batch copy draws with the technique of its source).
template <class Driver> const SRenderPass* CFixedGLDriver<Driver>::getCurrentPass(uint32_t pass) const {
    const CMaterial* material = this->getCurrentMaterial();
    const CMaterialRenderer* renderer = material != nullptr ? material->getMaterialRenderer().get() : nullptr;
    const uint8_t technique = this->getCurrentTechnique();
    if (renderer == nullptr || technique >= renderer->getTechniqueCount() ||
        pass >= renderer->getTechnique(technique).passCount) {
        return nullptr;
    }
    return renderer->getPass(technique, static_cast<uint8_t>(pass));
}

template <class Driver> uint32_t CFixedGLDriver<Driver>::getCurrentPassCount() const {
    const CMaterial* material = this->getCurrentMaterial();
    const CMaterialRenderer* renderer = material != nullptr ? material->getMaterialRenderer().get() : nullptr;
    const uint8_t technique = this->getCurrentTechnique();
    if (renderer == nullptr || technique >= renderer->getTechniqueCount()) {
        return 1;
    }
    return renderer->getTechnique(technique).passCount;
}

template <class Driver> void CFixedGLDriver<Driver>::switchShader(const SRenderPass& pass) {
    if (pass.shader.get() != m_currentFixedShader) {
        applyShaderStates(dynamic_cast<CFixedGLShader*>(pass.shader.get()));
    }
}

template <class Driver> void CFixedGLDriver<Driver>::commitCurrentPass() {
    const SRenderPass* pass = getCurrentPass(0);
    if (pass == nullptr) {
        return;
    }
    switchShader(*pass);
    commitBindings(pass->getMaterialBindings(), pass->getMaterialBindings() + pass->materialBindingCount,
                   this->getCurrentMaterial());
    endParameterCommit();
}

template <class Driver>
void CFixedGLDriver<Driver>::commitBindings(const SShaderParameterBinding* begin, const SShaderParameterBinding* end,
                                            const CMaterial* material) {
    const IShader* shader = m_currentFixedShader;
    if (shader == nullptr) {
        return;
    }
    const CMaterialRenderer* renderer = material != nullptr ? material->getMaterialRenderer().get() : nullptr;
    const CGlobalMaterialParameterManager* globals = this->getGlobalMaterialParameterManager();
    for (const SShaderParameterBinding* binding = begin; binding != end; ++binding) {
        const uint32_t stage = binding->getStage();
        const uint16_t index = binding->getShaderParameterIndex();
        if (index >= shader->getParameterCount(stage)) {
            continue;
        }
        const SShaderParameterDef& shaderParameter = shader->getParameters(stage)[index];
        const uint16_t source = binding->getSource();
        if (material != nullptr) {
            if (renderer == nullptr || source >= renderer->getParameterCount()) {
                continue;
            }
            const SShaderParameterDef& definition = renderer->getParameter(source);
            commitParameter(definition, material->getValues() + definition.offset, shaderParameter);
        } else if (globals != nullptr) {
            const SShaderParameterDef* definition = globals->findParameterDefinition(source);
            if (definition != nullptr) {
                commitParameter(*definition, globals->getValueBlock() + definition->offset, shaderParameter);
            }
        }
    }
}

template <class Driver> void CFixedGLDriver<Driver>::applyShaderStates(CFixedGLShader* shader) {
    if (shader == nullptr || shader == m_currentFixedShader) {
        return;
    }
    m_fixed.applyShaderStates(shader->getVertexState(), shader->getFragmentState());
    if (m_currentFixedShader != nullptr) {
        m_fixed.disableUnusedArrays(m_currentFixedShader->getUnitInputMask(), shader->getUnitInputMask(),
                                    this->m_enabledAttributeMask);
    }
    m_currentFixedShader = shader;
    this->m_currentShader = shader;
}

template <class Driver>
uint32_t CFixedGLDriver<Driver>::commitPassParameters(uint32_t passIndex, const CVertexStreams* streams,
                                                      const uint8_t* attributeMap) {
    const SRenderPass* pass = getCurrentPass(passIndex);
    if (pass != nullptr && passIndex > 0) {
        // Pass 0 became current with its material; the others bring their own states, shader and values.
        this->setRequestedPassState(pass->renderState);
        this->applyRequestedRenderStates();
        switchShader(*pass);
        commitBindings(pass->getMaterialBindings(), pass->getMaterialBindings() + pass->materialBindingCount,
                       this->getCurrentMaterial());
    }
    if (m_currentFixedShader != nullptr && m_currentFixedShader->getVertexState().getLightCount() != 0) {
        // Light positions and directions are given in world space: OpenGL takes them through the view alone.
        m_fixed.loadViewForLights(this->getTransform(ETS_VIEW));
    }
    if (pass != nullptr) {
        commitBindings(pass->getResourceBindings(), pass->getResourceBindings() + pass->resourceBindingCount,
                       this->getCurrentMaterial());
        commitBindings(pass->getGlobalBindings(), pass->getGlobalBindings() + pass->getGlobalBindingCount(), nullptr);
    }
    endParameterCommit();
    m_drawContext.pushMask = commitMatrices(streams, attributeMap);
    return m_drawContext.pushMask;
}

template <class Driver>
uint32_t CFixedGLDriver<Driver>::commitMatrices(const CVertexStreams* streams, const uint8_t* attributeMap) {
    core::matrix4 projection = this->getTransform(ETS_PROJECTION);
    this->adjustProjection(projection);
    const core::matrix4& view = this->getTransform(ETS_VIEW);
    const core::matrix4& world = this->getTransform(ETS_WORLD);
    m_fixed.commitTransforms(view, world, projection);
    if (streams == nullptr || attributeMap == nullptr || m_currentFixedShader == nullptr) {
        return 0;
    }
    return m_fixed.pushStreamMatrices(*streams, attributeMap, m_currentFixedShader->getAttributeUnits(),
                                      m_currentFixedShader->getAttributeUnitCount(), view * world);
}

template <class Driver> const uint8_t* CFixedGLDriver<Driver>::bindArrayBuffer(IBuffer& buffer) {
    SVertexStream stream;
    stream.buffer = &buffer;
    stream.offset = 0;
    const uint8_t* base = this->bindVertexStreamBuffer(stream);
    // A stream without client data in client memory is refused before it gets here; device storage answers
    // offsets into the bound buffer.
    return buffer.getUsage() == EBU_CLIENT_MEMORY || base != nullptr ? base : nullptr;
}

template <class Driver>
void CFixedGLDriver<Driver>::bindVertexArrays(const CVertexStreams* streams, const uint8_t* attributeMap,
                                              const CPrimitiveStream& primitives) {
    if (streams == nullptr || attributeMap == nullptr) {
        return;
    }
    SFixedGLShaderInputs inputs;
    if (m_currentFixedShader != nullptr) {
        inputs = m_currentFixedShader->getInputs();
    } else {
        // No fixed shader: the streams draw as they come, with whatever state the caller set.
        static constexpr uint8_t kFirstUnit[1] = {0};
        inputs.inputMask = CFixedGLStates::kPositionArray;
        if (attributeMap[EVA_COLOR0] != 0xFF) {
            inputs.inputMask |= CFixedGLStates::kColorArray;
        }
        if (attributeMap[EVA_NORMAL] != 0xFF) {
            inputs.inputMask |= CFixedGLStates::kNormalArray;
        }
        if (attributeMap[EVA_TEXCOORD0] != 0xFF) {
            inputs.inputMask |= CFixedGLStates::texCoordArray(0);
            inputs.attributeUnits = kFirstUnit;
            inputs.attributeUnitCount = 1;
        }
    }
    const CLight* light = m_fixed.getCache().colorGenLight;
    m_arraySources.view = &this->getTransform(ETS_VIEW);
    m_arraySources.world = &this->getTransform(ETS_WORLD);
    m_arraySources.colorGenLight = light != nullptr ? light->getTransform() : nullptr;
    m_arraySources.fallbackColor = m_fallbackColor;
    m_fixed.bindVertexArrays(inputs, *streams, attributeMap, primitives, m_arraySources, m_drawContext,
                             this->m_enabledAttributeMask);
}

template <class Driver>
void CFixedGLDriver<Driver>::bindVertexAttributes(const CVertexStreams* streams, const uint8_t* attributeMap) {
    static const CPrimitiveStream kNoPrimitives;
    bindVertexArrays(streams, attributeMap, m_currentPrimitives != nullptr ? *m_currentPrimitives : kNoPrimitives);
}

template <class Driver>
void CFixedGLDriver<Driver>::drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                                      CDriverBinding** binding) {
    m_currentPrimitives = &primitives;
    Base::drawImpl(streams, primitives, binding);
    m_currentPrimitives = nullptr;
}

namespace detail {

// A colour parameter's value: a colour as it is, four floats times 255, truncated.
inline SColor fixedParameterColor(E_SHADER_PARAMETER_VALUE_TYPE type, const void* value) {
    if (type == ESPVT_COLOR) {
        SColor color;
        std::memcpy(&color, value, sizeof color);
        return color;
    }
    float components[4];
    std::memcpy(components, value, sizeof components);
    return CFixedGLStates::toColor(components);
}

template <class T> T fixedParameterValue(const void* value) {
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

} // namespace detail

template <class Driver>
void CFixedGLDriver<Driver>::commitParameter(const SShaderParameterDef& definition, const void* value,
                                             const SShaderParameterDef& shaderParameter) {
    if (value == nullptr) {
        return;
    }
    const uint32_t sub = shaderParameter.subId;
    const auto color = [&] { return detail::fixedParameterColor(definition.valueType, value); };
    switch (definition.semantic) {
    case ESPS_TEXTURE: {
        const uint32_t type =
            definition.valueType >= ESPVT_SAMPLER1D ? uint32_t(definition.valueType - ESPVT_SAMPLER1D) : ETT_2D;
        // A missing or failed texture draws as the manager's default; one still loading may draw as its
        // placeholder for this binding.
        Ptr<ITexture> texture(const_cast<ITexture*>(detail::fixedParameterValue<ITexture*>(value)));
        if (CTextureManager* textures = this->getTextureManager()) {
            texture = textures->getTextureOrDefault(texture.get(), type);
            textures->prepareTextureForBinding(texture);
        } else if (texture != nullptr && texture->hasFlag(ITexture::EF_FAILED)) {
            texture = nullptr;
        }
        if (this->setTexture(sub, texture.get(), type) && texture != nullptr &&
            this->hasExtension(::vantor::video::detail::EGLE_EXT_texture_lod_bias)) {
            m_fixed.setTextureLodBias(sub, texture->getLODBias());
        }
        break;
    }
    case ESPS_TEXTURE_MATRIX: {
        const auto* matrix = detail::fixedParameterValue<const core::matrix4*>(value);
        m_fixed.loadTextureMatrix(sub, matrix != nullptr ? *matrix : core::matrix4());
        break;
    }
    case ESPS_TEXTURE_ENV_COLOR:
        m_fixed.setTextureEnvironmentColor(sub, color());
        break;
    case ESPS_AMBIENT_COLOR:
        m_fixed.setMaterialColor(CFixedGLStates::EMC_AMBIENT, color());
        break;
    case ESPS_DIFFUSE_COLOR: {
        const SFixedGLShaderVertexState* vertex =
            m_currentFixedShader != nullptr ? &m_currentFixedShader->getVertexState() : nullptr;
        if (vertex == nullptr || vertex->getLightCount() == 0 || vertex->getColorMaterialEnable()) {
            // Unlit or colour-material shaders take the diffuse colour per vertex.
            m_fallbackColor = color();
        } else {
            m_fixed.setMaterialColor(CFixedGLStates::EMC_DIFFUSE, color());
        }
        break;
    }
    case ESPS_SPECULAR_COLOR:
        m_fixed.setMaterialColor(CFixedGLStates::EMC_SPECULAR, color());
        break;
    case ESPS_EMISSION_COLOR:
        m_fixed.setMaterialColor(CFixedGLStates::EMC_EMISSION, color());
        break;
    case ESPS_SHININESS:
        m_fixed.setShininess(detail::fixedParameterValue<float>(value));
        break;
    case ESPS_ALPHA_REF:
        m_fixed.setAlphaFunction(
            m_currentFixedShader != nullptr ? m_currentFixedShader->getFragmentState().getAlphaFunc() : 7u,
            detail::fixedParameterValue<float>(value));
        break;
    case ESPS_COLORGEN_CONSTANT_COLOR:
        m_fixed.setColorGenConstant(color());
        break;
    case ESPS_LIGHT: {
        const auto* light = detail::fixedParameterValue<const CLight*>(value);
        if (light == nullptr) {
            break;
        }
        if (m_fixed.getCache().colorGenMode != SFixedGLShaderVertexState::ECGM_NONE) {
            m_fixed.setColorGenLight(light);
        } else {
            commitLightParameter(sub, *light, shaderParameter.semantic);
        }
        break;
    }
    case ESPS_SCENE_AMBIENT_LIGHT: {
        float ambient[4];
        std::memcpy(ambient, value, sizeof ambient);
        m_fixed.setSceneAmbient(ambient);
        break;
    }
    case ESPS_FOG_COLOR:
        m_fixed.setFogColor(color());
        break;
    case ESPS_FOG_DENSITY:
        m_fixed.setFogDensity(detail::fixedParameterValue<float>(value));
        break;
    case ESPS_FOG_START_END: {
        float range[2];
        std::memcpy(range, value, sizeof range);
        m_fixed.setFogRange(range[0], range[1]);
        break;
    }
    case ESPS_CLIP_PLANE: {
        float plane[4];
        std::memcpy(plane, value, sizeof plane);
        m_fixed.setClipPlane(sub, plane);
        break;
    }
    default:
        break;
    }
}

template <class Driver>
void CFixedGLDriver<Driver>::commitLightParameter(uint32_t index, const CLight& light, uint8_t semantic) {
    if (index >= SFixedGLStateCache::kLightCount) {
        return;
    }
    const core::matrix4 identity;
    const core::matrix4& transform = light.getTransform() != nullptr ? *light.getTransform() : identity;
    const auto scaled = [&](const SColorf& color) {
        const float intensity = light.getIntensity();
        return std::array<float, 4>{color.r * intensity, color.g * intensity, color.b * intensity, color.a * intensity};
    };
    switch (semantic) {
    case ESPS_LIGHT_POSITION: {
        float position[4];
        if (light.getType() == ELT_DIRECTIONAL) {
            position[0] = transform[8], position[1] = transform[9], position[2] = transform[10], position[3] = 0;
        } else {
            position[0] = transform[12], position[1] = transform[13], position[2] = transform[14], position[3] = 1;
        }
        m_fixed.setLightPosition(index, position);
        break;
    }
    case ESPS_LIGHT_DIRECTION: {
        const float direction[3] = {transform[8], transform[9], transform[10]};
        m_fixed.setLightSpotDirection(index, direction);
        break;
    }
    case ESPS_LIGHT_ATTENUATION: {
        const core::vector3d<float>& attenuation = light.getAttenuation();
        m_fixed.setLightAttenuation(index, attenuation.X, attenuation.Y, attenuation.Z);
        break;
    }
    case ESPS_LIGHT_AMBIENT_COLOR:
        m_fixed.setLightColor(index, CFixedGLStates::ELC_AMBIENT, scaled(light.getAmbientColor()).data());
        break;
    case ESPS_LIGHT_DIFFUSE_COLOR:
        m_fixed.setLightColor(index, CFixedGLStates::ELC_DIFFUSE, scaled(light.getDiffuseColor()).data());
        break;
    case ESPS_LIGHT_SPECULAR_COLOR:
        m_fixed.setLightColor(index, CFixedGLStates::ELC_SPECULAR, scaled(light.getSpecularColor()).data());
        break;
    case ESPS_LIGHT_SPOT_EXPONENT:
    case ESPS_LIGHT_SPOT_CUTOFF: {
        const SFixedGLLightRecord& record = m_fixed.getCache().lights[index];
        const bool spot = light.getType() == ELT_SPOT;
        float exponent = record.spotExponent;
        float cutoff = record.spotCutoff;
        if (semantic == ESPS_LIGHT_SPOT_EXPONENT) {
            exponent = spot ? light.getFalloff() : 0.0f;
        } else {
            cutoff = spot ? light.getOuterConeAngle() : 180.0f;
        }
        m_fixed.setLightSpot(index, exponent, cutoff);
        break;
    }
    default:
        break;
    }
}

template <class Driver> void CFixedGLDriver<Driver>::endDraw() {
    m_fixed.endDraw(m_drawContext);
}

} // namespace vantor::video
