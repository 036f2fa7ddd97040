#include "vantor/video/CFixedGLStates.h"

#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <algorithm>

namespace vantor::video {

namespace {

// OpenGL ES 1.1 names.
constexpr GLenum kLighting = 0x0B50;
constexpr GLenum kLight0 = 0x4000;
constexpr GLenum kLightModelTwoSide = 0x0B52;
constexpr GLenum kLightModelAmbient = 0x0B53;
constexpr GLenum kNormalize = 0x0BA1;
constexpr GLenum kFog = 0x0B60;
constexpr GLenum kFogMode = 0x0B65;
constexpr GLenum kFogHint = 0x0C54;
constexpr GLenum kFogDensity = 0x0B62;
constexpr GLenum kFogStart = 0x0B63;
constexpr GLenum kFogEnd = 0x0B64;
constexpr GLenum kTextureMatrix = 0x1702;
constexpr GLenum kModelView = 0x1700;
constexpr uint8_t kNoStream = 255;
constexpr GLenum kTexture2D = 0x0DE1;
constexpr GLenum kTextureEnv = 0x2300;
constexpr GLenum kTextureEnvMode = 0x2200;
constexpr GLenum kCombineRGB = 0x8571;
constexpr GLenum kCombineAlpha = 0x8572;
constexpr GLenum kRGBScale = 0x8573;
constexpr GLenum kAlphaScale = 0x0D1C;
constexpr GLenum kSource0RGB = 0x8580;
constexpr GLenum kSource0Alpha = 0x8588;
constexpr GLenum kOperand0RGB = 0x8590;
constexpr GLenum kOperand0Alpha = 0x8598;
constexpr GLenum kAlphaTest = 0x0BC0;
constexpr GLenum kClipPlane0 = 0x3000;
constexpr GLenum kColorMaterial = 0x0B57;
constexpr GLenum kAmbient = 0x1200;
constexpr GLenum kDiffuse = 0x1201;
constexpr GLenum kFrontAndBack = 0x0408;
constexpr GLenum kTextureCoordArray = 0x8078;
constexpr GLenum kGLNormalArray = 0x8075;
constexpr GLenum kGLColorArray = 0x8076;
constexpr GLenum kTexture0 = 0x84C0;
constexpr GLenum kCompareFunctions[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                         GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

using Environment = SFixedGLTextureEnvironment;

} // namespace

void CFixedGLStates::setLimits(uint32_t textureUnits, uint32_t clipPlanes, uint32_t lights) {
    m_textureUnits = std::min(textureUnits, SFixedGLStateCache::kUnitCount);
    m_clipPlanes = std::min(clipPlanes, SFixedGLStateCache::kClipPlaneCount);
    m_deviceLights = std::min(lights, SFixedGLStateCache::kLightCount);
}

void CFixedGLStates::setEnabled(uint32_t capability, uint8_t& cached, bool enabled) {
    if ((cached != 0) != enabled) {
        enabled ? m_gl.enable(capability) : m_gl.disable(capability);
        cached = enabled ? 1 : 0;
    }
}

void CFixedGLStates::setActiveUnit(uint32_t unit) {
    m_gl.activeTexture(kTexture0 + unit);
}

void CFixedGLStates::setClientActiveUnit(uint32_t unit) {
    if (m_cache.clientActiveUnit != unit) {
        m_gl.clientActiveTexture(kTexture0 + unit);
        m_cache.clientActiveUnit = unit;
    }
}

void CFixedGLStates::sendMaterialColor(uint32_t face, uint32_t parameter, SColor color) {
    const float values[4] = {color.getRed() / 255.0f, color.getGreen() / 255.0f, color.getBlue() / 255.0f,
                             color.getAlpha() / 255.0f};
    m_gl.materialfv(face, parameter, values);
}

void CFixedGLStates::setColorMaterialEnabled(bool enabled) {
    if ((m_cache.colorMaterialEnabled != 0) == enabled) {
        return;
    }
    m_cache.colorMaterialEnabled = enabled ? 1 : 0;
    if (enabled) {
        m_gl.enable(kColorMaterial);
        return;
    }
    m_gl.disable(kColorMaterial);
    sendMaterialColor(kFrontAndBack, kAmbient, m_cache.materialAmbient);
    sendMaterialColor(kFrontAndBack, kDiffuse, m_cache.materialDiffuse);
}

void CFixedGLStates::applyVertexState(const SFixedGLShaderVertexState& state) {
    SFixedGLStateCache& cache = m_cache;
    const uint32_t lights = std::min(state.getLightCount(), m_deviceLights);
    if (lights > 0) {
        setEnabled(kLighting, cache.lightingEnabled, true);
        for (uint32_t i = lights; i < cache.enabledLightCount; ++i) {
            m_gl.disable(kLight0 + i);
        }
        for (uint32_t i = cache.enabledLightCount; i < lights; ++i) {
            m_gl.enable(kLight0 + i);
        }
        cache.enabledLightCount = static_cast<uint8_t>(lights);
        const bool twoSided = state.getLightModelTwoSideEnable();
        if ((cache.twoSidedLighting != 0) != twoSided) {
            m_gl.lightModelf(kLightModelTwoSide, twoSided ? 1.0f : 0.0f);
            cache.twoSidedLighting = twoSided ? 1 : 0;
        }
        setColorMaterialEnabled(state.getColorMaterialEnable());
    } else {
        setEnabled(kLighting, cache.lightingEnabled, false);
    }

    setEnabled(kNormalize, cache.normalizeEnabled, state.getNormalizeEnable());
    if (state.getShadeModel() != cache.shadeModel) {
        cache.shadeModel = state.getShadeModel();
        m_gl.shadeModel(kShadeModels[cache.shadeModel]);
    }

    const uint32_t fogMode = state.getFogMode();
    const uint32_t fogHint = std::min<uint32_t>(state.getFogHint(), 2);
    const auto sendHint = [&] {
        if (fogHint != cache.fogHint) {
            m_gl.hint(kFogHint, kHints[fogHint]);
            cache.fogHint = fogHint;
        }
    };
    if (fogMode != cache.fogMode) {
        cache.fogMode = fogMode;
        if (fogMode != SFixedGLShaderVertexState::EFM_NONE) {
            setEnabled(kFog, cache.fogEnabled, true);
            m_gl.fogf(kFogMode, static_cast<float>(kFogModes[fogMode]));
            sendHint();
        } else {
            setEnabled(kFog, cache.fogEnabled, false);
        }
    } else if (fogMode != SFixedGLShaderVertexState::EFM_NONE) {
        sendHint();
    }

    bool textureMatrixMode = false;
    for (uint32_t unit = 0; unit < SFixedGLStateCache::kUnitCount; ++unit) {
        const uint32_t mode = state.getTexGen(unit);
        cache.units[unit].texGenMode = mode;
        const uint8_t bit = static_cast<uint8_t>(1u << unit);
        if (mode != SFixedGLShaderVertexState::ETGM_NONE && (m_identityTextureMatrices & bit) == 0) {
            if (!textureMatrixMode) {
                m_gl.matrixMode(kTextureMatrix);
                textureMatrixMode = true;
            }
            setActiveUnit(unit);
            m_gl.loadIdentity();
            m_identityTextureMatrices |= bit;
        }
    }
    if (textureMatrixMode) {
        m_gl.matrixMode(kModelView);
    }

    cache.colorGenMode = state.getColorGen();
    cache.colorGenLight = nullptr;
    cache.colorGenConstant = SColor(0, 0, 0, 255);
}

void CFixedGLStates::applyEnvironment(uint32_t unit, const Environment& environment) {
    Environment& record = m_cache.units[unit].environment;
    if (environment.envMode != record.envMode) {
        m_gl.texEnvi(kTextureEnv, kTextureEnvMode, static_cast<GLint>(kEnvironmentModes[environment.envMode]));
        record.envMode = environment.envMode;
    }
    if (environment.envMode == Environment::EM_COMBINE) {
        const auto send = [&](GLenum name, uint32_t wanted, uint32_t cached, const uint32_t* table, auto&& store) {
            if (wanted != cached) {
                m_gl.texEnvi(kTextureEnv, name, static_cast<GLint>(table[wanted]));
                store(wanted);
            }
        };
        send(kCombineRGB, environment.getRGBMode(), record.getRGBMode(), kCombineFunctions,
             [&](uint32_t value) { record.setRGBMode(value); });
        send(kCombineAlpha, environment.getAlphaMode(), record.getAlphaMode(), kCombineFunctions,
             [&](uint32_t value) { record.setAlphaMode(value); });
        for (uint32_t i = 0; i < 3; ++i) {
            send(kOperand0RGB + i, environment.getRGBOperand(i), record.getRGBOperand(i), kCombineOperands,
                 [&](uint32_t value) { record.setRGBOperand(i, value); });
            send(kOperand0Alpha + i, environment.getAlphaOperand(i), record.getAlphaOperand(i), kCombineOperands,
                 [&](uint32_t value) { record.setAlphaOperand(i, value); });
            send(kSource0RGB + i, environment.getRGBSource(i), record.getRGBSource(i), kCombineSources,
                 [&](uint32_t value) { record.setRGBSource(i, value); });
            send(kSource0Alpha + i, environment.getAlphaSource(i), record.getAlphaSource(i), kCombineSources,
                 [&](uint32_t value) { record.setAlphaSource(i, value); });
        }
        m_gl.texEnvf(kTextureEnv, kRGBScale, environment.rgbScale);
        m_gl.texEnvf(kTextureEnv, kAlphaScale, environment.alphaScale);
        record.rgbScale = environment.rgbScale;
        record.alphaScale = environment.alphaScale;
    }
    record.updateFlags();
}

void CFixedGLStates::applyFragmentState(const SFixedGLShaderFragmentState& state) {
    SFixedGLStateCache& cache = m_cache;
    const uint32_t active = std::min(state.getActiveUnitCount(), m_textureUnits);
    for (uint32_t unit = 0; unit < active; ++unit) {
        const Environment& environment = state.units[unit];
        const bool changed = !(environment == cache.units[unit].environment);
        if (!changed && unit < cache.activeUnitCount) {
            continue;
        }
        setActiveUnit(unit);
        if (unit >= cache.activeUnitCount) {
            m_gl.enable(kTexture2D);
        }
        if (changed && environment.envMode < Environment::EM_COUNT) {
            applyEnvironment(unit, environment);
        }
    }
    for (uint32_t unit = active; unit < cache.activeUnitCount; ++unit) {
        setActiveUnit(unit);
        m_gl.disable(kTexture2D);
    }
    cache.activeUnitCount = active;

    setEnabled(kAlphaTest, cache.alphaTestEnabled, state.getAlphaTestEnable());
    // Plane number k is served by GL_CLIP_PLANE0 + k.
    for (uint32_t plane = 0; plane < m_clipPlanes; ++plane) {
        setEnabled(kClipPlane0 + plane, cache.clipPlanesEnabled[plane], state.getClipPlaneEnable(plane));
    }
}

void CFixedGLStates::disableUnusedArrays(uint32_t previousInputMask, uint32_t newInputMask, uint32_t& enabledArrays) {
    const uint32_t dropped = previousInputMask & ~newInputMask & enabledArrays;
    for (uint32_t unit = 0; unit < SFixedGLStateCache::kUnitCount; ++unit) {
        if ((dropped & texCoordArray(unit)) != 0) {
            setClientActiveUnit(unit);
            m_gl.disableClientState(kTextureCoordArray);
        }
    }
    if ((dropped & kNormalArray) != 0) {
        m_gl.disableClientState(kGLNormalArray);
    }
    if ((dropped & kColorArray) != 0) {
        m_gl.disableClientState(kGLColorArray);
    }
    enabledArrays &= ~(dropped & ~kPositionArray);
}

core::matrix4 CFixedGLStates::makeDequantizationMatrix(const SVertexStreamScaleOffset& scaleOffset) {
    core::matrix4 matrix;
    matrix[0] = scaleOffset.scale.X;
    matrix[5] = scaleOffset.scale.Y;
    matrix[10] = scaleOffset.scale.Z;
    matrix.setTranslation(scaleOffset.offset);
    return matrix;
}

core::matrix4 CFixedGLStates::makeIntegerNormalMatrix(uint32_t componentType) {
    // Built once: the first pair serves signed bytes, the second every other integer type.
    static const SVertexStreamScaleOffset kByte = {{2.0f / 255, 2.0f / 255, 2.0f / 255},
                                                   {1.0f / 255, 1.0f / 255, 1.0f / 255}};
    static const SVertexStreamScaleOffset kOther = {{2.0f / 65535, 2.0f / 65535, 2.0f / 65535},
                                                    {1.0f / 65535, 1.0f / 65535, 1.0f / 65535}};
    return makeDequantizationMatrix(componentType == EVAVT_BYTE ? kByte : kOther);
}

core::matrix4 CFixedGLStates::makeSphereMapTextureMatrix(const core::matrix4& modelView) {
    core::matrix4 matrix;
    for (int column = 0; column < 3; ++column) {
        matrix[column * 4 + 0] = modelView[column * 4 + 0] * 0.5f;
        matrix[column * 4 + 1] = modelView[column * 4 + 1] * -0.5f;
        matrix[column * 4 + 2] = modelView[column * 4 + 2];
        matrix[column * 4 + 3] = 0.0f;
    }
    matrix[12] = 0.5f;
    matrix[13] = 0.5f;
    matrix[14] = 0.0f;
    matrix[15] = 1.0f;
    return matrix;
}

uint32_t CFixedGLStates::pushStreamMatrices(const CVertexStreams& streams, const uint8_t* attributeMap,
                                            const uint8_t* attributeUnits, uint32_t attributeUnitCount,
                                            const core::matrix4& modelView) {
    const auto streamOf = [&](uint32_t attribute) -> const SVertexStream* {
        const uint8_t index = attributeMap[attribute];
        return index != kNoStream && index < streams.getStreamCount() ? &streams[index] : nullptr;
    };
    uint32_t pushed = 0;
    if (streamOf(EVA_POSITION) != nullptr && streams.isQuantized(EVA_POSITION)) {
        m_gl.pushMatrix();
        m_gl.multMatrixf(makeDequantizationMatrix(streams.getScaleOffset(0)).M);
        pushed |= 1;
    }
    bool textureMode = false;
    const auto enterTextureMode = [&](uint32_t unit) {
        if (!textureMode) {
            m_gl.matrixMode(kTextureMatrix);
            textureMode = true;
        }
        setActiveUnit(unit);
    };
    uint32_t texCoordSet = 0;
    for (uint32_t i = 0; i < attributeUnitCount; ++i) {
        const uint32_t unit = attributeUnits[i];
        if (unit >= SFixedGLStateCache::kUnitCount) {
            continue;
        }
        const bool fromNormal = m_cache.units[unit].texGenMode != SFixedGLShaderVertexState::ETGM_NONE;
        const uint32_t attribute = fromNormal ? uint32_t(EVA_NORMAL) : EVA_TEXCOORD0 + texCoordSet++;
        const SVertexStream* stream = streamOf(attribute);
        if (stream == nullptr) {
            continue;
        }
        if (streams.isQuantized(attribute)) {
            enterTextureMode(unit);
            m_gl.pushMatrix();
            m_gl.multMatrixf(makeDequantizationMatrix(streams.getScaleOffset(attribute)).M);
            pushed |= texCoordArray(unit);
        } else if (fromNormal) {
            enterTextureMode(unit);
            m_gl.loadMatrixf(makeSphereMapTextureMatrix(modelView).M);
            resetTextureMatrix(unit);
            if (stream->componentType != EVAVT_FLOAT) {
                m_gl.pushMatrix();
                m_gl.multMatrixf(makeIntegerNormalMatrix(stream->componentType).M);
                pushed |= texCoordArray(unit);
            }
        }
    }
    if (textureMode && (pushed & ~1u) == 0) {
        m_gl.matrixMode(kModelView);
    }
    return pushed;
}

void CFixedGLStates::popMatrices(uint32_t pushMask) {
    if ((pushMask & ~1u) != 0) {
        for (uint32_t unit = 0; unit < SFixedGLStateCache::kUnitCount; ++unit) {
            if ((pushMask & texCoordArray(unit)) != 0) {
                setActiveUnit(unit);
                m_gl.popMatrix();
            }
        }
        m_gl.matrixMode(kModelView);
    }
    if ((pushMask & 1) != 0) {
        m_gl.popMatrix();
    }
}

void CFixedGLStates::resend() {
    const SFixedGLStateCache& cache = m_cache;
    const auto send = [&](GLenum capability, bool enabled) {
        enabled ? m_gl.enable(capability) : m_gl.disable(capability);
    };
    send(kLighting, cache.lightingEnabled != 0);
    for (uint32_t i = 0; i < m_deviceLights; ++i) {
        send(kLight0 + i, i < cache.enabledLightCount);
    }
    m_gl.lightModelfv(kLightModelAmbient, cache.lightModelAmbient);
    m_gl.lightModelf(kLightModelTwoSide, cache.twoSidedLighting != 0 ? 1.0f : 0.0f);
    send(kNormalize, cache.normalizeEnabled != 0);
    send(kColorMaterial, cache.colorMaterialEnabled != 0);
    m_gl.shadeModel(kShadeModels[cache.shadeModel & 1]);
    send(kFog, cache.fogEnabled != 0);
    if (cache.fogMode != SFixedGLShaderVertexState::EFM_NONE) {
        m_gl.fogf(kFogMode, static_cast<float>(kFogModes[cache.fogMode]));
    }
    m_gl.hint(kFogHint, kHints[std::min<uint32_t>(cache.fogHint, 2)]);
    m_gl.fogf(kFogStart, cache.fogStart);
    m_gl.fogf(kFogEnd, cache.fogEnd);
    m_gl.fogf(kFogDensity, cache.fogDensity);
    for (uint32_t unit = 0; unit < m_textureUnits; ++unit) {
        const Environment& environment = cache.units[unit].environment;
        setActiveUnit(unit);
        send(kTexture2D, unit < cache.activeUnitCount);
        m_gl.texEnvi(kTextureEnv, kTextureEnvMode,
                     static_cast<GLint>(kEnvironmentModes[std::min<uint32_t>(environment.envMode, 5)]));
        m_gl.texEnvi(kTextureEnv, kCombineRGB, static_cast<GLint>(kCombineFunctions[environment.getRGBMode()]));
        m_gl.texEnvi(kTextureEnv, kCombineAlpha, static_cast<GLint>(kCombineFunctions[environment.getAlphaMode()]));
        for (uint32_t i = 0; i < 3; ++i) {
            m_gl.texEnvi(kTextureEnv, kSource0RGB + i,
                         static_cast<GLint>(kCombineSources[environment.getRGBSource(i)]));
            m_gl.texEnvi(kTextureEnv, kSource0Alpha + i,
                         static_cast<GLint>(kCombineSources[environment.getAlphaSource(i)]));
            m_gl.texEnvi(kTextureEnv, kOperand0RGB + i,
                         static_cast<GLint>(kCombineOperands[environment.getRGBOperand(i)]));
            m_gl.texEnvi(kTextureEnv, kOperand0Alpha + i,
                         static_cast<GLint>(kCombineOperands[environment.getAlphaOperand(i)]));
        }
        m_gl.texEnvf(kTextureEnv, kRGBScale, environment.rgbScale);
        m_gl.texEnvf(kTextureEnv, kAlphaScale, environment.alphaScale);
    }
    for (uint32_t plane = 0; plane < m_clipPlanes; ++plane) {
        send(kClipPlane0 + plane, cache.clipPlanesEnabled[plane] != 0);
    }
    send(kAlphaTest, cache.alphaTestEnabled != 0);
    m_gl.alphaFunc(kCompareFunctions[cache.alphaFunction & 7], cache.alphaReference);
}

} // namespace vantor::video
