#include "vantor/video/CMaterial.h"

#include <cstring>

namespace vantor::video {

CMaterial::CMaterial(const Ptr<CMaterialRenderer>& renderer, const char* name)
    : m_renderer(renderer), m_name(name ? name : ""),
      m_values(renderer->getDefaultValues(), renderer->getDefaultValues() + renderer->getValueBlockSize()) {}

Ptr<CMaterial> CMaterial::allocate(const Ptr<CMaterialRenderer>& renderer, const char* name) {
    if (!renderer) {
        return nullptr;
    }
    return Ptr<CMaterial>(new CMaterial(renderer, name));
}

uint32_t CMaterial::getTechniqueFlags() const {
    return m_renderer->getTechniqueFlags(m_technique);
}

bool CMaterial::setParameterRaw(uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE type, const void* source,
                                uint32_t stride) {
    if (index >= m_renderer->getParameterCount() || source == nullptr) {
        return false;
    }
    const SShaderParameterDef& parameter = m_renderer->getParameter(index);
    if (parameter.valueType != type || isShaderParameterValueTypeReference(type)) {
        return false;
    }
    const uint32_t elementSize = getShaderParameterValueTypeSize(type);
    const auto* from = static_cast<const uint8_t*>(source);
    uint8_t* to = m_values.data() + parameter.offset;
    if (stride == 0 || stride == elementSize) {
        std::memcpy(to, from, size_t{parameter.arraySize} * elementSize);
        return true;
    }
    for (uint32_t element = 0; element < parameter.arraySize; ++element) {
        std::memcpy(to + size_t{element} * elementSize, from + size_t{element} * stride, elementSize);
    }
    return true;
}

bool CMaterial::getParameterVector4(uint16_t index, uint32_t element, float (&value)[4]) const {
    if (index >= m_renderer->getParameterCount()) {
        return false;
    }
    const SShaderParameterDef& parameter = m_renderer->getParameter(index);
    if (parameter.valueType != ESPVT_FLOAT4 || element >= parameter.arraySize) {
        return false;
    }
    std::memcpy(value, m_values.data() + parameter.offset + size_t{element} * sizeof(value), sizeof(value));
    return true;
}

} // namespace vantor::video
