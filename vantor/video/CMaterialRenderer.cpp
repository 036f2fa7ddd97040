#include "vantor/video/CMaterialRenderer.h"

#include <cstring>
#include <utility>

namespace vantor::video {

CMaterialRenderer::CMaterialRenderer(const char* name, std::vector<SShaderParameterDef> parameters)
    : m_name(name ? name : ""), m_parameters(std::move(parameters)) {
    uint32_t offset = 0;
    for (SShaderParameterDef& parameter : m_parameters) {
        parameter.offset = offset;
        offset += parameter.arraySize * getShaderParameterValueTypeSize(parameter.valueType);
    }
    m_defaultValues.assign(offset, 0);
}

uint16_t CMaterialRenderer::getParameterID(const char* name, uint16_t start) const {
    if (name == nullptr) {
        return 0xFFFF;
    }
    for (size_t index = start; index < m_parameters.size(); ++index) {
        const char* parameterName = m_parameters[index].getName();
        if (parameterName != nullptr && std::strcmp(parameterName, name) == 0) {
            return static_cast<uint16_t>(index);
        }
    }
    return 0xFFFF;
}

uint8_t CMaterialRenderer::addTechnique(const char* name, uint32_t flags) {
    if (name == nullptr || *name == '\0' || getTechniqueID(name) != kNoTechnique ||
        m_techniques.size() >= kNoTechnique) {
        return kNoTechnique;
    }
    m_techniques.push_back({name, flags});
    return static_cast<uint8_t>(m_techniques.size() - 1);
}

uint8_t CMaterialRenderer::getTechniqueID(const char* name) const {
    if (name == nullptr) {
        return kNoTechnique;
    }
    for (size_t index = 0; index < m_techniques.size(); ++index) {
        if (std::strcmp(m_techniques[index].name.c_str(), name) == 0) {
            return static_cast<uint8_t>(index);
        }
    }
    return kNoTechnique;
}

} // namespace vantor::video
