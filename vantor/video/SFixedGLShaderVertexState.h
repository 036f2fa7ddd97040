#pragma once

#include <cstdint>

namespace vantor::io {
class IAttributes;
}

namespace vantor::video {

// The vertex half of a fixed-function shader: lighting, fog, shading, texture-coordinate and colour generation,
// packed into one 32-bit word (stored verbatim, little-endian, in scene databases). Equal words are equal
// states; the shader manager orders and interns them as unsigned numbers.
//
// Bits: 0 colour material, 1 normalize, 2 shade model, 3 two-sided lighting, 4-11 light count (0: lighting
// off), 12-13 fog mode, 14-15 fog hint, 16-27 texture-coordinate generation of units 0 to 3 (three bits each),
// 28-30 colour generation, 31 zero.
struct SFixedGLShaderVertexState {
    enum E_SHADE_MODEL : uint32_t { ESM_FLAT = 0, ESM_SMOOTH = 1 };
    enum E_FOG_MODE : uint32_t { EFM_NONE = 0, EFM_LINEAR = 1, EFM_EXP = 2, EFM_EXP2 = 3 };
    enum E_HINT : uint32_t { EH_FASTEST = 0, EH_NICEST = 1, EH_DONT_CARE = 2 };
    enum E_TEX_GEN_MODE : uint32_t { ETGM_NONE = 0, ETGM_SIMPLE_SPHERE_MAP = 1, ETGM_SPHERE_MAP = 2 };
    enum E_COLOR_GEN_MODE : uint32_t {
        ECGM_NONE = 0,
        ECGM_SKINNED_OBJECT_SPACE_DIRECTIONAL_LIGHT = 1,
        ECGM_SKINNED_OBJECT_SPACE_POINT_LIGHT = 2,
        ECGM_OBJECT_SPACE_DIRECTIONAL_LIGHT = 3,
        ECGM_OBJECT_SPACE_POINT_LIGHT = 4,
        ECGM_TANGENT_SPACE_DIRECTIONAL_LIGHT = 5,
        ECGM_TANGENT_SPACE_POINT_LIGHT = 6,
        // Every vertex takes one constant colour; no name in the dumps.
        ECGM_CONSTANT = 7,
    };

    // Units with a generation field; units 4 to 7 never generate.
    static constexpr uint32_t kTexGenUnits = 4;

    uint32_t bits = 0;

    bool operator==(const SFixedGLShaderVertexState& other) const = default;

    bool getColorMaterialEnable() const { return (bits & 1) != 0; }
    bool getNormalizeEnable() const { return (bits & 2) != 0; }
    uint32_t getShadeModel() const { return (bits >> 2) & 1; }
    bool getLightModelTwoSideEnable() const { return (bits & 8) != 0; }
    uint32_t getLightCount() const { return (bits >> 4) & 0xFF; }
    uint32_t getFogMode() const { return (bits >> 12) & 3; }
    uint32_t getFogHint() const { return (bits >> 14) & 3; }
    uint32_t getTexGen(uint32_t unit) const { return unit < kTexGenUnits ? (bits >> (16 + 3 * unit)) & 7 : 0; }
    uint32_t getColorGen() const { return (bits >> 28) & 7; }

    // Each setter keeps the value's bits that fit the field.
    void setColorMaterialEnable(bool on) { setField(0, 1, on ? 1 : 0); }
    void setNormalizeEnable(bool on) { setField(1, 1, on ? 1 : 0); }
    void setShadeModel(uint32_t model) { setField(2, 1, model); }
    void setLightModelTwoSideEnable(bool on) { setField(3, 1, on ? 1 : 0); }
    void setLightCount(uint32_t count) { setField(4, 0xFF, count); }
    void setFogMode(uint32_t mode) { setField(12, 3, mode); }
    void setFogHint(uint32_t hint) { setField(14, 3, hint); }
    // Units 4 to 7 have no field: nothing changes.
    void setTexGen(uint32_t unit, uint32_t mode) {
        if (unit < kTexGenUnits) {
            setField(16 + 3 * unit, 7, mode);
        }
    }
    void setColorGen(uint32_t mode) { setField(28, 7, mode); }

    // Writes the state's entries into the current group of out.
    void serializeAttributes(io::IAttributes* out) const;
    // Reads them back: an absent boolean or integer reads as 0, an absent or unknown name as all ones.
    void deserializeAttributes(io::IAttributes* in);

private:
    void setField(uint32_t shift, uint32_t mask, uint32_t value) {
        bits = (bits & ~(mask << shift)) | ((value & mask) << shift);
    }
};

static_assert(sizeof(SFixedGLShaderVertexState) == 4);

} // namespace vantor::video
