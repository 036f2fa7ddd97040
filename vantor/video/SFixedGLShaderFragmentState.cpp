/*
 * Hashes the fragment state and moves it to and from named attributes. Each texture environment
 * reads and writes its own entries inside a group opened here, while the control word is split
 * into separate entries through its getters and setters. Both directions must use the same keys
 * and grouping, or a dump no longer reads back.
 */
#include "vantor/video/SFixedGLShaderFragmentState.h"

#include "vantor/io/IAttributes.h"
#include "vantor/video/E_COMPARE_FUNCTION.h"

#include <cstdio>
#include <cstring>

namespace vantor::video {

uint32_t SFixedGLShaderFragmentState::getHash() const {
    // Hashing the raw bytes agrees with the raw-byte comparison of states, so a member that
    // brought in padding would break both.
    unsigned char bytes[sizeof(SFixedGLShaderFragmentState)];
    std::memcpy(bytes, this, sizeof bytes);
    uint32_t hash = 0;
    for (const unsigned char byte : bytes) {
        hash = hash * 13 + byte;
    }
    return hash;
}

void SFixedGLShaderFragmentState::serializeAttributes(io::IAttributes* out) const {
    char key[24];
    for (uint32_t unit = 0; unit < kUnitCount; ++unit) {
        std::snprintf(key, sizeof key, "TexEnv%u", unit);
        out->openGroup(key);
        units[unit].serializeAttributes(out);
        // Closed before the next unit, so that the control entries land in the caller's group.
        out->closeGroup();
    }
    out->addBool("AlphaTestEnable", getAlphaTestEnable(), true);
    out->addEnumByIndex("AlphaFunc", static_cast<int32_t>(getAlphaFunc()), getCompareFunctionNames(), true);
    out->addInt("ActiveUnitCount", static_cast<int32_t>(getActiveUnitCount()), true);
    for (uint32_t plane = 0; plane < kClipPlaneCount; ++plane) {
        std::snprintf(key, sizeof key, "ClipPlaneEnable%u", plane);
        out->addBool(key, getClipPlaneEnable(plane), true);
    }
}

void SFixedGLShaderFragmentState::deserializeAttributes(io::IAttributes* in) {
    char key[24];
    for (uint32_t unit = 0; unit < kUnitCount; ++unit) {
        std::snprintf(key, sizeof key, "TexEnv%u", unit);
        in->openGroup(key);
        units[unit].deserializeAttributes(in);
        in->closeGroup();
    }
    setAlphaTestEnable(in->getBool("AlphaTestEnable"));
    setAlphaFunc(static_cast<uint32_t>(in->getEnumIndex("AlphaFunc", getCompareFunctionNames())));
    // The field has three bits: a count of 9 would be kept as 1.
    setActiveUnitCount(static_cast<uint32_t>(in->getInt("ActiveUnitCount")));
    for (uint32_t plane = 0; plane < kClipPlaneCount; ++plane) {
        std::snprintf(key, sizeof key, "ClipPlaneEnable%u", plane);
        setClipPlaneEnable(plane, in->getBool(key));
    }
}

} // namespace vantor::video
