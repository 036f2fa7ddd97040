/*
 * Keeps a shader's attribute, parameter and dependency tables in one block of bytes, searches
 * them, and writes them to or restores them from an io::IAttributes. allocateTables lays out the
 * block and constructs the records in it; the lookups and both serializers then walk the records
 * by their counts. Because the records are constructed by hand inside raw bytes, releaseTables
 * must destroy them before the block is freed, and both allocateTables and the destructor go
 * through it. Restoring only overwrites fields of existing records, so the tables must be
 * allocated and their records named beforehand.
 */
#include "vantor/video/IShader.h"

#include "vantor/io/IAttributes.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <new>

namespace vantor::video {

namespace {

// Rounds up to the next multiple by integer division: size 20 with alignment 8 gives 27 / 8 = 3,
// times 8 = 24. A size that is already a multiple, zero included, stays as it is.
constexpr std::size_t alignUp(std::size_t size, std::size_t alignment) {
    return (size + alignment - 1) / alignment * alignment;
}

const char* const kStageGroups[2] = {"Stage 0", "Stage 1"};

// A definition's dump: a group named after it.
void writeParameter(io::IAttributes& out, const SShaderParameterDef& parameter) {
    out.openGroup(parameter.getName() != nullptr ? parameter.getName() : "");
    // The semantic indexes the name table, so a value outside it is written as "unknown" rather
    // than looked up.
    out.addEnum("Type",
                parameter.semantic < ESPS_COUNT ? getShaderParameterSemanticNames()[parameter.semantic] : "unknown",
                getShaderParameterSemanticNames());
    out.addEnum("ValueType", getShaderParameterValueTypeName(parameter.valueType), getShaderParameterValueTypeNames());
    out.addInt("SubID", parameter.subId);
    out.addInt("Extra", parameter.extra);
    out.addInt("ArraySize", parameter.arraySize);
    // The offset is unsigned but travels as a signed integer; readParameter casts it back.
    out.addInt("Index", static_cast<int32_t>(parameter.offset));
    out.closeGroup();
}

// The record's present name selects the group to read, and the name itself is not restored. A
// record must therefore carry the same name as when it was written.
void readParameter(io::IAttributes& in, SShaderParameterDef& parameter) {
    in.openGroup(parameter.getName() != nullptr ? parameter.getName() : "");
    const int32_t semantic = in.getEnumIndex("Type", getShaderParameterSemanticNames());
    // A negative index means the text matched no known name; the semantic then becomes ESPS_NONE
    // instead of a wrapped-around byte.
    parameter.semantic = static_cast<uint8_t>(semantic >= 0 ? semantic : ESPS_NONE);
    const int32_t type = in.getEnumIndex("ValueType", getShaderParameterValueTypeNames());
    parameter.valueType = type >= 0 ? static_cast<E_SHADER_PARAMETER_VALUE_TYPE>(type) : ESPVT_NONE;
    parameter.subId = static_cast<uint8_t>(in.getInt("SubID"));
    parameter.extra = static_cast<uint16_t>(in.getInt("Extra"));
    parameter.arraySize = static_cast<uint16_t>(in.getInt("ArraySize"));
    parameter.offset = static_cast<uint32_t>(in.getInt("Index"));
    in.closeGroup();
}

void writeAttribute(io::IAttributes& out, const SShaderVertexAttributeDef& attribute) {
    out.openGroup(attribute.name.c_str() != nullptr ? attribute.name.c_str() : "");
    const char* const* names = getVertexAttributeNames();
    out.addEnum("Type", attribute.attribute < EVA_COUNT ? names[attribute.attribute] : "", names);
    out.addEnum("ValueType",
                attribute.componentType < EVAVT_COUNT ? getVertexAttributeValueTypeNames()[attribute.componentType]
                                                      : "",
                getVertexAttributeValueTypeNames());
    out.addInt("ArraySize", attribute.componentCount);
    out.addInt("Index", attribute.index);
    out.addInt("ParameterLink", attribute.parameterLink);
    out.closeGroup();
}

void readAttribute(io::IAttributes& in, SShaderVertexAttributeDef& attribute) {
    in.openGroup(attribute.name.c_str() != nullptr ? attribute.name.c_str() : "");
    const int32_t kind = in.getEnumIndex("Type", getVertexAttributeNames());
    attribute.attribute = static_cast<uint8_t>(kind >= 0 ? kind : EVA_NONE);
    const int32_t type = in.getEnumIndex("ValueType", getVertexAttributeValueTypeNames());
    // Unlike the attribute kind above, which falls back to EVA_NONE, an unrecognised value type
    // leaves the component type the record already had.
    if (type >= 0) {
        attribute.componentType = static_cast<uint8_t>(type);
    }
    attribute.componentCount = static_cast<uint16_t>(in.getInt("ArraySize"));
    attribute.index = static_cast<uint16_t>(in.getInt("Index"));
    attribute.parameterLink = static_cast<uint16_t>(in.getInt("ParameterLink"));
    in.closeGroup();
}

} // namespace

IShader::IShader(IVideoDriver* driver, const char* name, uint16_t id)
    : m_driver(driver), m_name(name != nullptr ? name : ""), m_id(id) {}

IShader::~IShader() {
    // The driver is told while the tables and the name still exist. The derived class's part is
    // already destroyed by now, so virtual calls on the shader no longer reach its overrides.
    if (m_driver != nullptr) {
        m_driver->onShaderDeleted(this);
    }
    releaseTables();
}

// The block holds plain bytes, so freeing it runs no record destructors; they are called here
// first, while the memory is still valid. Counts and pointers are then cleared, which makes a
// second call harmless. The dependency words need no destruction.
void IShader::releaseTables() {
    for (uint8_t i = 0; i < m_attributeCount; ++i) {
        m_attributes[i].~SShaderVertexAttributeDef();
    }
    for (SStage& stage : m_stages) {
        for (uint16_t i = 0; i < stage.count; ++i) {
            stage.parameters[i].~SShaderParameterDef();
        }
        // This also clears the automatic parameter count, so setAutomaticParameterCount has to be
        // called after allocateTables, not before.
        stage = SStage{};
    }
    m_attributes = nullptr;
    m_attributeCount = 0;
    m_dependencies = nullptr;
    m_tables.reset();
}

void IShader::allocateTables(uint8_t attributeCount, uint16_t stage0Count, uint16_t stage1Count,
                             uint32_t dependencyWords) {
    releaseTables();
    // The dependency table never gets fewer words than there are attributes: with 5 attributes, a
    // request for 0 or 3 words yields 5.
    dependencyWords = std::max<uint32_t>(dependencyWords, attributeCount);
    // The attribute part is padded so that the parameter records behind it start aligned. If 3
    // attributes took 60 bytes and parameters needed an alignment of 8, the parameters would begin
    // at byte 64.
    const std::size_t attributes =
        alignUp(sizeof(SShaderVertexAttributeDef) * attributeCount, alignof(SShaderParameterDef));
    const std::size_t parameters = sizeof(SShaderParameterDef) * (std::size_t{stage0Count} + stage1Count);
    const std::size_t dependencies = sizeof(uint16_t) * dependencyWords;
    m_tables.reset(new std::byte[attributes + parameters + dependencies]);
    std::byte* cursor = m_tables.get();
    m_attributes = reinterpret_cast<SShaderVertexAttributeDef*>(cursor);
    for (uint8_t i = 0; i < attributeCount; ++i) {
        new (m_attributes + i) SShaderVertexAttributeDef();
    }
    m_attributeCount = attributeCount;
    cursor += attributes;
    const uint16_t counts[2] = {stage0Count, stage1Count};
    for (int stage = 0; stage < 2; ++stage) {
        // Stage 1 follows stage 0 without padding, because both hold the same type and its size is
        // a multiple of its alignment. After the loop the cursor stands at the dependency words.
        m_stages[stage].parameters = reinterpret_cast<SShaderParameterDef*>(cursor);
        for (uint16_t i = 0; i < counts[stage]; ++i) {
            new (m_stages[stage].parameters + i) SShaderParameterDef();
        }
        m_stages[stage].count = counts[stage];
        cursor += sizeof(SShaderParameterDef) * counts[stage];
    }
    m_dependencies = reinterpret_cast<uint16_t*>(cursor);
    for (uint32_t i = 0; i < dependencyWords; ++i) {
        m_dependencies[i] = 0;
    }
}

// Only the lowest bit of the stage counts, so 2 means stage 0. To visit further matches, call
// again with the last index plus one, but stop at kNone: adding one to it wraps to 0 in 16 bits
// and restarts the search. A count is at most 65535, so no valid index equals kNone.
uint16_t IShader::getParameterIndexBySemantic(uint8_t semantic, uint32_t stage, uint16_t first) const {
    const SStage& parameters = m_stages[stage & 1];
    for (uint16_t i = first; i < parameters.count; ++i) {
        if (parameters.parameters[i].semantic == semantic) {
            return i;
        }
    }
    return kNone;
}

uint16_t IShader::getParameterIndex(const char* name, uint32_t stage, uint16_t first) const {
    // Names are interned: a name the pool does not hold names no parameter.
    const core::SSharedString interned(name, false);
    if (interned.isNull()) {
        return kNone;
    }
    const SStage& parameters = m_stages[stage & 1];
    for (uint16_t i = first; i < parameters.count; ++i) {
        if (parameters.parameters[i].name == interned) {
            return i;
        }
    }
    return kNone;
}

void IShader::serializeAttributes(io::IAttributes* out) const {
    if (out == nullptr) {
        return;
    }
    out->addString("Name", m_name.c_str());
    out->openGroup("Vertex Attributes");
    for (uint8_t i = 0; i < m_attributeCount; ++i) {
        writeAttribute(*out, m_attributes[i]);
    }
    out->closeGroup();
    out->addInt("VertexAttributeMask", static_cast<int32_t>(m_vertexAttributeMask));
    for (int stage = 0; stage < 2; ++stage) {
        out->openGroup(kStageGroups[stage]);
        // The count is there for readers of the dump; deserializeAttributes does not use it.
        out->addInt("ParameterCount", m_stages[stage].count);
        out->openGroup("Parameters");
        for (uint16_t i = 0; i < m_stages[stage].count; ++i) {
            writeParameter(*out, m_stages[stage].parameters[i]);
        }
        out->closeGroup();
        out->closeGroup();
    }
    out->addBool("HasDiscard", m_hasDiscard);
}

// Groups are opened and closed in the same nesting as serializeAttributes uses, and the two must
// be changed together.
void IShader::deserializeAttributes(io::IAttributes* in) {
    if (in == nullptr) {
        return;
    }
    const core::stringc name = in->getString("Name");
    if (name != m_name) {
        m_name = name;
    }
    in->openGroup("Vertex Attributes");
    m_vertexAttributeMask = 0;
    for (uint8_t i = 0; i < m_attributeCount; ++i) {
        readAttribute(*in, m_attributes[i]);
        if (m_attributes[i].attribute < 32) {
            m_vertexAttributeMask |= 1u << m_attributes[i].attribute;
        }
    }
    in->closeGroup();
    for (int stage = 0; stage < 2; ++stage) {
        in->openGroup(kStageGroups[stage]);
        in->openGroup("Parameters");
        // The loop runs over the allocated records, not over what the input holds, so the input
        // cannot grow or shrink a table.
        for (uint16_t i = 0; i < m_stages[stage].count; ++i) {
            readParameter(*in, m_stages[stage].parameters[i]);
        }
        in->closeGroup();
        in->closeGroup();
    }
    // The mask was written as a signed integer, so one with bit 31 set appears negative in the
    // dump; the cast restores the same bits.
    m_vertexAttributeMask = static_cast<uint32_t>(in->getInt("VertexAttributeMask"));
    m_hasDiscard = in->getBool("HasDiscard");
}

} // namespace vantor::video
