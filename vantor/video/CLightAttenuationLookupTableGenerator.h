#pragma once

#include "vantor/video/ILookupTableGenerator.h"

namespace vantor::video {

// The attenuation table of a light: in mode 0 (what the lights use) a linear fall-off from 1, in mode 1 the
// light's 1 / (constant + linear d + quadratic d^2) over 0 to 1000 units followed by its differences. Tables
// whose factors have the same integer parts, and every mode 0 table, share one name and so one texture.
class CLightAttenuationLookupTableGenerator : public ILookupTableGenerator {
public:
    CLightAttenuationLookupTableGenerator(int mode, float constant, float linear, float quadratic)
        : m_mode(mode), m_constant(constant), m_linear(linear), m_quadratic(quadratic) {}

    void generate(float* values, uint32_t count) const override;
    // "Att", the three factors' integer parts as 8 hex digits each, then the mode as 2 hex digits.
    void makeName() override;

    // Changing a factor makes the name dirty.
    void setAttenuation(float constant, float linear, float quadratic);
    int getMode() const { return m_mode; }

private:
    int m_mode;
    float m_constant;
    float m_linear;
    float m_quadratic;
};

} // namespace vantor::video
