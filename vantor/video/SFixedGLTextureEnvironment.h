#pragma once

#include <cstdint>

namespace vantor::io {
class IAttributes;
}

namespace vantor::video {

// One texture unit's environment in a fixed-function fragment state: the environment mode, the combiner word
// of a combining unit and its two scales. 16 bytes, stored verbatim (little-endian) in scene databases.
//
// Combiner word, for argument i = 0, 1, 2: bits 0-2 colour combine function, 3-5 alpha combine function,
// 6+2i colour operand, 12+2i alpha operand, 18+2i colour source, 24+2i alpha source; bit 30 (derived) the unit
// samples its texture, bit 31 (derived) the unit reads its environment constant colour.
struct SFixedGLTextureEnvironment {
    enum E_MODE : uint32_t {
        EM_MODULATE = 0,
        EM_REPLACE = 1,
        EM_DECAL = 2,
        EM_BLEND = 3,
        EM_ADD = 4,
        EM_COMBINE = 5,
        EM_COUNT = 6,
    };
    enum E_COMBINE_FUNCTION : uint32_t {
        ECF_MODULATE = 0,
        ECF_REPLACE = 1,
        ECF_ADD = 2,
        ECF_ADD_SIGNED = 3,
        ECF_INTERPOLATE = 4,
        ECF_SUBTRACT = 5,
        ECF_DOT3_RGB = 6,
        // Function 7 has no name and no OpenGL value.
        ECF_COUNT = 7,
    };
    enum E_SOURCE : uint32_t {
        ES_TEXTURE = 0,
        ES_CONSTANT = 1,
        ES_PREVIOUS = 2,
        ES_PRIMARY_COLOR = 3,
    };
    enum E_OPERAND : uint32_t {
        EO_SOURCE_COLOR = 0,
        EO_ONE_MINUS_SOURCE_COLOR = 1,
        EO_SOURCE_ALPHA = 2,
        EO_ONE_MINUS_SOURCE_ALPHA = 3,
    };

    static constexpr uint32_t kTextureFlag = 1u << 30;
    static constexpr uint32_t kConstantColorFlag = 1u << 31;
    // Modulate texture by previous, operands source colour / source alpha, sources texture, previous, constant;
    // the texture flag already derived.
    static constexpr uint32_t kDefaultCombiner = 0x5862A000;

    uint32_t envMode = EM_MODULATE;
    uint32_t combiner = kDefaultCombiner;
    float rgbScale = 1.0f;
    float alphaScale = 1.0f;

    bool operator==(const SFixedGLTextureEnvironment& other) const = default;

    uint32_t getRGBMode() const { return combiner & 7; }
    uint32_t getAlphaMode() const { return (combiner >> 3) & 7; }
    uint32_t getRGBOperand(uint32_t argument) const { return (combiner >> (6 + 2 * argument)) & 3; }
    uint32_t getAlphaOperand(uint32_t argument) const { return (combiner >> (12 + 2 * argument)) & 3; }
    uint32_t getRGBSource(uint32_t argument) const { return (combiner >> (18 + 2 * argument)) & 3; }
    uint32_t getAlphaSource(uint32_t argument) const { return (combiner >> (24 + 2 * argument)) & 3; }
    bool hasTexture() const { return (combiner & kTextureFlag) != 0; }
    bool hasConstantColor() const { return (combiner & kConstantColorFlag) != 0; }

    // The setters take the value masked to its field and recompute the derived flags.
    void setEnvMode(uint32_t mode) {
        envMode = mode;
        updateFlags();
    }
    void setRGBMode(uint32_t function) { setField(0, 7, function); }
    void setAlphaMode(uint32_t function) { setField(3, 7, function); }
    void setRGBOperand(uint32_t argument, uint32_t operand) { setField(6 + 2 * argument, 3, operand); }
    void setAlphaOperand(uint32_t argument, uint32_t operand) { setField(12 + 2 * argument, 3, operand); }
    void setRGBSource(uint32_t argument, uint32_t source) { setField(18 + 2 * argument, 3, source); }
    void setAlphaSource(uint32_t argument, uint32_t source) { setField(24 + 2 * argument, 3, source); }

    // Recomputes the texture and constant-colour flags from the mode and the combine functions and sources
    // (operands never matter). Outside "Combine" the unit always samples its texture, and only "Blend" reads
    // the constant colour. A combining unit reads what its function's arguments name: the first for
    // "Replace", all three for "Interpolate", the first two otherwise; function 7 counts as sampling only.
    void updateFlags();

    // Writes the environment's entries into the current group of out (the caller opens "TexEnv%u").
    void serializeAttributes(io::IAttributes* out) const;
    // Reads the same entries back; absent or unknown names make a field all ones.
    void deserializeAttributes(io::IAttributes* in);

private:
    void setField(uint32_t shift, uint32_t mask, uint32_t value) {
        combiner = (combiner & ~(mask << shift)) | ((value & mask) << shift);
        updateFlags();
    }
};

static_assert(sizeof(SFixedGLTextureEnvironment) == 16);

} // namespace vantor::video
