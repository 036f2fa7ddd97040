/*
 * Works out which inputs a texture environment reads and moves the environment to and from named
 * attributes. updateFlags condenses the mode, combine functions and sources into two flags in the
 * combiner word, one for the texture and one for the constant colour, asking combinerReads about
 * the colour and alpha halves separately. The flags get no entries of their own in a dump, since
 * they follow from the other fields.
 */
#include "vantor/video/SFixedGLTextureEnvironment.h"

#include "vantor/io/IAttributes.h"
#include "vantor/video/fixedGLStateNames.h"

#include <cstdio>

namespace vantor::video {

namespace {

// What one half (colour or alpha) of a combining unit reads: bit 0 the texture, bit 1 the constant colour.
uint32_t combinerReads(uint32_t function, const uint32_t (&sources)[3]) {
    using Env = SFixedGLTextureEnvironment;
    // A function value outside the enumeration counts as reading the texture alone, whatever its
    // sources say.
    if (function >= Env::ECF_COUNT) {
        return 1;
    }
    // Replace takes one argument, interpolate three and the other functions two. Sources beyond
    // that are ignored: a replace of the texture whose second source is the constant colour still
    // yields 1.
    const uint32_t arguments = function == Env::ECF_REPLACE ? 1 : function == Env::ECF_INTERPOLATE ? 3 : 2;
    uint32_t reads = 0;
    for (uint32_t i = 0; i < arguments; ++i) {
        // Any other source adds no bit.
        reads |= sources[i] == Env::ES_TEXTURE ? 1 : sources[i] == Env::ES_CONSTANT ? 2 : 0;
    }
    return reads;
}

} // namespace

void SFixedGLTextureEnvironment::updateFlags() {
    uint32_t reads = 0;
    if (envMode != EM_COMBINE) {
        // Outside combine mode the sources play no part: blend mixes with the constant colour as
        // well as the texture, hence both bits.
        reads = envMode == EM_BLEND ? 3 : 1;
    } else {
        const uint32_t rgbSources[3] = {getRGBSource(0), getRGBSource(1), getRGBSource(2)};
        const uint32_t alphaSources[3] = {getAlphaSource(0), getAlphaSource(1), getAlphaSource(2)};
        // One half is enough to set a flag: colour reading texture and constant (3) with alpha
        // reading only the texture (1) gives 3.
        reads = combinerReads(getRGBMode(), rgbSources) | combinerReads(getAlphaMode(), alphaSources);
    }
    // Both flags are cleared first, so one left from an earlier setup does not survive; the other
    // combiner bits stay untouched.
    combiner &= ~(kTextureFlag | kConstantColorFlag);
    combiner |= ((reads & 1) != 0 ? kTextureFlag : 0) | ((reads & 2) != 0 ? kConstantColorFlag : 0);
}

void SFixedGLTextureEnvironment::serializeAttributes(io::IAttributes* out) const {
    out->addEnumByIndex("EnvMode", static_cast<int32_t>(envMode), getTextureEnvModeNames());
    out->addFloat("RGBScale", rgbScale);
    out->addFloat("AlphaScale", alphaScale);
    out->addEnumByIndex("RGBMode", static_cast<int32_t>(getRGBMode()), getCombineFunctionNames());
    out->addEnumByIndex("AlphaMode", static_cast<int32_t>(getAlphaMode()), getCombineFunctionNames());
    char group[24];
    for (uint32_t i = 0; i < 3; ++i) {
        // Each of the three arguments has a group, "CombinerState0" to "CombinerState2", so the
        // same four keys can repeat without clashing.
        std::snprintf(group, sizeof group, "CombinerState%u", i);
        out->openGroup(group);
        out->addEnumByIndex("RGBOperand", static_cast<int32_t>(getRGBOperand(i)), getCombineOperandNames());
        out->addEnumByIndex("AlphaOperand", static_cast<int32_t>(getAlphaOperand(i)), getCombineOperandNames());
        out->addEnumByIndex("RGBSource", static_cast<int32_t>(getRGBSource(i)), getCombineSourceNames());
        out->addEnumByIndex("AlphaSource", static_cast<int32_t>(getAlphaSource(i)), getCombineSourceNames());
        out->closeGroup();
    }
}

void SFixedGLTextureEnvironment::deserializeAttributes(io::IAttributes* in) {
    // An absent or unknown name reads as -1: every bit of its field set.
    const auto index = [in](const char* name, const char* const* names) {
        return static_cast<uint32_t>(in->getEnumIndex(name, names));
    };
    // Entries are looked up by the names used in serializeAttributes, so a key renamed there must
    // be renamed here too.
    setEnvMode(index("EnvMode", getTextureEnvModeNames()));
    rgbScale = in->getFloat("RGBScale");
    alphaScale = in->getFloat("AlphaScale");
    setRGBMode(index("RGBMode", getCombineFunctionNames()));
    setAlphaMode(index("AlphaMode", getCombineFunctionNames()));
    char group[24];
    for (uint32_t i = 0; i < 3; ++i) {
        std::snprintf(group, sizeof group, "CombinerState%u", i);
        in->openGroup(group);
        setRGBOperand(i, index("RGBOperand", getCombineOperandNames()));
        setAlphaOperand(i, index("AlphaOperand", getCombineOperandNames()));
        setRGBSource(i, index("RGBSource", getCombineSourceNames()));
        setAlphaSource(i, index("AlphaSource", getCombineSourceNames()));
        in->closeGroup();
    }
}

} // namespace vantor::video
