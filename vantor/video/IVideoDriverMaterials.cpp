// The driver base's material binding: the current material and what was last sent to the device, the global
// parameters the driver owns (dynamic lights, scene ambient light, fog, framebuffer samplers) and the rule that
// fills their values.
#include "vantor/video/IVideoDriver.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/SRenderPass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vantor::video {

namespace {

// Appends the number to the name, so "FogColor" and 2 give "FogColor2". Results longer than 63
// characters are cut off.
std::string indexedName(const char* name, uint32_t index) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%u", name, index);
    return text;
}

} // namespace

// Stores the device limits, then registers the driver's global parameters and gives lights and fog
// their starting values. Without a parameter manager the limits are still stored and nothing is
// registered.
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
    // Registers one parameter, takes a reference to it and returns its id. The first valid id of a
    // group is remembered in firstId, where 0xFFFF means not set yet; the three fog parameters
    // share one such field, as do framebuffer colour and depth.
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
    // Slots start as kNoId, and one keeps that value if its registration fails.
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
    // Slots without a light hold the default light, so a material that reads an unused slot still
    // finds one. clearDynamicLights restores the same state.
    for (const uint16_t id : m_dynamicLightIds) {
        manager->setParameterLight(id, 0, m_defaultLight);
    }
}

// Puts the light in the next free slot and returns the new number of bound lights. When the slots
// are full the count comes back unchanged: with 4 slots the fourth light returns 4, and a fifth is
// ignored and returns 4 as well.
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
    // Slots from m_boundDynamicLights upward were not changed by addDynamicLight, so resetting the
    // bound ones is enough.
    for (uint16_t i = 0; i < m_boundDynamicLights; ++i) {
        m_dynamicLights[i] = nullptr;
        if (m_globalParameters != nullptr && i < m_dynamicLightIds.size()) {
            m_globalParameters->setParameterLight(m_dynamicLightIds[i], 0, m_defaultLight);
        }
    }
    m_boundDynamicLights = 0;
}

const Ptr<CLight>& IVideoDriver::getDynamicLight(uint16_t index) const {
    // The method returns a reference, so an index past the bound lights needs an object that
    // outlives the call.
    static const Ptr<CLight> empty;
    return index < m_boundDynamicLights ? m_dynamicLights[index] : empty;
}

// Passing null clears the current selection but keeps the record of what was last committed, so
// setting the same material again can still take the short path in setMaterialImpl.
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

// Makes the material current and sends its first pass, leaving out what the device already has.
// The technique number 255 stands for none.
void IVideoDriver::setMaterialImpl(CMaterial* material, uint8_t technique, CMaterialVertexAttributeMap* attributeMap) {
    m_currentMaterial = material;
    m_currentTechnique = material != nullptr ? technique : 255;
    m_currentAttributeMap = material != nullptr ? attributeMap : nullptr;
    m_currentPassAttributeEntry = nullptr;
    if (material == nullptr) {
        return;
    }
    const CMaterialRenderer& renderer = *material->getMaterialRenderer();
    // A technique that is out of range or has no passes leaves the material current, but nothing
    // is sent.
    if (technique >= renderer.getTechniqueCount() || renderer.getTechnique(technique).passCount == 0) {
        return;
    }
    SRenderPass& pass = *renderer.getPass(technique, 0);
    const bool changed = material->isParametersChanged(technique);
    // The short path applies to techniques with a single pass. One with more passes sends its
    // first pass again each time, since the last committed record names the technique but not the
    // pass.
    if (material == m_lastCommittedMaterial && technique == m_lastCommittedTechnique &&
        renderer.getTechnique(technique).passCount < 2) {
        if (!changed) {
            // Same material, same values: at most the pass's render state is sent again.
            if (pass.stateChanged != 0) {
                setRequestedPassState(pass.renderState);
                m_passStateChanged = true;
                pass.stateChanged = 0;
            }
            return;
        }
        // Changed values with an unchanged render state need just the commit. If both changed,
        // control falls through to the full path below.
        if (pass.stateChanged == 0) {
            commitCurrentPass();
            updateMaterialBatchHash(material, technique);
            return;
        }
    }
    setRequestedPassState(pass.renderState);
    m_passStateChanged = true;
    pass.stateChanged = 0;
    commitCurrentPass();
    // This has to follow the test of the changed flag above, because it clears that flag.
    updateMaterialBatchHash(material, technique);
    m_lastCommittedMaterial = material;
    m_lastCommittedTechnique = technique;
}

// Clears the changed flag and, if the technique's hash is stale, computes it again. The hash is
// skipped when the material's own technique doesn't have exactly one pass.
void IVideoDriver::updateMaterialBatchHash(CMaterial* material, uint8_t technique) {
    if (!material->isParametersChanged(technique)) {
        return;
    }
    material->clearParametersChanged(technique);
    if (!material->isHashStale(technique)) {
        return;
    }
    const CMaterialRenderer& renderer = *material->getMaterialRenderer();
    const uint8_t effective = material->getTechnique();
    if (effective < renderer.getTechniqueCount() && renderer.getTechnique(effective).passCount == 1) {
        // No batching object exists for the shader yet: the skip mask of the general kind.
        material->setTechniqueHash(technique, material->computeTechniqueHash(technique, kDefaultBatchSkipMask));
    }
}

// Forgets a material that is going away. The last committed record matters as much as the current
// one: it is compared by address, so a new material at the same address could pass for one already
// sent and miss its commit.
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
