// The driver base's material binding: the current material and what was last sent to the device, the global
// parameters the driver owns (dynamic lights, scene ambient light, fog, framebuffer samplers) and the rule that
// binds a shader's light, fog and framebuffer parameters to them.
#include "vantor/video/IVideoDriver.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/IShader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vantor::video {

namespace {

std::string indexedName(const char* name, uint32_t index) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%u", name, index);
    return text;
}

} // namespace

void IVideoDriver::registerGlobalParameters(uint16_t deviceLightLimit, uint16_t dynamicLightSlots, uint8_t stencilBits,
                                            uint16_t framebufferParameters) {
    m_stencilBits = stencilBits;
    m_deviceLightLimit = deviceLightLimit;
    m_dynamicLightSlots = dynamicLightSlots;
    m_framebufferParameterCount = std::min<uint16_t>(framebufferParameters, 8);
    if (hasCapability(kCapabilityTextureWarmUp)) {
        m_enabledFeatures |= EDF_TEXTURE_WARMUP;
    }
    CGlobalMaterialParameterManager* manager = m_globalParameters;
    if (manager == nullptr) {
        return;
    }
    const auto add = [manager](const std::string& name, uint8_t semantic, E_SHADER_PARAMETER_VALUE_TYPE type,
                               uint8_t index, uint16_t& firstId) {
        const uint16_t id = manager->addParameter(name.c_str(), semantic, type, 1, index).id;
        if (id != CGlobalMaterialParameterManager::kNoId) {
            manager->addParameterReference(id);
            if (firstId == 0xFFFF) {
                firstId = id;
            }
        }
        return id;
    };
    m_dynamicLightIds.resize(dynamicLightSlots, CGlobalMaterialParameterManager::kNoId);
    for (uint16_t i = 0; i < dynamicLightSlots; ++i) {
        m_dynamicLightIds[i] = add(indexedName("DynamicLight", i), ESPS_LIGHT, ESPVT_LIGHT, static_cast<uint8_t>(i),
                                   m_firstDynamicLightId);
    }
    add("SceneAmbientLight", ESPS_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 255, m_sceneAmbientId);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint16_t color = add(indexedName("FogColor", i), ESPS_FOG_COLOR, ESPVT_COLOR, 255, m_firstFogId);
        manager->setParameterColor(color, 0, SColor(0xFF8000FF));
        manager->addParameterReference(color);
        const uint16_t density = add(indexedName("FogDensity", i), ESPS_FOG_DENSITY, ESPVT_FLOAT, 255, m_firstFogId);
        manager->setParameterFloat(density, 0, 1.0f);
        manager->addParameterReference(density);
        const uint16_t range = add(indexedName("FogStartEnd", i), ESPS_FOG_START_END, ESPVT_FLOAT3, 255, m_firstFogId);
        manager->setParameterVector3(range, 0, core::vector3d<float>(0.0f, 1.0f, 1.0f));
        manager->addParameterReference(range);
    }
    for (uint32_t i = 0; i < m_framebufferParameterCount; ++i) {
        add(indexedName("FramebufferColor", i), ESPS_FRAMEBUFFER_COLOR, ESPVT_SAMPLER2D, 255,
            m_firstFramebufferParameterId);
        add(indexedName("FramebufferDepth", i), ESPS_FRAMEBUFFER_DEPTH, ESPVT_SAMPLER2D, 255,
            m_firstFramebufferParameterId);
    }
    for (const uint16_t id : m_dynamicLightIds) {
        manager->setParameterLight(id, 0, m_defaultLight);
    }
}

uint16_t IVideoDriver::resolveGlobalParameter(const IShader& shader, uint16_t parameter, uint32_t stage,
                                              uint8_t materialLightCount) {
    if (parameter >= shader.getParameterCount(stage)) {
        return 0xFFFF;
    }
    const SShaderParameterDef& definition = shader.getParameters(stage)[parameter];
    const uint8_t semantic = definition.semantic;
    const uint8_t index = definition.subId;
    if (semantic >= ESPS_LIGHT && semantic <= ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE) {
        const auto k = static_cast<uint8_t>(index - shader.getLowestLightIndex());
        if (k >= materialLightCount) {
            const auto slot = static_cast<uint8_t>(k - materialLightCount);
            return slot < m_dynamicLightIds.size() ? m_dynamicLightIds[slot]
                                                   : static_cast<uint16_t>(m_firstDynamicLightId + slot);
        }
        os::Printer::logHint("binding dynamic light with ID value less than IDs of lights in material instance",
                             definition.getName(), ELL_WARNING);
        return m_firstDynamicLightId;
    }
    if (semantic >= ESPS_FOG_COLOR && semantic <= ESPS_FOG_START_END) {
        return static_cast<uint16_t>(m_firstFogId + 3 * index + (semantic - ESPS_FOG_COLOR));
    }
    if (semantic == ESPS_SCENE_AMBIENT_LIGHT) {
        return m_sceneAmbientId;
    }
    if (semantic == ESPS_FRAMEBUFFER_COLOR || semantic == ESPS_FRAMEBUFFER_DEPTH) {
        return static_cast<uint16_t>(m_firstFramebufferParameterId + 2 * index + (semantic - ESPS_FRAMEBUFFER_COLOR));
    }
    const char* name = definition.getName();
    if (m_globalParameters != nullptr && name != nullptr && std::strncmp(name, "global_", 7) == 0) {
        return m_globalParameters
            ->addParameter(name + 7, semantic, definition.valueType, definition.arraySize, definition.subId)
            .id;
    }
    return 0xFFFF;
}

uint16_t IVideoDriver::addDynamicLight(const Ptr<CLight>& light) {
    if (m_boundDynamicLights >= m_dynamicLightSlots) {
        return m_boundDynamicLights;
    }
    m_dynamicLights.resize(m_dynamicLightSlots);
    m_dynamicLights[m_boundDynamicLights] = light;
    if (m_globalParameters != nullptr && m_boundDynamicLights < m_dynamicLightIds.size()) {
        m_globalParameters->setParameterLight(m_dynamicLightIds[m_boundDynamicLights], 0, light);
    }
    return ++m_boundDynamicLights;
}

void IVideoDriver::clearDynamicLights() {
    for (uint16_t i = 0; i < m_boundDynamicLights; ++i) {
        m_dynamicLights[i] = nullptr;
        if (m_globalParameters != nullptr && i < m_dynamicLightIds.size()) {
            m_globalParameters->setParameterLight(m_dynamicLightIds[i], 0, m_defaultLight);
        }
    }
    m_boundDynamicLights = 0;
}

const Ptr<CLight>& IVideoDriver::getDynamicLight(uint16_t index) const {
    static const Ptr<CLight> empty;
    return index < m_boundDynamicLights ? m_dynamicLights[index] : empty;
}

void IVideoDriver::setMaterial(CMaterial* material, CMaterialVertexAttributeMap* attributeMap) {
    if (material == nullptr) {
        m_currentMaterial = nullptr;
        m_currentTechnique = 255;
        m_currentPassAttributeEntry = nullptr;
        m_currentAttributeMap = nullptr;
        return;
    }
    setMaterialImpl(material, material->getTechnique(), attributeMap);
}

void IVideoDriver::setMaterialImpl(CMaterial* material, uint8_t technique, CMaterialVertexAttributeMap* attributeMap) {
    m_currentMaterial = material;
    m_currentTechnique = material != nullptr ? technique : 255;
    m_currentAttributeMap = material != nullptr ? attributeMap : nullptr;
    m_currentPassAttributeEntry = nullptr;
    if (material == nullptr) {
        return;
    }
    commitCurrentPass();
    m_lastCommittedMaterial = material;
    m_lastCommittedTechnique = technique;
}

void IVideoDriver::onMaterialDeleted(CMaterial* material) {
    if (material == m_currentMaterial) {
        m_currentMaterial = nullptr;
        m_currentTechnique = 255;
        m_currentPassAttributeEntry = nullptr;
        m_currentAttributeMap = nullptr;
    }
    if (material == m_lastCommittedMaterial) {
        m_lastCommittedMaterial = nullptr;
        m_lastCommittedTechnique = 255;
    }
}

} // namespace vantor::video
