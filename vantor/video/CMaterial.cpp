#include "vantor/video/CMaterial.h"

#include "vantor/core/CMatrix4.h"

#include <algorithm>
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

namespace {

// The elements of a parameter type compared the way the engine compares values.
bool areElementsEqual(E_SHADER_PARAMETER_VALUE_TYPE type, const uint8_t* a, const uint8_t* b) {
    switch (type) {
    case ESPVT_INT:
    case ESPVT_INT2:
    case ESPVT_INT3:
    case ESPVT_INT4:
    case ESPVT_COLOR:
        return std::memcmp(a, b, getShaderParameterValueTypeSize(type)) == 0;
    case ESPVT_FLOAT:
    case ESPVT_FLOAT2:
    case ESPVT_FLOAT3:
    case ESPVT_FLOAT4:
    case ESPVT_COLORF: {
        const uint32_t count = getShaderParameterValueTypeSize(type) / sizeof(float);
        for (uint32_t i = 0; i < count; ++i) {
            float x;
            float y;
            std::memcpy(&x, a + i * sizeof(float), sizeof x);
            std::memcpy(&y, b + i * sizeof(float), sizeof y);
            if (x != y) {
                return false;
            }
        }
        return true;
    }
    case ESPVT_FLOAT4X4: {
        static const core::matrix4 identity;
        const float* x;
        const float* y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        x = x != nullptr ? x : identity.M;
        y = y != nullptr ? y : identity.M;
        return std::equal(x, x + 16, y);
    }
    case ESPVT_SAMPLER1D:
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLERCUBE:
    case ESPVT_SAMPLERRECT:
    case ESPVT_LIGHT:
        return std::memcmp(a, b, sizeof(void*)) == 0;
    default:
        return true; // bytes and the small matrices are not compared
    }
}

} // namespace

bool CMaterial::copyParameter(CMaterial& target, uint16_t targetId, const CMaterial& source, uint16_t sourceId) {
    if (targetId >= target.m_renderer->getParameterCount() || sourceId >= source.m_renderer->getParameterCount()) {
        return false;
    }
    const SShaderParameterDef& to = target.m_renderer->getParameter(targetId);
    const SShaderParameterDef& from = source.m_renderer->getParameter(sourceId);
    const E_SHADER_PARAMETER_VALUE_TYPE type = from.valueType;
    if (to.valueType != type || type == ESPVT_UBYTE || type == ESPVT_FLOAT2X2 || type == ESPVT_FLOAT3X3 ||
        isShaderParameterValueTypeReference(type)) {
        // Written with the source's type, a parameter of another type keeps its values.
        return true;
    }
    const uint32_t count = std::min(to.arraySize, from.arraySize);
    for (uint32_t element = 0; element < count; ++element) {
        std::memcpy(target.getElement(to, element), source.getElement(from, element),
                    getShaderParameterValueTypeSize(type));
    }
    return true;
}

bool CMaterial::isParameterEqual(const CMaterial& first, uint16_t firstId, const CMaterial& second, uint16_t secondId) {
    if (firstId >= first.m_renderer->getParameterCount() || secondId >= second.m_renderer->getParameterCount()) {
        return false;
    }
    const SShaderParameterDef& a = first.m_renderer->getParameter(firstId);
    const SShaderParameterDef& b = second.m_renderer->getParameter(secondId);
    if (a.arraySize != b.arraySize || a.valueType != b.valueType) {
        return false;
    }
    for (uint32_t element = 0; element < a.arraySize; ++element) {
        if (!areElementsEqual(a.valueType, first.getElement(a, element), second.getElement(b, element))) {
            return false;
        }
    }
    return true;
}

} // namespace vantor::video
