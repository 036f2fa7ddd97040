/*
 * Packs a float colour into one 32-bit number and unpacks it again; both directions must keep the
 * same byte order.
 */
#include "vantor/io/CColorfAttribute.h"

#include "vantor/io/AttributeText.h"

namespace vantor::io {

namespace {

// The float nearest 1/255 (bit pattern 0x3B808081).
constexpr float kColourByteToUnit = 0.003921569f;

uint32_t packedColor(video::SColor color) {
    return color.getBlue() << 24 | color.getGreen() << 16 | color.getRed() << 8 | color.getAlpha();
}

} // namespace

int32_t CColorfAttribute::getInt() const {
    return static_cast<int32_t>(packedColor(getColor()));
}

float CColorfAttribute::getFloat() const {
    // A float holds 24 significant bits, so a larger packed colour is rounded and its low alpha
    // bits can change.
    return static_cast<float>(packedColor(getColor()));
}

void CColorfAttribute::setInt(int32_t value) {
    const auto packed = static_cast<uint32_t>(value);
    const auto channel = [packed](int shift) { return static_cast<float>((packed >> shift) & 0xFF) * kColourByteToUnit; };
    // Components go in as red, green, blue, alpha: 0x11223344 gives red 0x33, green 0x22, blue
    // 0x11 and alpha 0x44.
    setComponents({channel(8), channel(16), channel(24), channel(0)});
}

void CColorfAttribute::setFloat(float value) {
    setInt(truncateToInt(value));
}

} // namespace vantor::io
