#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/video/SShaderParameterDef.h"
#include "vantor/video/SShaderVertexAttributeDef.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vantor::io {
class IAttributes;
}

namespace vantor::video {

class IVideoDriver;

// What a render pass runs: a named, counted shader listing the vertex attributes it consumes and, for each of
// its two stages (0 vertex, 1 fragment), the parameters it reads. Its tables (attributes, both stages'
// parameters and the attribute dependency table) live in one allocation whose shape is fixed when it is made.
// The automatic parameters (semantics 73 to 135) of a stage come first.
class IShader : public IReferenceCounted {
public:
    static constexpr uint16_t kNone = 0xFFFF;

    // Tells the driver the shader goes, then releases its tables and names.
    ~IShader() override;

    // Writes "Name", the "Vertex Attributes" group, "VertexAttributeMask", the stage groups "Stage 0" and
    // "Stage 1" (each with "ParameterCount" and a "Parameters" group) and "HasDiscard".
    virtual void serializeAttributes(io::IAttributes* out) const;
    // Reads the same, into the tables the shader already has (counts are never read).
    virtual void deserializeAttributes(io::IAttributes* in);
    // Drops the objects the shader owns on the graphics device.
    virtual void invalidate() = 0;

    // The first parameter of the stage at or after first with the semantic (or the interned name); kNone when
    // none has it. A name that is not interned anywhere matches nothing.
    uint16_t getParameterIndexBySemantic(uint8_t semantic, uint32_t stage, uint16_t first = 0) const;
    uint16_t getParameterIndex(const char* name, uint32_t stage, uint16_t first = 0) const;

    IVideoDriver* getDriver() const { return m_driver; }
    const core::stringc& getName() const { return m_name; }
    void setName(const char* name) { m_name = name != nullptr ? name : ""; }
    uint16_t getId() const { return m_id; }
    void setId(uint16_t id) { m_id = id; }

    uint8_t getAttributeCount() const { return m_attributeCount; }
    SShaderVertexAttributeDef* getAttributes() const { return m_attributes; }
    uint16_t getParameterCount(uint32_t stage) const { return m_stages[stage & 1].count; }
    uint16_t getAutomaticParameterCount(uint32_t stage) const { return m_stages[stage & 1].automaticCount; }
    void setAutomaticParameterCount(uint32_t stage, uint16_t count) { m_stages[stage & 1].automaticCount = count; }
    SShaderParameterDef* getParameters(uint32_t stage) const { return m_stages[stage & 1].parameters; }
    // Per attribute, the parameters that depend on its stream.
    uint16_t* getAttributeDependencies() const { return m_dependencies; }
    uint32_t getVertexAttributeMask() const { return m_vertexAttributeMask; }
    void setVertexAttributeMask(uint32_t mask) { m_vertexAttributeMask = mask; }
    uint8_t getLowestLightIndex() const { return m_lowestLightIndex; }
    void setLowestLightIndex(uint8_t index) { m_lowestLightIndex = index; }
    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    bool hasDiscard() const { return m_hasDiscard; }
    void setHasDiscard(bool discard) { m_hasDiscard = discard; }

protected:
    // The driver is not counted.
    IShader(IVideoDriver* driver, const char* name, uint16_t id);

    // Makes the tables (every record default, the dependency table zeroed) in one block, replacing any the
    // shader had. The dependency table has one word per attribute unless a larger size is given.
    void allocateTables(uint8_t attributeCount, uint16_t stage0Count, uint16_t stage1Count,
                        uint32_t dependencyWords = 0);

private:
    struct SStage {
        SShaderParameterDef* parameters = nullptr;
        uint16_t automaticCount = 0;
        uint16_t count = 0;
    };

    void releaseTables();

    IVideoDriver* m_driver;
    core::stringc m_name;
    SShaderVertexAttributeDef* m_attributes = nullptr;
    SStage m_stages[2];
    uint16_t* m_dependencies = nullptr;
    uint32_t m_vertexAttributeMask = 0;
    uint8_t m_attributeCount = 0;
    uint8_t m_lowestLightIndex = 255;
    bool m_valid = true;
    bool m_hasDiscard = false;
    uint16_t m_id;
    std::unique_ptr<std::byte[]> m_tables;
};

} // namespace vantor::video
