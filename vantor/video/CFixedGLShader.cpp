/*
 * Turns a pair of fixed-function states into the tables a shader exposes: vertex attributes, stage
 * 0 parameters, the links from coordinates to texture matrices, and the order of the texture
 * units. All of it is derived in one pass when a shader is constructed from states, clamped to the
 * driver's limits. Attributes and units are settled first, because the parameters need to know
 * which unit reads which coordinate set. The tables are allocated last, once their sizes are
 * known. A shader made without states skips this and takes its content from the reading path,
 * which works on the shader's own copies of the states.
 */
#include "vantor/video/CFixedGLShader.h"

#include "vantor/io/IAttributes.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace vantor::video {

namespace {

using VertexState = SFixedGLShaderVertexState;

// The mask of one attribute kind; the kind must be below 32.
constexpr uint32_t bit(uint32_t attribute) {
    return 1u << attribute;
}

// One stage 0 parameter before its name is interned.
struct SParameterEntry {
    char name[64];
    uint8_t semantic;
    E_SHADER_PARAMETER_VALUE_TYPE type;
    // The light, unit or plane number the driver is given with the value; 255 for parameters that
    // have none.
    uint8_t subId;
};

// Collects the parameters on the stack so that their number is known before the tables are
// allocated. An entry's position here becomes its index in the shader's parameter table.
class CParameterList {
public:
    // The worst case of build: 6 material and scene values, 8 values for each of 8 lights, the
    // alpha reference, 3 values for each of 8 units, 6 clip planes, 2 fog values and 1 for colour
    // generation, 104 in all. A further parameter in build must be counted here, because add does
    // not check the bound.
    static constexpr uint32_t kCapacity = 6 + 8 * 8 + 1 + 3 * 8 + 6 + 2 + 1;

    // The semantic's own name, or with the format and the number ("%s [%u]", "%s%u").
    void add(uint8_t semantic, E_SHADER_PARAMETER_VALUE_TYPE type, const char* format = nullptr, uint32_t number = 0,
             uint8_t subId = 255) {
        SParameterEntry& entry = m_entries[m_count++];
        const char* semanticName = getShaderParameterSemanticNames()[semantic];
        if (format != nullptr) {
            // Light number 2 gets the semantic's name followed by " [2]", unit 2 the name followed
            // directly by "2". Text beyond 63 characters is cut.
            std::snprintf(entry.name, sizeof entry.name, format, semanticName, number);
        } else {
            std::snprintf(entry.name, sizeof entry.name, "%s", semanticName);
        }
        entry.semantic = semantic;
        entry.type = type;
        entry.subId = subId;
    }
    uint32_t getCount() const { return m_count; }
    const SParameterEntry& operator[](uint32_t index) const { return m_entries[index]; }

private:
    SParameterEntry m_entries[kCapacity];
    uint32_t m_count = 0;
};

} // namespace

// The state pointers are set before build runs, which reads both; the shader's own state members
// stay unused until something is deserialised.
CFixedGLShader::CFixedGLShader(uint16_t id, const char* name, const SFixedGLShaderVertexState* vertexState,
                               const SFixedGLShaderFragmentState* fragmentState, IVideoDriver* driver)
    : IShader(driver, name, id), m_vertexState(vertexState), m_fragmentState(fragmentState) {
    build();
}

// Points at its own states from the start, so the state getters work before anything has been
// read. build is not run.
CFixedGLShader::CFixedGLShader(uint16_t id, const char* name, IVideoDriver* driver)
    : IShader(driver, name, id), m_vertexState(&m_ownVertexState), m_fragmentState(&m_ownFragmentState) {}

// Keeps one array in two parts, attribute units in front and software-generated ones behind, each
// in the order added. With units 0 | 1 stored, adding unit 2 to the front part gives 0, 2 | 1.
void CFixedGLShader::addUnit(uint8_t unit, bool attributePart) {
    if (attributePart) {
        // Moves the generated part up by one to open a slot at the boundary. The copy runs
        // backward because the ranges overlap. Each unit is added at most once, so the array
        // cannot overflow.
        std::copy_backward(m_unitOrder + m_attributeUnitEnd, m_unitOrder + m_unitOrderEnd,
                           m_unitOrder + m_unitOrderEnd + 1);
        m_unitOrder[m_attributeUnitEnd++] = unit;
    } else {
        m_unitOrder[m_unitOrderEnd] = unit;
    }
    ++m_unitOrderEnd;
}

void CFixedGLShader::build() {
    const VertexState& vertex = *m_vertexState;
    const SFixedGLShaderFragmentState& fragment = *m_fragmentState;
    const IVideoDriver* driver = getDriver();
    // Without a driver the limits are the largest the states can express, so the tables describe
    // the whole state.
    const uint32_t deviceLights = driver != nullptr ? driver->getDeviceLightLimit() : 8u;
    const uint32_t deviceUnits =
        driver != nullptr ? static_cast<uint32_t>(std::max(driver->getTextureUnitCount(), 0)) : kUnitCount;
    // This driver answers its user clip plane count as its status. A negative answer is raised to
    // 0 first, since the cast would otherwise turn it into a huge limit.
    const uint32_t deviceClipPlanes = driver != nullptr ? static_cast<uint32_t>(std::max(driver->getDriverStatus(), 0))
                                                        : SFixedGLShaderFragmentState::kClipPlaneCount;
    const uint32_t lights = std::min({vertex.getLightCount(), deviceLights, 8u});
    const uint32_t units = std::min({fragment.getActiveUnitCount(), deviceUnits, kUnitCount});
    const uint32_t clipPlanes = std::min(deviceClipPlanes, SFixedGLShaderFragmentState::kClipPlaneCount);
    const uint32_t colorGen = vertex.getColorGen();
    // Taken from the state's own light count, not the clamped one: on a device with fewer lights
    // the shader is still lit and keeps its material parameters, with fewer light entries.
    const bool lit = vertex.getLightCount() != 0;

    // Vertex attributes and texture units.
    uint32_t attributes = bit(EVA_POSITION) | bit(EVA_COLOR0);
    if ((vertex.bits & 0xFFFF0000u) != 0) {
        attributes |= bit(EVA_NORMAL);
    }
    if (lit) {
        setLowestLightIndex(0);
        attributes |= bit(EVA_NORMAL);
        // Without colour material a lit shader takes its colours from the material, so the colour
        // stream is dropped. Colour generation, handled after the units, can bring it back.
        if (!vertex.getColorMaterialEnable()) {
            attributes &= ~bit(EVA_COLOR0);
        }
    }
    m_unitInputMask = 0;
    m_attributeUnitEnd = 0;
    m_unitOrderEnd = 0;
    // The coordinate set each unit reads, or -1 when its coordinates are not an attribute.
    int8_t unitTexCoordSet[kUnitCount];
    std::fill(std::begin(unitTexCoordSet), std::end(unitTexCoordSet), int8_t{-1});
    uint32_t texCoordSets = 0;
    for (uint32_t unit = 0; unit < units; ++unit) {
        if (!fragment.units[unit].hasTexture()) {
            continue;
        }
        // Three cases follow: generated coordinates set the unit's array bit but use no attribute,
        // plain coordinates take the next free set, and point sprite coordinates need neither
        // array nor attribute.
        const uint32_t texGen = vertex.getTexGen(unit);
        if (texGen != VertexState::ETGM_NONE) {
            m_unitInputMask |= CFixedGLStates::texCoordArray(unit);
            addUnit(static_cast<uint8_t>(unit), texGen == VertexState::ETGM_SIMPLE_SPHERE_MAP);
        } else if (!fragment.getPointSpriteCoord(unit)) {
            // Sets are numbered densely, independent of the unit: if unit 0 is generated and units
            // 1 and 2 are not, unit 1 reads set 0 and unit 2 reads set 1.
            unitTexCoordSet[unit] = static_cast<int8_t>(texCoordSets);
            attributes |= bit(EVA_TEXCOORD0 + texCoordSets++);
            m_unitInputMask |= CFixedGLStates::texCoordArray(unit);
            addUnit(static_cast<uint8_t>(unit), true);
        }
    }
    // Must come after the lighting block, because it overrides that block's choice about the
    // colour stream.
    if (colorGen == VertexState::ECGM_CONSTANT) {
        attributes &= ~bit(EVA_COLOR0);
    } else if (colorGen != VertexState::ECGM_NONE) {
        attributes |= bit(EVA_COLOR0) | bit(EVA_NORMAL);
        setLowestLightIndex(0);
        if (colorGen == VertexState::ECGM_TANGENT_SPACE_DIRECTIONAL_LIGHT ||
            colorGen == VertexState::ECGM_TANGENT_SPACE_POINT_LIGHT) {
            attributes |= bit(EVA_TANGENT0) | bit(EVA_BINORMAL0);
        }
    }
    // Attribute bits 1 to 15 are left out because this mask counts texture units, not coordinate
    // sets. When unit 2 alone reads coordinates, they are set 0 among the attributes but bit 3
    // here.
    m_unitInputMask |= attributes & (bit(EVA_POSITION) | 0xFFFF0000u);
    setVertexAttributeMask(attributes);

    // Stage 0 parameters.
    CParameterList parameters;
    // Present even with colour material or without lights, where the driver can use it as the
    // constant colour of vertices that have no colour array.
    parameters.add(ESPS_DIFFUSE_COLOR, ESPVT_COLOR);
    if (lit) {
        if (!vertex.getColorMaterialEnable()) {
            parameters.add(ESPS_AMBIENT_COLOR, ESPVT_COLOR);
        }
        parameters.add(ESPS_SPECULAR_COLOR, ESPVT_COLOR);
        parameters.add(ESPS_EMISSION_COLOR, ESPVT_COLOR);
        parameters.add(ESPS_SHININESS, ESPVT_FLOAT);
        parameters.add(ESPS_SCENE_AMBIENT_LIGHT, ESPVT_COLORF);
        for (uint32_t light = 0; light < lights; ++light) {
            const auto sub = static_cast<uint8_t>(light);
            parameters.add(ESPS_LIGHT_POSITION, ESPVT_FLOAT4, "%s [%u]", light, sub);
            parameters.add(ESPS_LIGHT_DIRECTION, ESPVT_FLOAT3, "%s [%u]", light, sub);
            parameters.add(ESPS_LIGHT_ATTENUATION, ESPVT_FLOAT3, "%s [%u]", light, sub);
            parameters.add(ESPS_LIGHT_AMBIENT_COLOR, ESPVT_COLORF, "%s [%u]", light, sub);
            parameters.add(ESPS_LIGHT_DIFFUSE_COLOR, ESPVT_COLORF, "%s [%u]", light, sub);
            parameters.add(ESPS_LIGHT_SPECULAR_COLOR, ESPVT_COLORF, "%s [%u]", light, sub);
            parameters.add(ESPS_LIGHT_SPOT_EXPONENT, ESPVT_FLOAT, "%s [%u]", light, sub);
            parameters.add(ESPS_LIGHT_SPOT_CUTOFF, ESPVT_FLOAT, "%s [%u]", light, sub);
        }
    }
    if (fragment.getAlphaTestEnable()) {
        parameters.add(ESPS_ALPHA_REF, ESPVT_FLOAT);
        // The alpha test drops fragments, which counts as a discard although there is no shader
        // code.
        setHasDiscard(true);
    }
    // For each coordinate set, the parameter index of its texture matrix, or -1. The index is read
    // just before the matrix is added: in an unlit shader with one plain texture the diffuse
    // colour is 0, the texture 1 and the matrix 2.
    int32_t textureMatrixOfSet[kUnitCount];
    std::fill(std::begin(textureMatrixOfSet), std::end(textureMatrixOfSet), -1);
    for (uint32_t unit = 0; unit < units; ++unit) {
        const auto sub = static_cast<uint8_t>(unit);
        const SFixedGLTextureEnvironment& environment = fragment.units[unit];
        if (environment.hasTexture()) {
            parameters.add(ESPS_TEXTURE, ESPVT_SAMPLER2D, "%s%u", unit, sub);
            if (unitTexCoordSet[unit] >= 0) {
                textureMatrixOfSet[unitTexCoordSet[unit]] = static_cast<int32_t>(parameters.getCount());
                parameters.add(ESPS_TEXTURE_MATRIX, ESPVT_FLOAT4X4, "%s%u", unit, sub);
            }
        }
        // Outside the texture test, as an environment can use a constant colour without sampling a
        // texture.
        if (environment.hasConstantColor()) {
            parameters.add(ESPS_TEXTURE_ENV_COLOR, ESPVT_COLOR, "%s%u", unit, sub);
        }
    }
    for (uint32_t plane = 0; plane < clipPlanes; ++plane) {
        if (fragment.getClipPlaneEnable(plane)) {
            parameters.add(ESPS_CLIP_PLANE, ESPVT_FLOAT4, "%s%u", plane, static_cast<uint8_t>(plane));
        }
    }
    const uint32_t fogMode = vertex.getFogMode();
    if (fogMode == VertexState::EFM_LINEAR) {
        parameters.add(ESPS_FOG_START_END, ESPVT_FLOAT2, "%s%u", 0, 0);
    } else if (fogMode != VertexState::EFM_NONE) {
        parameters.add(ESPS_FOG_DENSITY, ESPVT_FLOAT, "%s%u", 0, 0);
    }
    if (fogMode != VertexState::EFM_NONE) {
        parameters.add(ESPS_FOG_COLOR, ESPVT_COLOR, "%s%u", 0, 0);
    }
    if (colorGen == VertexState::ECGM_CONSTANT) {
        parameters.add(ESPS_COLORGEN_CONSTANT_COLOR, ESPVT_COLOR);
    } else if (colorGen != VertexState::ECGM_NONE) {
        parameters.add(ESPS_LIGHT_POSITION, ESPVT_FLOAT4, "%s [%u]", 0, 0);
    }

    // The tables: one attribute per mask bit, in bit order. The dependency table lists each attribute's texture
    // matrix (n + 1 start indices, then the lists), so that batching can transform the coordinates itself.
    const auto attributeCount = static_cast<uint32_t>(std::popcount(attributes));
    // One dependency entry for each coordinate set that has both a matrix and an attribute; it
    // must match the links written in the loop below, as it sizes the table.
    uint32_t linkCount = 0;
    for (uint32_t set = 0; set < kUnitCount; ++set) {
        linkCount += textureMatrixOfSet[set] >= 0 && (attributes & bit(EVA_TEXCOORD0 + set)) != 0 ? 1 : 0;
    }
    allocateTables(static_cast<uint8_t>(attributeCount), static_cast<uint16_t>(parameters.getCount()), 0,
                   attributeCount + 1 + linkCount);
    uint16_t* dependencies = getAttributeDependencies();
    // The lists begin after the start indices. With position and one coordinate set whose matrix
    // is parameter 2, the table is 3, 3, 4, 2: position has an empty list, the coordinates have
    // the one entry at index 3.
    auto nextList = static_cast<uint16_t>(attributeCount + 1);
    setAutomaticParameterCount(0, 0);
    SShaderVertexAttributeDef* attribute = getAttributes();
    for (uint32_t kind = 0; kind < 32; ++kind) {
        if ((attributes & bit(kind)) == 0) {
            continue;
        }
        const uint8_t type = kind == EVA_SKIN_INDICES ? EVAVT_UNSIGNED_BYTE : EVAVT_FLOAT;
        const uint16_t components = kind < EVA_TANGENT0 && kind != EVA_NORMAL ? 4 : 3;
        // 0xFFFF marks an attribute without a texture matrix.
        uint16_t link = 0xFFFF;
        if (kind >= EVA_TEXCOORD0 && kind < EVA_TEXCOORD0 + kUnitCount &&
            textureMatrixOfSet[kind - EVA_TEXCOORD0] >= 0) {
            link = static_cast<uint16_t>(textureMatrixOfSet[kind - EVA_TEXCOORD0]);
        }
        dependencies[attribute - getAttributes()] = nextList;
        if (link != 0xFFFF) {
            dependencies[nextList++] = link;
        }
        *attribute++ = SShaderVertexAttributeDef(getVertexAttributeNames()[kind], static_cast<uint8_t>(kind), type,
                                                 components, 0xFFFF, link);
    }
    // The closing index gives the last attribute's list an end, so list i always runs from start i
    // up to start i + 1.
    dependencies[attributeCount] = nextList;
    SShaderParameterDef* definitions = getParameters(0);
    for (uint32_t i = 0; i < parameters.getCount(); ++i) {
        const SParameterEntry& entry = parameters[i];
        // Keeps the order of the list, which makes the matrix indices stored in the links above
        // valid.
        definitions[i] = SShaderParameterDef(entry.name, entry.semantic, entry.type, 1, 0xFFFFFFFF, entry.subId);
    }
}

// The unit pointers lead into this shader's own array, so the result must not be used after the
// shader is gone.
SFixedGLShaderInputs CFixedGLShader::getInputs() const {
    SFixedGLShaderInputs inputs;
    inputs.inputMask = m_unitInputMask;
    inputs.attributeUnits = getAttributeUnits();
    inputs.attributeUnitCount = getAttributeUnitCount();
    inputs.generatedUnits = getGeneratedUnits();
    inputs.generatedUnitCount = getGeneratedUnitCount();
    return inputs;
}

// The group names and their nesting must stay the same as in deserializeAttributes, which opens
// them in this order.
void CFixedGLShader::serializeAttributes(io::IAttributes* out) const {
    if (out == nullptr) {
        return;
    }
    IShader::serializeAttributes(out);
    out->openGroup("FixedGLShader");
    out->openGroup("VertexAttributes");
    m_vertexState->serializeAttributes(out);
    out->closeGroup();
    out->openGroup("FragmentAttributes");
    m_fragmentState->serializeAttributes(out);
    out->closeGroup();
    out->closeGroup();
}

void CFixedGLShader::deserializeAttributes(io::IAttributes* in) {
    if (in == nullptr) {
        return;
    }
    IShader::deserializeAttributes(in);
    // The current states are copied first, so reading starts from their values and writes to the
    // copies. On a shader that already owns its states this is a harmless self-assignment.
    m_ownVertexState = *m_vertexState;
    m_ownFragmentState = *m_fragmentState;
    in->openGroup("FixedGLShader");
    in->openGroup("VertexAttributes");
    m_ownVertexState.deserializeAttributes(in);
    in->closeGroup();
    in->openGroup("FragmentAttributes");
    m_ownFragmentState.deserializeAttributes(in);
    in->closeGroup();
    in->closeGroup();
    // From here on the shader no longer shares records with others, so a comparison by identity
    // treats its states as distinct even when the values are equal.
    m_vertexState = &m_ownVertexState;
    m_fragmentState = &m_ownFragmentState;
}

} // namespace vantor::video
