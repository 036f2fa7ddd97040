/*
 * Works out what feeds each shader parameter, from the property text carried in its uniform name
 * or, failing that, from the name and value type. splitParameterProperties cuts the text off, and
 * parseParameterProperties turns it into a semantic, a sub ID and a texcoord attribute. Once the
 * semantics are known, assignTextureUnits, sortAutomaticParametersFirst and linkTexCoordTransforms
 * work on the whole parameter array, changing it in place. A sub ID of 255 stands for "not set"
 * throughout. Attributes refer to parameters by array position, so such a link holds only while
 * the order of the array does.
 */
#include "vantor/video/shaderParameterProperties.h"

#include "vantor/ILogSink.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace vantor::video {

namespace {

// Must equal the marker that buildReplacement in preprocessShaderSource.cpp writes, or no
// properties are found.
constexpr char kMarker[] = "_vantorprops";
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;

// Parameters of these three semantics draw their sub IDs from one shared set of numbers, and they
// alone may carry a tc property.
bool isTextureSemantic(uint32_t semantic) {
    return semantic == ESPS_TEXTURE || semantic == ESPS_FRAMEBUFFER_COLOR || semantic == ESPS_FRAMEBUFFER_DEPTH;
}

bool isTexCoord(uint32_t attribute) {
    return attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD14;
}

// A lower-cased copy of a name in the calling thread's process buffer, released with the object.
class SLowerCaseName {
public:
    // The fallback setting is switched on for the object's whole life and put back by the
    // destructor, so nested objects have to end in reverse order. After a failed allocation get()
    // answers null, which callers must test.
    explicit SLowerCaseName(const char* name) : m_fallback(core::getProcessBufferFallback()) {
        core::setProcessBufferFallback(true);
        const std::size_t length = std::strlen(name);
        m_text = static_cast<char*>(core::allocProcessBuffer(length + 1));
        if (m_text != nullptr) {
            // Runs up to and including length so that the terminating zero is copied too. The cast
            // to unsigned char is needed because tolower is undefined for negative values.
            for (std::size_t i = 0; i <= length; ++i) {
                m_text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            }
        }
    }
    ~SLowerCaseName() {
        core::releaseProcessBuffer(m_text);
        core::setProcessBufferFallback(m_fallback);
    }
    SLowerCaseName(const SLowerCaseName&) = delete;
    SLowerCaseName& operator=(const SLowerCaseName&) = delete;

    const char* get() const { return m_text; }

private:
    bool m_fallback;
    char* m_text;
};

// The digits after the pattern (non-digits skipped) in the lower-cased name; empty when none.
std::string digitsAfter(const char* name, const char* pattern) {
    if (name == nullptr || pattern == nullptr) {
        return {};
    }
    // The pattern has to be lower case, as it is compared with the lowered copy. Only its first
    // occurrence counts: "uLight_Pos12" with "light" gives "12".
    const SLowerCaseName lower(name);
    const char* found = lower.get() != nullptr ? std::strstr(lower.get(), pattern) : nullptr;
    if (found == nullptr) {
        return {};
    }
    const char* cursor = found + std::strlen(pattern);
    while (*cursor != '\0' && std::isdigit(static_cast<unsigned char>(*cursor)) == 0) {
        ++cursor;
    }
    const char* end = cursor;
    while (std::isdigit(static_cast<unsigned char>(*end)) != 0) {
        ++end;
    }
    // The characters are copied into the string before lower releases the buffer they lie in.
    return std::string(cursor, end);
}

void resolveSemantic(SShaderParameterDef& parameter, const char* hintName) {
    // A semantic that is already set wins. Otherwise the hint name is tried, then the parameter's
    // own name, then the value type, so the parameter always leaves with a semantic and a repeated
    // call changes nothing.
    if (parameter.semantic != ESPS_NONE) {
        return;
    }
    uint8_t semantic =
        hintName != nullptr ? getShaderParameterSemanticFromName(hintName, false) : static_cast<uint8_t>(ESPS_NONE);
    if (semantic == ESPS_NONE && parameter.getName() != nullptr) {
        semantic = getShaderParameterSemanticFromName(parameter.getName(), false);
    }
    if (semantic == ESPS_NONE) {
        semantic = isShaderParameterValueTypeSampler(parameter.valueType) ? ESPS_TEXTURE : ESPS_CONSTANT;
    }
    parameter.semantic = semantic;
}

// The end of a value: the next separator or the end of the text.
std::size_t valueEnd(const char* text, std::size_t start) {
    // The index counts from the start of the text, not from start: in "_tcUV_id2" with start 3 the
    // answer is 5.
    const char* separator = std::strchr(text + start, '_');
    return separator != nullptr ? static_cast<std::size_t>(separator - text) : std::strlen(text);
}

// The name without "_" and the suffix; false when the name is too short to hold them.
bool prefixBefore(const char* name, std::size_t suffixLength, std::string& prefix) {
    const std::size_t length = name != nullptr ? std::strlen(name) : 0;
    // The 2 stands for the separator and at least one character of prefix. With a suffix length of
    // 4, "Tex_bias" gives "Tex". The characters cut off are not compared here, so the caller must
    // already know which suffix applies.
    if (length < suffixLength + 2) {
        return false;
    }
    prefix.assign(name, length - suffixLength - 1);
    return true;
}

} // namespace

// Writes a zero into the name, so the buffer must be writable, and the result points into that
// same buffer. "color_vantorprops_semDiffuse" becomes "color" and the answer is "_semDiffuse".
// Null, with the name unchanged, tells parseParameterProperties that there are no properties.
char* splitParameterProperties(char* name) {
    char* marker = name != nullptr ? std::strstr(name, kMarker) : nullptr;
    if (marker == nullptr) {
        return nullptr;
    }
    *marker = '\0';
    return marker + kMarkerLength;
}

uint8_t parseNumberAfter(const char* name, const char* pattern) {
    const std::string digits = digitsAfter(name, pattern);
    if (digits.empty()) {
        return 255;
    }
    uint32_t number = 0;
    for (const char digit : digits) {
        // Masking at each step keeps the number modulo 256 however many digits there are: "300"
        // runs through 3 and 30 and ends as 44.
        number = (number * 10 + static_cast<uint32_t>(digit - '0')) & 0xFF;
    }
    return static_cast<uint8_t>(number);
}

uint8_t getParameterSubIDFromName(const char* name, uint8_t semantic) {
    // 255 is the answer of parseNumberAfter when the name holds no number after the pattern.
    const auto orDefault = [](uint8_t found, uint8_t fallback) { return found != 255 ? found : fallback; };
    // The range tests here and below depend on the order of the semantics in their enumeration.
    if (semantic >= ESPS_LIGHT_POSITION && semantic <= ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE) {
        return orDefault(parseNumberAfter(name, "light"), 0);
    }
    if (semantic == ESPS_BONE_QUATERNIONS) {
        // Unlike the other cases this one has no default of 0: without digits after either
        // spelling the answer stays 255.
        return orDefault(parseNumberAfter(name, "bonequat"), parseNumberAfter(name, "bone_quat"));
    }
    if (semantic == ESPS_CLIP_PLANE) {
        return orDefault(orDefault(parseNumberAfter(name, "clipplane"), parseNumberAfter(name, "clip_plane")), 0);
    }
    if (semantic >= ESPS_FOG_COLOR && semantic <= ESPS_FOG_START_END) {
        return orDefault(parseNumberAfter(name, "fog"), 0);
    }
    if (semantic == ESPS_FRAMEBUFFER_COLOR || semantic == ESPS_FRAMEBUFFER_DEPTH) {
        return orDefault(parseNumberAfter(name, "framebuffer"), 0);
    }
    return 255;
}

// Reduces a name to "light" and its number, so the parameters of one light share a name:
// "uLight3Color" and "uLight3Pos" both give "light3", while "lightColor" gives plain "light". A
// null name or one without "light" gives an empty result.
core::SSharedString getLightParameterName(const char* name) {
    if (name == nullptr) {
        return {};
    }
    {
        // The inner block ends this copy before digitsAfter makes its own, so only one process
        // buffer is held at a time.
        const SLowerCaseName lower(name);
        if (lower.get() == nullptr || std::strstr(lower.get(), "light") == nullptr) {
            return {};
        }
    }
    return core::SSharedString(("light" + digitsAfter(name, "light")).c_str(), true);
}

// Reads text such as "_semDiffuse_tcTexCoord0_id2", in which each property may be absent. The text
// must be writable because values are cut out in place. It stops at the first error it rejects,
// and fields set before that keep their new values.
bool parseParameterProperties(SShaderParameterDef& parameter, char* properties,
                              const SShaderVertexAttributeDef* attributes, uint32_t attributeCount,
                              const char* hintName) {
    const char* name = parameter.getName() != nullptr ? parameter.getName() : "";
    if (properties == nullptr) {
        resolveSemantic(parameter, hintName);
        // Without properties the sub ID is overwritten from the name, whatever it was before.
        parameter.subId = getParameterSubIDFromName(name, parameter.semantic);
        return true;
    }
    static const char* const keys[3] = {"sem", "tc", "id"};
    const std::size_t length = std::strlen(properties);
    std::size_t position = 0;
    int nextKey = 0;
    while (position < length) {
        // position stands on a separator, so the key begins one character further on.
        const char* text = properties + position + 1;
        // The search starts behind the last key found, so keys cannot repeat or go backwards: in
        // "_id2_tcUV" the tc is reported as corrupt.
        int key = nextKey;
        while (key < 3 && std::strncmp(text, keys[key], std::strlen(keys[key])) != 0) {
            ++key;
        }
        if (key == 3) {
            os::Printer::logf(ELL_ERROR, "corrupt properties at index %d of %s for parameter %s",
                              static_cast<int>(position + 1), properties, name);
            return false;
        }
        nextKey = key + 1;
        const std::size_t start = position + 1 + std::strlen(keys[key]);
        // With no sem in front, the semantic has to be settled now, because the tc branch below
        // tests it.
        if (key != 0) {
            resolveSemantic(parameter, hintName);
        }
        if (key == 2) {
            std::size_t end = start;
            uint32_t number = 0;
            while (end < length && std::isdigit(static_cast<unsigned char>(properties[end])) != 0) {
                number = number * 10 + static_cast<uint32_t>(properties[end] - '0');
                ++end;
            }
            if (end == start) {
                // No number at all: nothing to take.
                os::Printer::logf(ELL_ERROR, "invalid value for property for parameter %s, integer expected", name);
                return false;
            }
            if (end >= length || properties[end] != '_') {
                os::Printer::logf(ELL_ERROR, "invalid value for property for parameter %s, integer expected", name);
            }
            parameter.subId = static_cast<uint8_t>(number);
            // Either the separator before the next property or the end of the text, which ends the
            // loop.
            position = end;
            continue;
        }
        const std::size_t end = std::min(valueEnd(properties, start), length);
        // The value is cut out for the lookup and the text restored afterwards.
        const char saved = properties[end];
        properties[end] = '\0';
        const char* value = properties + start;
        bool accepted = true;
        if (key == 0) {
            if (*value == '\0') {
                os::Printer::logf(ELL_ERROR, "missing value for sem property for parameter %s", name);
                accepted = false;
            } else {
                const uint8_t semantic = getShaderParameterSemanticFromName(value, false);
                if (semantic == ESPS_NONE) {
                    os::Printer::logf(ELL_ERROR, "unknown semantic for sem property of param %s: %s", name, value);
                    accepted = false;
                } else {
                    parameter.semantic = semantic;
                }
            }
        } else if (!isTextureSemantic(parameter.semantic)) {
            os::Printer::logf(ELL_ERROR, "property tc is for texture parameters only (%s)", name);
            accepted = false;
        } else if (*value == '\0') {
            os::Printer::logf(ELL_ERROR, "missing value for tc property for parameter %s", name);
            accepted = false;
        } else {
            // Names are compared exactly, including case, and the first match is taken.
            const SShaderVertexAttributeDef* found = nullptr;
            for (uint32_t i = 0; i < attributeCount && found == nullptr; ++i) {
                const char* attributeName = attributes[i].name.c_str();
                if (attributeName != nullptr && std::strcmp(attributeName, value) == 0) {
                    found = &attributes[i];
                }
            }
            if (found == nullptr) {
                os::Printer::logf(ELL_ERROR, "vertex attribute %s not found for texcoord of parameter %s", value, name);
                accepted = false;
            } else {
                // Keeps the attribute's own number, not its index in the array.
                parameter.extra = found->attribute;
            }
        }
        // Done before the failure return, so the text is whole again in either case.
        properties[end] = saved;
        if (!accepted) {
            return false;
        }
        position = end;
    }
    // An id in the properties, or a sub ID the parameter came with, takes precedence over a number
    // in the name.
    if (parameter.subId == 255) {
        parameter.subId = getParameterSubIDFromName(name, parameter.semantic);
    }
    return true;
}

// Works in three passes: collect the numbers already taken, give free ones to the remaining
// textures, then let the parameters that describe a texture take over its number. The last pass
// needs the second finished, since it copies the textures' final sub IDs.
void assignTextureUnits(SShaderParameterDef* parameters, uint32_t count) {
    std::vector<uint8_t> used;
    for (uint32_t i = 0; i < count; ++i) {
        if (isTextureSemantic(parameters[i].semantic) && parameters[i].subId != 255) {
            used.push_back(parameters[i].subId);
        }
    }
    // nextUnit searches this list with binary_search, which needs it sorted.
    std::sort(used.begin(), used.end());
    uint32_t counter = 0;
    // Hands out the lowest number that is not taken and then moves past it. With 0 and 2 taken,
    // successive calls give 1, 3 and 4.
    const auto nextUnit = [&] {
        while (std::binary_search(used.begin(), used.end(), static_cast<uint8_t>(counter))) {
            ++counter;
        }
        return static_cast<uint8_t>(counter++);
    };
    for (uint32_t i = 0; i < count; ++i) {
        if (isTextureSemantic(parameters[i].semantic) && parameters[i].subId == 255) {
            parameters[i].subId = nextUnit();
        }
    }
    const char* const* suffixes = getTextureParameterSuffixes();
    for (uint32_t i = 0; i < count; ++i) {
        SShaderParameterDef& derived = parameters[i];
        // The semantics in this range index the suffix table, counted from ESPS_TEXTURE_BIAS, so
        // table and enumeration must keep the same order.
        if (derived.semantic < ESPS_TEXTURE_BIAS || derived.semantic > ESPS_TEXTURE_SCALE_OFFSET) {
            continue;
        }
        std::string prefix;
        const uint32_t* unit = nullptr;
        uint32_t textureUnit = 0;
        if (prefixBefore(derived.getName(), std::strlen(suffixes[derived.semantic - ESPS_TEXTURE_BIAS]), prefix)) {
            // The name without its suffix has to equal a texture's name exactly; the derived
            // parameter then gets that texture's number.
            for (uint32_t j = 0; j < count && unit == nullptr; ++j) {
                const char* textureName = parameters[j].getName();
                if (isTextureSemantic(parameters[j].semantic) && textureName != nullptr && prefix == textureName) {
                    textureUnit = parameters[j].subId;
                    unit = &textureUnit;
                }
            }
        }
        if (unit != nullptr) {
            derived.subId = static_cast<uint8_t>(*unit);
            continue;
        }
        const uint8_t semantic = derived.getName() != nullptr
                                     ? getShaderParameterSemanticFromName(derived.getName(), true)
                                     : static_cast<uint8_t>(ESPS_NONE);
        // No texture of that name exists, so the derived semantic cannot stand. The name is looked
        // up again with the second argument true; if that yields nothing, a sampler becomes a
        // texture with the next free number and anything else a constant.
        if (semantic != ESPS_NONE) {
            derived.semantic = semantic;
        } else if (isShaderParameterValueTypeSampler(derived.valueType)) {
            derived.semantic = ESPS_TEXTURE;
            derived.subId = nextUnit();
        } else {
            derived.semantic = ESPS_CONSTANT;
        }
    }
}

// The partition is stable, so both groups keep their inner order. The answer is the size of the
// front group and also the index of the first parameter behind it. The attributes' parameter links
// are not adjusted here.
uint32_t sortAutomaticParametersFirst(SShaderParameterDef* parameters, uint32_t count) {
    SShaderParameterDef* middle = std::stable_partition(parameters, parameters + count, [](const auto& parameter) {
        return parameter.semantic >= ESPS_POINT_SIZE && parameter.semantic < ESPS_COUNT;
    });
    return static_cast<uint32_t>(middle - parameters);
}

// The first loop matches each transform parameter with a texcoord attribute by name and notes
// where scales and offsets stand. If an attribute has both, the second loop rebuilds the array
// with the offset directly behind its scale and renews the links. On false the array and the links
// may already be partly changed.
bool linkTexCoordTransforms(SShaderParameterDef* parameters, uint32_t count, SShaderVertexAttributeDef* attributes,
                            uint32_t attributeCount) {
    constexpr uint16_t kNone = 0xFFFF;
    // Both tables are indexed by attribute number and hold positions in the parameter array, with
    // kNone for none. Only texcoord attributes get this far, and their numbers must be below 16.
    uint16_t scales[16];
    uint16_t offsets[16];
    std::fill(std::begin(scales), std::end(scales), kNone);
    std::fill(std::begin(offsets), std::end(offsets), kNone);
    const auto attributeOfKind = [&](uint32_t kind) -> SShaderVertexAttributeDef* {
        for (uint32_t a = 0; a < attributeCount; ++a) {
            if (attributes[a].attribute == kind) {
                return &attributes[a];
            }
        }
        return nullptr;
    };
    uint32_t pairings = 0;
    for (uint32_t i = 0; i < count; ++i) {
        SShaderParameterDef& parameter = parameters[i];
        // A copy, because the swap further down puts another parameter in the place the reference
        // names, while the later tests still need this one.
        const uint8_t semantic = parameter.semantic;
        const char* name = parameter.getName();
        std::size_t suffixLength = 0;
        if (semantic == ESPS_TEXTURE_MATRIX) {
            suffixLength = 9; // "transform"
            const std::size_t length = name != nullptr ? std::strlen(name) : 0;
            // Only here is the separator checked. "uv_transform" has 12 characters with '_' at
            // index 2, so the prefix is "uv"; a matrix named otherwise is left as it is.
            if (length < suffixLength + 2 || name[length - suffixLength - 1] != '_') {
                continue;
            }
        } else if (semantic == ESPS_TEXCOORD_SCALE_OFFSET) {
            suffixLength = 11; // "scaleoffset"
        } else if (semantic == ESPS_TEXCOORD_SCALE) {
            suffixLength = 5;
        } else if (semantic == ESPS_TEXCOORD_OFFSET) {
            suffixLength = 6;
        } else {
            continue;
        }
        std::string prefix;
        SShaderVertexAttributeDef* attribute = nullptr;
        if (prefixBefore(name, suffixLength, prefix)) {
            for (uint32_t a = 0; a < attributeCount && attribute == nullptr; ++a) {
                const char* attributeName = attributes[a].name.c_str();
                if (isTexCoord(attributes[a].attribute) && attributeName != nullptr && prefix == attributeName) {
                    attribute = &attributes[a];
                }
            }
        }
        // Without a matching attribute the parameter cannot be a texcoord transform, so it takes
        // whatever semantic its name yields, or becomes a constant.
        if (attribute == nullptr) {
            const uint8_t found =
                name != nullptr ? getShaderParameterSemanticFromName(name, true) : static_cast<uint8_t>(ESPS_NONE);
            parameter.semantic = found != ESPS_NONE ? found : static_cast<uint8_t>(ESPS_CONSTANT);
            continue;
        }
        const uint8_t kind = attribute->attribute;
        // The sub ID now names the attribute, which is how the second loop finds it again.
        parameter.subId = kind;
        const auto index = static_cast<uint16_t>(i);
        if (semantic == ESPS_TEXTURE_MATRIX) {
            attribute->parameterLink = index;
        } else if (semantic == ESPS_TEXCOORD_OFFSET) {
            if (scales[kind] != kNone) {
                attribute->parameterLink = index;
            }
            offsets[kind] = index;
        } else if (semantic == ESPS_TEXCOORD_SCALE) {
            uint16_t place = index;
            if (offsets[kind] != kNone) {
                // The scale takes the offset's earlier place.
                place = offsets[kind];
                // With the offset at 2 and the scale at 5, the scale moves to 2 and the offset to
                // 5. Both places have been visited by this loop, so no parameter is skipped.
                std::swap(parameters[place], parameters[i]);
                offsets[kind] = index;
            }
            scales[kind] = place;
            attribute->parameterLink = place;
        } else {
            continue;
        }
        if (scales[kind] != kNone && offsets[kind] != kNone &&
            (semantic == ESPS_TEXCOORD_SCALE || semantic == ESPS_TEXCOORD_OFFSET)) {
            const SShaderParameterDef& scale = parameters[scales[kind]];
            const SShaderParameterDef& offset = parameters[offsets[kind]];
            // Scale and offset of one attribute must have the same number of components, for
            // example two and two.
            if (getShaderParameterValueTypeComponentCount(scale.valueType) !=
                getShaderParameterValueTypeComponentCount(offset.valueType)) {
                os::Printer::logf(ELL_ERROR, "incoherent texcoord scale/offset value type between %s and %s",
                                  scale.getName(), offset.getName());
                return false;
            }
            ++pairings;
        }
    }
    // Parameters are swapped only when an offset meets its scale, so without a pair nothing has
    // moved and the links set above still hold.
    if (pairings == 0) {
        return true;
    }
    // Each paired offset moves right behind its scale; the attributes follow their parameters.
    std::vector<SShaderParameterDef> rebuilt;
    rebuilt.reserve(count);
    // True only for the offset recorded for an attribute that also has a scale. An offset without
    // a scale, or one replaced by a later offset, keeps its place in the order.
    const auto pairedOffset = [&](uint32_t index) {
        const SShaderParameterDef& parameter = parameters[index];
        return parameter.semantic == ESPS_TEXCOORD_OFFSET && parameter.subId < 16 && scales[parameter.subId] != kNone &&
               offsets[parameter.subId] == index;
    };
    // Offset, color, scale becomes scale, color, offset through the swap above, and scale, offset,
    // color here, with the attribute linked to position 0.
    for (uint32_t i = 0; i < count; ++i) {
        if (pairedOffset(i)) {
            continue;
        }
        rebuilt.push_back(parameters[i]);
        const SShaderParameterDef& placed = rebuilt.back();
        const bool linked = placed.semantic == ESPS_TEXTURE_MATRIX || placed.semantic == ESPS_TEXCOORD_SCALE_OFFSET ||
                            placed.semantic == ESPS_TEXCOORD_SCALE;
        // Positions shift when offsets are pulled forward, so each link is set anew to the place
        // the parameter has just taken.
        if (linked && placed.subId < 16) {
            if (SShaderVertexAttributeDef* attribute = attributeOfKind(placed.subId)) {
                attribute->parameterLink = static_cast<uint16_t>(rebuilt.size() - 1);
            }
        }
        if (placed.semantic == ESPS_TEXCOORD_SCALE && placed.subId < 16 && offsets[placed.subId] != kNone) {
            rebuilt.push_back(parameters[offsets[placed.subId]]);
        }
    }
    // The new order goes back into the caller's own array.
    for (uint32_t i = 0; i < count && i < rebuilt.size(); ++i) {
        swap(parameters[i], rebuilt[i]);
    }
    return true;
}

} // namespace vantor::video
