#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/video/SShaderParameterDef.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

// A compiled effect: the parameters its materials carry, laid out back to back in a value block,
// the block of their default values (zero), and its techniques with their flags.
class CMaterialRenderer : public virtual IReferenceCounted {
public:
    // Technique flags the scene's registration reads: a transparent technique is drawn back to front after
    // the solid ones; a second-solid technique joins the second solid list.
    static constexpr uint32_t ETF_SECOND_SOLID = 0x4000000;
    static constexpr uint32_t ETF_TRANSPARENT = 0x8000000;
    static constexpr uint8_t kNoTechnique = 255;

    struct STechnique {
        core::stringc name;
        uint32_t flags = 0;
    };

    // Places the parameters in declaration order; each takes array size x element size bytes.
    CMaterialRenderer(const char* name, std::vector<SShaderParameterDef> parameters);

    const char* getName() const { return m_name.c_str(); }

    // Index of the first parameter at or after start whose name is the given one, else 0xFFFF.
    uint16_t getParameterID(const char* name, uint16_t start = 0) const;

    uint16_t getParameterCount() const { return static_cast<uint16_t>(m_parameters.size()); }
    const SShaderParameterDef& getParameter(uint16_t index) const { return m_parameters[index]; }

    uint32_t getValueBlockSize() const { return static_cast<uint32_t>(m_defaultValues.size()); }
    const uint8_t* getDefaultValues() const { return m_defaultValues.data(); }

    // Appends a technique; its index, or kNoTechnique when the name is empty or taken or the list is full.
    uint8_t addTechnique(const char* name, uint32_t flags);
    uint8_t getTechniqueCount() const { return static_cast<uint8_t>(m_techniques.size()); }
    const STechnique& getTechnique(uint8_t index) const { return m_techniques[index]; }
    // The index of the technique of that name, kNoTechnique when there is none.
    uint8_t getTechniqueID(const char* name) const;

private:
    core::stringc m_name;
    std::vector<SShaderParameterDef> m_parameters;
    std::vector<uint8_t> m_defaultValues;
    std::vector<STechnique> m_techniques;
};

} // namespace vantor::video
