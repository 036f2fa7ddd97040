/*
 * Sends fixed-function OpenGL parameters for materials, alpha test, texture units, fog, lights and
 * clip planes, and records many of them in m_cache. Where a setter compares against its cached
 * copy, an equal value costs no GL call, so a GL call made past these methods leaves the copy
 * stale and can cause a later change to be skipped. Unit, light and plane indices beyond the
 * device's counts are ignored. After loadTextureMatrix the matrix mode stays on texture, and
 * endParameterCommit must run before code that expects model-view.
 */
#include "vantor/video/CFixedGLStates.h"

#include "vantor/video/detail/FixedGLNames.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantor::video {

namespace gl1 = detail::fixedgl;

namespace {

void toFloats(SColor color, float* out) {
    out[0] = color.getRed() / 255.0f;
    out[1] = color.getGreen() / 255.0f;
    out[2] = color.getBlue() / 255.0f;
    out[3] = color.getAlpha() / 255.0f;
}

} // namespace

// Fractions are cut off, not rounded: 0.5 gives 127.5 and is stored as 127. Components should lie
// in 0 to 1, since a product of -1 or less has no defined conversion to uint32_t.
SColor CFixedGLStates::toColor(const float* components) {
    return SColor(static_cast<uint32_t>(components[0] * 255.0f), static_cast<uint32_t>(components[1] * 255.0f),
                  static_cast<uint32_t>(components[2] * 255.0f), static_cast<uint32_t>(components[3] * 255.0f));
}

void CFixedGLStates::setMaterialColor(E_MATERIAL_COLOR which, SColor color) {
    // The order here must match both E_MATERIAL_COLOR and kMaterialColors, because the same index
    // selects the cached colour and the GL name. The index is not checked, so it must be below 4.
    SColor* cached[4] = {&m_cache.materialAmbient, &m_cache.materialDiffuse, &m_cache.materialSpecular,
                         &m_cache.materialEmission};
    if (*cached[which] == color) {
        return;
    }
    *cached[which] = color;
    float values[4];
    toFloats(color, values);
    m_gl.materialfv(gl1::kFrontAndBack, gl1::kMaterialColors[which], values);
}

void CFixedGLStates::setShininess(float shininess) {
    if (shininess != m_cache.materialShininess) {
        m_cache.materialShininess = shininess;
        m_gl.materialf(gl1::kFrontAndBack, gl1::kShininess, shininess);
    }
}

void CFixedGLStates::setAlphaFunction(uint32_t function, float reference) {
    // Keeps the index inside a table of eight functions; 9, for example, selects entry 1.
    function &= 7;
    if (function != m_cache.alphaFunction || reference != m_cache.alphaReference) {
        m_cache.alphaFunction = function;
        m_cache.alphaReference = reference;
        m_gl.alphaFunc(gl1::kCompareFunctions[function], reference);
    }
}

void CFixedGLStates::setTextureEnvironmentColor(uint32_t unit, SColor color) {
    if (unit >= m_textureUnits) {
        return;
    }
    // The unit becomes active even when the colour turns out to be unchanged, unlike in
    // setTextureLodBias, which selects it only for a new value.
    setActiveUnit(unit);
    if (m_cache.units[unit].environmentColor != color) {
        m_cache.units[unit].environmentColor = color;
        float values[4];
        toFloats(color, values);
        m_gl.texEnvfv(gl1::kTextureEnv, gl1::kTextureEnvColor, values);
    }
}

void CFixedGLStates::setTextureLodBias(uint32_t unit, float bias) {
    if (unit < m_textureUnits && m_cache.textureLodBias[unit] != bias) {
        m_cache.textureLodBias[unit] = bias;
        setActiveUnit(unit);
        m_gl.texEnvf(gl1::kTextureFilterControl, gl1::kTextureLodBias, bias);
    }
}

void CFixedGLStates::loadTextureMatrix(uint32_t unit, const core::matrix4& matrix) {
    if (unit >= m_textureUnits) {
        return;
    }
    // The flag lets several units be loaded in a row with a single switch of the matrix mode.
    if (!m_textureMatrixMode) {
        m_gl.matrixMode(gl1::kTextureMatrix);
        m_textureMatrixMode = true;
    }
    setActiveUnit(unit);
    // A 2D texture transform keeps its translation in elements 8 and 9, where it multiplies a
    // third coordinate of 1. GL expands a coordinate pair to (s, t, 0, 1), so the translation has
    // to move to elements 12 and 13, which multiply the 1. With matrix[8] = 0.25, loaded[12]
    // becomes 0.25 and s shifts by a quarter; left in element 8 it would be multiplied by 0.
    core::matrix4 loaded;
    loaded[0] = matrix[0];
    loaded[1] = matrix[1];
    loaded[4] = matrix[4];
    loaded[5] = matrix[5];
    loaded[12] = matrix[8];
    loaded[13] = matrix[9];
    m_gl.loadMatrixf(loaded.M);
    resetTextureMatrix(unit);
}

void CFixedGLStates::endParameterCommit() {
    if (m_textureMatrixMode) {
        m_gl.matrixMode(gl1::kModelView);
        m_textureMatrixMode = false;
    }
}

void CFixedGLStates::setSceneAmbient(const float* color) {
    float* cached = m_cache.lightModelAmbient;
    // The comparison is with the last values sent, not the last ones requested, so small steps add
    // up until they exceed the tolerance and are sent.
    const bool differs = std::any_of(
        color, color + 4, [&](const float& value) { return std::fabs(value - cached[&value - color]) > 1e-6f; });
    if (differs) {
        std::memcpy(cached, color, sizeof m_cache.lightModelAmbient);
        m_gl.lightModelfv(gl1::kLightModelAmbient, cached);
    }
}

void CFixedGLStates::setFogColor(SColor color) {
    if (color != m_cache.fogColor) {
        m_cache.fogColor = color;
        float values[4];
        toFloats(color, values);
        m_gl.fogfv(gl1::kFogColor, values);
    }
}

void CFixedGLStates::setFogDensity(float density) {
    if (density != m_cache.fogDensity) {
        m_cache.fogDensity = density;
        m_gl.fogf(gl1::kFogDensity, density);
    }
}

void CFixedGLStates::setFogRange(float start, float end) {
    if (start != m_cache.fogStart) {
        m_cache.fogStart = start;
        m_gl.fogf(gl1::kFogStart, start);
    }
    if (end != m_cache.fogEnd) {
        m_cache.fogEnd = end;
        m_gl.fogf(gl1::kFogEnd, end);
    }
}

void CFixedGLStates::setClipPlane(uint32_t plane, const float* equation) {
    if (plane < m_clipPlanes) {
        // Not cached: GL transforms the equation by the model-view matrix current at this call, so
        // the same four numbers can mean another plane later.
        m_gl.clipPlanef(gl1::kClipPlane0 + plane, equation);
    }
}

void CFixedGLStates::setLightPosition(uint32_t light, const float* position) {
    if (light < m_deviceLights) {
        std::memcpy(m_cache.lights[light].position, position, sizeof m_cache.lights[light].position);
        // Sent even when the numbers repeat, since GL transforms the position by the current
        // model-view matrix. The matrix must therefore be loaded before this call; the same holds
        // for the spot direction.
        m_gl.lightfv(gl1::kLight0 + light, gl1::kPosition, position);
    }
}

void CFixedGLStates::setLightSpotDirection(uint32_t light, const float* direction) {
    if (light < m_deviceLights) {
        std::memcpy(m_cache.lights[light].spotDirection, direction, sizeof m_cache.lights[light].spotDirection);
        m_gl.lightfv(gl1::kLight0 + light, gl1::kSpotDirection, direction);
    }
}

void CFixedGLStates::setLightColor(uint32_t light, E_LIGHT_COLOR which, const float* color) {
    if (light < m_deviceLights) {
        SFixedGLLightRecord& record = m_cache.lights[light];
        // Must follow the order of E_LIGHT_COLOR and kLightColors; the index is unchecked and must
        // be below 3.
        float* cached[3] = {record.ambient, record.diffuse, record.specular};
        std::memcpy(cached[which], color, 4 * sizeof(float));
        m_gl.lightfv(gl1::kLight0 + light, gl1::kLightColors[which], color);
    }
}

void CFixedGLStates::setLightAttenuation(uint32_t light, float constant, float linear, float quadratic) {
    if (light >= m_deviceLights) {
        return;
    }
    SFixedGLLightRecord& record = m_cache.lights[light];
    float* cached[3] = {&record.constantAttenuation, &record.linearAttenuation, &record.quadraticAttenuation};
    const float values[3] = {constant, linear, quadratic};
    // Each factor is compared on its own, so changing only the linear one costs one GL call.
    for (int i = 0; i < 3; ++i) {
        if (*cached[i] != values[i]) {
            *cached[i] = values[i];
            m_gl.lightf(gl1::kLight0 + light, gl1::kAttenuations[i], values[i]);
        }
    }
}

void CFixedGLStates::setLightSpot(uint32_t light, float exponent, float cutoff) {
    if (light >= m_deviceLights) {
        return;
    }
    SFixedGLLightRecord& record = m_cache.lights[light];
    if (record.spotExponent != exponent) {
        record.spotExponent = exponent;
        m_gl.lightf(gl1::kLight0 + light, gl1::kSpotExponent, exponent);
    }
    if (record.spotCutoff != cutoff) {
        record.spotCutoff = cutoff;
        m_gl.lightf(gl1::kLight0 + light, gl1::kSpotCutoff, cutoff);
    }
}

} // namespace vantor::video
