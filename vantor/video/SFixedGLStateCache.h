#pragma once

#include "vantor/video/SColor.h"
#include "vantor/video/SFixedGLTextureEnvironment.h"

#include <cstdint>

namespace vantor::video {

class CLight;

// What one texture unit of the OpenGL ES 1.1 pipeline is set to.
struct SFixedGLUnitRecord {
    SFixedGLTextureEnvironment environment;
    // GL_TEXTURE_ENV_COLOR.
    SColor environmentColor;
    // The unit's texture-coordinate generation mode (SFixedGLShaderVertexState::E_TEX_GEN_MODE).
    uint32_t texGenMode = 0;
};

// One light's OpenGL ES 1.1 parameters.
struct SFixedGLLightRecord {
    float position[4] = {};
    float spotDirection[3] = {};
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    float spotExponent = 0.0f;
    float spotCutoff = 180.0f;
};

// A mirror of the fixed-function OpenGL ES 1.1 state the driver sets, with OpenGL's own initial values, so that
// each state call is issued only when the value changes. Enumerated fields hold the indices of the fixed shader
// states' enumerations, not OpenGL values.
struct SFixedGLStateCache {
    static constexpr uint32_t kUnitCount = 8;
    static constexpr uint32_t kLightCount = 8;
    static constexpr uint32_t kClipPlaneCount = 6;

    // Units 0 to activeUnitCount - 1 have GL_TEXTURE_2D enabled.
    uint32_t activeUnitCount = 0;
    // glClientActiveTexture.
    uint32_t clientActiveUnit = 0;
    SFixedGLUnitRecord units[kUnitCount];
    SColor materialAmbient{51, 51, 51, 255};
    SColor materialDiffuse{204, 204, 204, 255};
    SColor materialSpecular{0, 0, 0, 255};
    SColor materialEmission{0, 0, 0, 255};
    float materialShininess = 0.0f;
    SFixedGLLightRecord lights[kLightCount];
    float lightModelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    uint8_t alphaTestEnabled = 0;
    // An E_COMPARE_FUNCTION; 7 is "always".
    uint32_t alphaFunction = 7;
    float alphaReference = 0.0f;
    uint8_t colorMaterialEnabled = 0;
    uint8_t fogEnabled = 0;
    uint32_t fogMode = 0;
    // "Don't care".
    uint32_t fogHint = 2;
    SColor fogColor;
    float fogDensity = 0.0f;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    uint8_t lightingEnabled = 0;
    // Lights 0 to enabledLightCount - 1 are enabled.
    uint8_t enabledLightCount = 0;
    uint8_t twoSidedLighting = 0;
    uint8_t normalizeEnabled = 0;
    // Smooth.
    uint32_t shadeModel = 1;
    uint8_t clipPlanesEnabled[kClipPlaneCount] = {};
    // GL_TEXTURE_LOD_BIAS_EXT per unit.
    float textureLodBias[kUnitCount] = {};
    // The applied vertex state's colour generation mode, the light it encodes and the colour of mode 7.
    uint32_t colorGenMode = 0;
    const CLight* colorGenLight = nullptr;
    SColor colorGenConstant;
};

} // namespace vantor::video
