/*
 * Fills a float table with a light's fall-off and makes the name under which equal tables are
 * shared. The mode selects the curve in generate, while makeName folds the factors and the mode
 * into the name, so setAttenuation has to mark the name dirty.
 */
#include "vantor/video/CLightAttenuationLookupTableGenerator.h"

#include <cmath>
#include <cstdio>

namespace vantor::video {

namespace {

constexpr float kRange = 1000.0f;

// The factor's integer part as an unsigned 32-bit value: truncated towards zero, negative (and NaN) as 0,
// too large as the largest value.
uint32_t integerPart(float value) {
    // The negated test also catches NaN, which fails every comparison. Both limits are needed
    // because converting an out-of-range float to an integer is undefined.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 4294967296.0f) {
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

void CLightAttenuationLookupTableGenerator::generate(float* values, uint32_t count) const {
    if (m_mode != 1) {
        for (uint32_t i = 0; i < count; ++i) {
            // With 512 entries the values run from 1 down to 1/512; 0 itself is not reached.
            values[i] = 1.0f - static_cast<float>(i) / static_cast<float>(count);
        }
        return;
    }
    if (count < 2) {
        return;
    }
    // With 512 entries, 0 to 255 are samples about 3.92 units apart (1000 / 255). For a count of 2
    // or 3 half is 1, so the loops, and with them the division by half - 1, do not run.
    const uint32_t half = count / 2;
    const auto attenuation = [this](float distance) {
        return 1.0f / (m_constant + m_linear * distance + m_quadratic * distance * distance);
    };
    values[0] = 1.0f / m_constant;
    for (uint32_t i = 1; i < half; ++i) {
        values[i] = attenuation(static_cast<float>(i) / static_cast<float>(half - 1) * kRange);
    }
    for (uint32_t i = 1; i < half; ++i) {
        // With 512 entries, entry 256 holds values[1] - values[0] and entry 510 holds values[255]
        // - values[254].
        values[half - 1 + i] = values[i] - values[i - 1];
    }
    values[count - 1] = -attenuation(kRange) - values[half - 1];
}

void CLightAttenuationLookupTableGenerator::makeName() {
    char name[3 + 3 * 8 + 2 + 1];
    std::snprintf(name, sizeof name, "Att%08lx%08lx%08lx%02x", static_cast<unsigned long>(integerPart(m_constant)),
                  static_cast<unsigned long>(integerPart(m_linear)),
                  static_cast<unsigned long>(integerPart(m_quadratic)), static_cast<unsigned>(m_mode) & 0xFFu);
    m_name = name;
}

void CLightAttenuationLookupTableGenerator::setAttenuation(float constant, float linear, float quadratic) {
    m_constant = constant;
    m_linear = linear;
    m_quadratic = quadratic;
    m_nameDirty = true;
}

} // namespace vantor::video
