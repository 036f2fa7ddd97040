#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/video/SShaderParameterDef.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

// A compiled effect: the parameters its materials carry, laid out back to back in a value block,
// and the block of their default values (zero).
class CMaterialRenderer : public virtual IReferenceCounted {
public:
    // Places the parameters in declaration order; each takes array size x element size bytes.
    CMaterialRenderer(const char* name, std::vector<SShaderParameterDef> parameters);

    const char* getName() const { return m_name.c_str(); }

    // Index of the first parameter at or after start whose name is the given one, else 0xFFFF.
    uint16_t getParameterID(const char* name, uint16_t start = 0) const;

    uint16_t getParameterCount() const { return static_cast<uint16_t>(m_parameters.size()); }
    const SShaderParameterDef& getParameter(uint16_t index) const { return m_parameters[index]; }

    uint32_t getValueBlockSize() const { return static_cast<uint32_t>(m_defaultValues.size()); }
    const uint8_t* getDefaultValues() const { return m_defaultValues.data(); }

private:
    core::stringc m_name;
    std::vector<SShaderParameterDef> m_parameters;
    std::vector<uint8_t> m_defaultValues;
};

} // namespace vantor::video
