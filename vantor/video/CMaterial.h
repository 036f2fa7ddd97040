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

private:
    CMaterial(const Ptr<CMaterialRenderer>& renderer, const char* name);

    Ptr<CMaterialRenderer> m_renderer;
    core::stringc m_name;
    std::vector<uint8_t> m_values;
    uint8_t m_technique = 0;
};

} // namespace vantor::video
