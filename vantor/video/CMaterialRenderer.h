#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/SSharedString.h"
#include "vantor/core/stringc.h"
#include "vantor/video/SShaderParameterDef.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

struct SRenderPass;

// A compiled effect: the parameters its materials carry, laid out back to back in a value block,
// the block of their default values (zero), and its techniques.
class CMaterialRenderer : public virtual IReferenceCounted {
public:
    // One way of drawing with the effect: a name and the passes that draw it. The passes lie one after another
    // in memory owned by the renderer or by the code building it; the record does not own them. Copies share
    // the name (one count more on the pooled text each), and a record drops its count when it is destroyed.
    struct STechnique {
        // Keeps the low 8 bits of the pass count.
        STechnique(const core::SSharedString& techniqueName, uint32_t techniquePassCount, SRenderPass* firstPass)
            : name(techniqueName), passes(firstPass), passCount(static_cast<uint8_t>(techniquePassCount)) {}

        // Techniques are found by this handle: equal texts share one pooled entry.
        core::SSharedString name;
        SRenderPass* passes;
        uint8_t passCount;
        // 1 for every record built; read by the material code.
        uint8_t flag = 1;
    };

    // The answer of getTechniqueID when no technique has the name; also the most techniques a renderer keeps.
    static constexpr uint8_t kNoTechnique = 255;

    // Places the parameters in declaration order; each takes array size x element size bytes. The first 255
    // techniques are kept, in order.
    CMaterialRenderer(const char* name, std::vector<SShaderParameterDef> parameters,
                      std::vector<STechnique> techniques = {});

    const char* getName() const { return m_name.c_str(); }

    // Index of the first parameter at or after start whose name is the given one, else 0xFFFF.
    uint16_t getParameterID(const char* name, uint16_t start = 0) const;

    uint16_t getParameterCount() const { return static_cast<uint16_t>(m_parameters.size()); }
    const SShaderParameterDef& getParameter(uint16_t index) const { return m_parameters[index]; }

    // Flags the scene's registration reads per technique: a transparent technique is drawn back to front after
    // the solid ones, a second-solid one joins the second solid list. 0 for a technique given none.
    static constexpr uint32_t ETF_SECOND_SOLID = 0x4000000;
    static constexpr uint32_t ETF_TRANSPARENT = 0x8000000;
    // Nothing for a technique the renderer does not have.
    void setTechniqueFlags(uint8_t technique, uint32_t flags);
    uint32_t getTechniqueFlags(uint8_t technique) const;

    uint32_t getValueBlockSize() const { return static_cast<uint32_t>(m_defaultValues.size()); }
    const uint8_t* getDefaultValues() const { return m_defaultValues.data(); }

    uint8_t getTechniqueCount() const { return static_cast<uint8_t>(m_techniques.size()); }
    const STechnique& getTechnique(uint8_t index) const { return m_techniques[index]; }
    // Index of the technique of that name (compared by its pooled entry), else kNoTechnique.
    uint8_t getTechniqueID(const core::SSharedString& name) const;

private:
    core::stringc m_name;
    std::vector<uint32_t> m_techniqueFlags;
    std::vector<SShaderParameterDef> m_parameters;
    std::vector<uint8_t> m_defaultValues;
    std::vector<STechnique> m_techniques;
};

} // namespace vantor::video
