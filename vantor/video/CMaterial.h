#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

// One instance of a material renderer: the current values of the renderer's parameters.
class CMaterial : public virtual IReferenceCounted {
public:
    static Ptr<CMaterial> allocate(const Ptr<CMaterialRenderer>& renderer, const char* name);

    const Ptr<CMaterialRenderer>& getMaterialRenderer() const { return m_renderer; }
    const char* getName() const { return m_name.c_str(); }

    // The technique of the renderer the material is drawn with (0 for a new material).
    uint8_t getTechnique() const { return m_technique; }
    void setTechnique(uint8_t technique) { m_technique = technique; }
    // The flags of that technique; 0 when the renderer has no such technique.
    uint32_t getTechniqueFlags() const;

    // Sets every element of the parameter from a source of exactly the parameter's type, elements
    // stride bytes apart (0: packed). False, changing nothing, when the index is not a parameter
    // or the type differs. Parameters that hold matrices, textures or lights are not settable yet.
    bool setParameterRaw(uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE type, const void* source, uint32_t stride);

    // Reads one element of a float4 parameter; false when the index, element or type does not fit.
    bool getParameterVector4(uint16_t index, uint32_t element, float (&value)[4]) const;

    // Copies the source parameter's elements into the target parameter, as many as the smaller array holds,
    // each read and written as the source's value type; the materials may be of different renderers. Bytes,
    // 2x2 and 3x3 matrices are not copied, nor, until materials hold their counted values, matrices, textures
    // and lights. True, also when nothing was to be copied; false for an id that is no parameter.
    static bool copyParameter(CMaterial& target, uint16_t targetId, const CMaterial& source, uint16_t sourceId);
    // True when both parameters have the same value type and array size and equal elements: numbers compared
    // by value, colours as their 32-bit value, matrices element by element (none reads as the identity),
    // textures and lights by identity. Bytes, 2x2 and 3x3 matrices are not compared.
    static bool isParameterEqual(const CMaterial& first, uint16_t firstId, const CMaterial& second, uint16_t secondId);

private:
    CMaterial(const Ptr<CMaterialRenderer>& renderer, const char* name);
    const uint8_t* getElement(const SShaderParameterDef& parameter, uint32_t element) const {
        return m_values.data() + parameter.offset +
               size_t{element} * getShaderParameterValueTypeSize(parameter.valueType);
    }
    uint8_t* getElement(const SShaderParameterDef& parameter, uint32_t element) {
        return const_cast<uint8_t*>(static_cast<const CMaterial*>(this)->getElement(parameter, element));
    }

    Ptr<CMaterialRenderer> m_renderer;
    core::stringc m_name;
    std::vector<uint8_t> m_values;
    uint8_t m_technique = 0;
};

} // namespace vantor::video
