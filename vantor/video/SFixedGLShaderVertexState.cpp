/*
 * Moves the packed vertex state to and from named attributes. Modes travel as names from shared
 * tables, and switches and the light count as plain values. Reading goes through the setters,
 * which cut every value to its field, so a bad entry cannot spill into neighbouring bits. Keys and
 * the "TexGen" group must match in both functions.
 */
#include "vantor/video/SFixedGLShaderVertexState.h"

#include "vantor/io/IAttributes.h"
#include "vantor/video/fixedGLStateNames.h"

#include <cstdio>

namespace vantor::video {

namespace {

// Twice the number of units that have a field: getTexGen gives 0 for units 4 to 7, so those
// entries are written as mode 0.
constexpr uint32_t kDumpedTexCoords = 8;

} // namespace

void SFixedGLShaderVertexState::serializeAttributes(io::IAttributes* out) const {
    out->addBool("ColorMaterialEnable", getColorMaterialEnable(), true);
    out->addBool("NormalizeEnable", getNormalizeEnable(), true);
    out->addEnumByIndex("ShadeModel", static_cast<int32_t>(getShadeModel()), getShadeModelNames(), true);
    out->addBool("LightModelTwoSideEnable", getLightModelTwoSideEnable(), true);
    out->addInt("LightCount", static_cast<int32_t>(getLightCount()), true);
    out->addEnumByIndex("FogMode", static_cast<int32_t>(getFogMode()), getFogModeNames(), true);
    out->addEnumByIndex("FogHint", static_cast<int32_t>(getFogHint()), getHintNames(), true);
    out->openGroup("TexGen");
    char key[16];
    for (uint32_t unit = 0; unit < kDumpedTexCoords; ++unit) {
        std::snprintf(key, sizeof key, "TexCoord%u", unit);
        out->addEnumByIndex(key, static_cast<int32_t>(getTexGen(unit)), getTexGenModeNames());
    }
    out->closeGroup();
    // Mode 7 (constant colour) has no name; the container writes what it writes for an index past the list.
    out->addEnumByIndex("ColorGen", static_cast<int32_t>(getColorGen()), getColorGenModeNames(), true);
}

void SFixedGLShaderVertexState::deserializeAttributes(io::IAttributes* in) {
    const auto index = [in](const char* name, const char* const* names) {
        // A name that is not found comes back as -1 and turns into all ones, which the setter then
        // masks: fog mode becomes 3, shade model 1.
        return static_cast<uint32_t>(in->getEnumIndex(name, names));
    };
    setColorMaterialEnable(in->getBool("ColorMaterialEnable"));
    setNormalizeEnable(in->getBool("NormalizeEnable"));
    setShadeModel(index("ShadeModel", getShadeModelNames()));
    setLightModelTwoSideEnable(in->getBool("LightModelTwoSideEnable"));
    // Eight bits are kept, so 300 would be stored as 44.
    setLightCount(static_cast<uint32_t>(in->getInt("LightCount")));
    setFogMode(index("FogMode", getFogModeNames()));
    setFogHint(index("FogHint", getHintNames()));
    in->openGroup("TexGen");
    char key[16];
    // Units 4 to 7 are written for completeness; they have no field to read into.
    for (uint32_t unit = 0; unit < kTexGenUnits; ++unit) {
        std::snprintf(key, sizeof key, "TexCoord%u", unit);
        setTexGen(unit, index(key, getTexGenModeNames()));
    }
    // ColorGen belongs to the caller's group, so "TexGen" has to be closed first.
    in->closeGroup();
    // A name that is not found ends up as 7, which is ECGM_CONSTANT, the mode without a name.
    setColorGen(index("ColorGen", getColorGenModeNames()));
}

} // namespace vantor::video
