#pragma once

#include "vantor/video/SFixedGLTextureEnvironment.h"

#include <cstdint>

namespace vantor::io {
class IAttributes;
}

namespace vantor::video {

// The fragment half of a fixed-function shader: eight texture environments (unit 0 first) and a control word.
// 132 bytes, stored verbatim (little-endian) in scene databases; compared and hashed as raw bytes.
//
// Control word: bit 0 alpha test, bits 1-3 alpha compare function (E_COMPARE_FUNCTION), 4-6 active unit count,
// 7-12 user clip planes 0 to 5, 13-20 point-sprite coordinates of units 0 to 7 (such a unit takes no
// texture-coordinate attribute), 21-31 zero.
struct SFixedGLShaderFragmentState {
    static constexpr uint32_t kUnitCount = 8;
    static constexpr uint32_t kClipPlaneCount = 6;

    SFixedGLTextureEnvironment units[kUnitCount];
    uint32_t control = 0;

    bool operator==(const SFixedGLShaderFragmentState& other) const = default;

    bool getAlphaTestEnable() const { return (control & 1) != 0; }
    uint32_t getAlphaFunc() const { return (control >> 1) & 7; }
    uint32_t getActiveUnitCount() const { return (control >> 4) & 7; }
    bool getClipPlaneEnable(uint32_t plane) const { return plane < kClipPlaneCount && (control >> (7 + plane)) & 1; }
    bool getPointSpriteCoord(uint32_t unit) const { return unit < kUnitCount && (control >> (13 + unit)) & 1; }

    // Each setter keeps the value's bits that fit the field; planes and units out of range change nothing.
    void setAlphaTestEnable(bool on) { setField(0, 1, on ? 1 : 0); }
    void setAlphaFunc(uint32_t function) { setField(1, 7, function); }
    void setActiveUnitCount(uint32_t count) { setField(4, 7, count); }
    void setClipPlaneEnable(uint32_t plane, bool on) {
        if (plane < kClipPlaneCount) {
            setField(7 + plane, 1, on ? 1 : 0);
        }
    }
    void setPointSpriteCoord(uint32_t unit, bool on) {
        if (unit < kUnitCount) {
            setField(13 + unit, 1, on ? 1 : 0);
        }
    }

    // h = h * 13 + byte over the record's 132 bytes in order, from 0, in unsigned 32-bit arithmetic.
    uint32_t getHash() const;

    // Writes the eight environments (groups "TexEnv0" to "TexEnv7"), then the control entries, into the current
    // group of out. Point-sprite flags are not dumped.
    void serializeAttributes(io::IAttributes* out) const;
    // Reads the same back; point-sprite flags are kept.
    void deserializeAttributes(io::IAttributes* in);

private:
    void setField(uint32_t shift, uint32_t mask, uint32_t value) {
        control = (control & ~(mask << shift)) | ((value & mask) << shift);
    }
};

static_assert(sizeof(SFixedGLShaderFragmentState) == 132);

} // namespace vantor::video
