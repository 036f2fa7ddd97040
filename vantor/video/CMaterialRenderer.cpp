#include "vantor/video/CMaterialRenderer.h"

#include <cstring>
#include <utility>

namespace vantor::video {

CMaterialRenderer::CMaterialRenderer(const char* name, std::vector<SShaderParameterDef> parameters,
                                     std::vector<STechnique> techniques)
    : m_name(name ? name : ""), m_parameters(std::move(parameters)), m_techniques(std::move(techniques)) {
    if (m_techniques.size() > kNoTechnique) {
        m_techniques.erase(m_techniques.begin() + kNoTechnique, m_techniques.end());
    }
    uint32_t offset = 0;
    for (SShaderParameterDef& parameter : m_parameters) {
        parameter.offset = offset;
        offset += parameter.arraySize * getShaderParameterValueTypeSize(parameter.valueType);
    }
    m_defaultValues.assign(offset, 0);
}

void CMaterialRenderer::setTechniqueFlags(uint8_t technique, uint32_t flags) {
    if (technique >= m_techniques.size()) {
        return;
    }
    m_techniqueFlags.resize(m_techniques.size(), 0);
    m_techniqueFlags[technique] = flags;
}

uint32_t CMaterialRenderer::getTechniqueFlags(uint8_t technique) const {
    return technique < m_techniqueFlags.size() ? m_techniqueFlags[technique] : 0;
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

uint8_t CMaterialRenderer::getTechniqueID(const core::SSharedString& name) const {
    for (size_t index = 0; index < m_techniques.size(); ++index) {
        if (m_techniques[index].name == name) {
            return static_cast<uint8_t>(index);
        }
    }
    return kNoTechnique;
}

} // namespace vantor::video
