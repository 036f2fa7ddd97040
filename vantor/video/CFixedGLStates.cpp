/*
 * Brings the OpenGL ES 1.1 fixed-function state in line with a shader's vertex and fragment
 * records, using a cache of what was last sent to leave out most redundant calls. A pass applies
 * the two records, loads the transforms, then pushes per-stream matrices that the matching pop
 * removes after drawing. Applying a vertex record also stores each unit's coordinate generation
 * mode, which the matrix push reads later, so the record has to be applied first. Matrix code
 * expects the mode to be GL_MODELVIEW on entry. The cache must mirror the context, because a stale
 * entry suppresses a call that is needed; a resend replays the cached switches and modes
 * unconditionally.
 */
#include "vantor/video/CFixedGLStates.h"

#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/detail/FixedGLNames.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <algorithm>
#include <cmath>

namespace vantor::video {

namespace gl1 = detail::fixedgl;

namespace {

// OpenGL ES 1.1 names.
constexpr uint8_t kNoStream = 255;

using Environment = SFixedGLTextureEnvironment;

} // namespace

// Clamps each limit to the size of the matching cache array, because later loops use these members
// as bounds when indexing the cache. A device reporting 16 lights, for example, is held to the
// cache's light count.
void CFixedGLStates::setLimits(uint32_t textureUnits, uint32_t clipPlanes, uint32_t lights) {
    m_textureUnits = std::min(textureUnits, SFixedGLStateCache::kUnitCount);
    m_clipPlanes = std::min(clipPlanes, SFixedGLStateCache::kClipPlaneCount);
    m_deviceLights = std::min(lights, SFixedGLStateCache::kLightCount);
}

void CFixedGLStates::initialise() {
    float* ambient = m_cache.lightModelAmbient;
    // The zero colour is sent only if the cached ambient differs from black by more than the
    // tolerance, so an already black cache is taken as matching the context.
    if (std::any_of(ambient, ambient + 4, [](float value) { return std::fabs(value) > 1e-6f; })) {
        std::fill(ambient, ambient + 4, 0.0f);
        m_gl.lightModelfv(gl1::kLightModelAmbient, ambient);
    }
    m_gl.hint(gl1::kPerspectiveCorrectionHint, kHints[SFixedGLShaderVertexState::EH_NICEST]);
    // Marks view, world and projection together, so the first commitTransforms loads both matrices
    // whatever the context held before.
    m_changedTransforms = kAllTransformsChanged;
    m_gl.enableClientState(gl1::kVertexArrayState);
    // Establishes the resting matrix mode. commitTransforms and loadViewForLights load the
    // model-view without selecting a mode, so code that switches away must switch back.
    m_gl.matrixMode(gl1::kModelView);
    GLint planes = 0;
    m_gl.getIntegerv(gl1::kMaxClipPlanes, &planes);
    // A negative answer becomes 0 before the unsigned conversion, which would otherwise turn it
    // into a huge count. The result replaces a plane count stored earlier by setLimits.
    m_clipPlanes = std::min<uint32_t>(static_cast<uint32_t>(std::max(planes, 0)), SFixedGLStateCache::kClipPlaneCount);
    // OpenGL divides the point size by the square root of a + b*d + c*d*d. With a and b zero, the
    // size falls in proportion to distance: about 0.316 of the nominal size at distance 1 and
    // 0.158 at distance 2, before clamping.
    const float attenuation[3] = {0.0f, 0.0f, 10.01f};
    m_gl.pointParameterfv(gl1::kPointDistanceAttenuation, attenuation);
    m_gl.pointParameterf(gl1::kPointFadeThresholdSize, 60.0f);
    // With no bit set, the first vertex state that generates coordinates on a unit loads that
    // unit's identity matrix.
    m_identityTextureMatrices = 0;
}

// Clears each dirty bit only after its matrix is loaded. View and world share one load because
// OpenGL ES 1.1 keeps a single model-view matrix, so a change to either rebuilds the product.
void CFixedGLStates::commitTransforms(const core::matrix4& view, const core::matrix4& world,
                                      const core::matrix4& projection) {
    if ((m_changedTransforms & (kViewChanged | kWorldChanged)) != 0) {
        // The view stands on the left, so a vertex goes through the world transform first and the
        // view second.
        m_gl.loadMatrixf((view * world).M);
        m_changedTransforms &= static_cast<uint16_t>(~(kViewChanged | kWorldChanged));
    }
    if ((m_changedTransforms & kProjectionChanged) != 0) {
        m_gl.matrixMode(gl1::kProjection);
        m_gl.loadMatrixf(projection.M);
        m_gl.matrixMode(gl1::kModelView);
        m_changedTransforms &= static_cast<uint16_t>(~kProjectionChanged);
    }
}

// OpenGL transforms a light position by the model-view current when the position is sent, so
// world-space lights need the view without the world. This overwrites the model-view, and the
// world bit makes the next commitTransforms rebuild it before geometry is drawn.
void CFixedGLStates::loadViewForLights(const core::matrix4& view) {
    m_gl.loadMatrixf(view.M);
    m_changedTransforms |= kWorldChanged;
}

// The cached byte is passed by reference and must be the one that belongs to this capability; it
// is written only when a call is sent.
void CFixedGLStates::setEnabled(uint32_t capability, uint8_t& cached, bool enabled) {
    if ((cached != 0) != enabled) {
        enabled ? m_gl.enable(capability) : m_gl.disable(capability);
        cached = enabled ? 1 : 0;
    }
}

// Selects the unit for texture environments, texture enabling and texture matrices. Client arrays
// have their own selector, handled by setClientActiveUnit, and changing one does not move the
// other.
void CFixedGLStates::setActiveUnit(uint32_t unit) {
    if (m_activeUnit != nullptr) {
        if (*m_activeUnit == unit) {
            return;
        }
        *m_activeUnit = unit;
    }
    m_gl.activeTexture(gl1::kTexture0 + unit);
}

void CFixedGLStates::setClientActiveUnit(uint32_t unit) {
    if (m_cache.clientActiveUnit != unit) {
        m_gl.clientActiveTexture(gl1::kTexture0 + unit);
        m_cache.clientActiveUnit = unit;
    }
}

void CFixedGLStates::sendMaterialColor(uint32_t face, uint32_t parameter, SColor color) {
    // Maps bytes to the range 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    const float values[4] = {color.getRed() / 255.0f, color.getGreen() / 255.0f, color.getBlue() / 255.0f,
                             color.getAlpha() / 255.0f};
    m_gl.materialfv(face, parameter, values);
}

void CFixedGLStates::setColorMaterialEnabled(bool enabled) {
    // Returning on an unchanged flag means the cached colours are sent only on the step from
    // enabled to disabled.
    if ((m_cache.colorMaterialEnabled != 0) == enabled) {
        return;
    }
    m_cache.colorMaterialEnabled = enabled ? 1 : 0;
    if (enabled) {
        m_gl.enable(gl1::kColorMaterial);
        return;
    }
    m_gl.disable(gl1::kColorMaterial);
    sendMaterialColor(gl1::kFrontAndBack, gl1::kAmbient, m_cache.materialAmbient);
    sendMaterialColor(gl1::kFrontAndBack, gl1::kDiffuse, m_cache.materialDiffuse);
}

// Records are compared by address, not by content. Editing a record in place after it was applied
// goes unnoticed here, and calling applyVertexState or applyFragmentState directly does not update
// the remembered pointers.
void CFixedGLStates::applyShaderStates(const SFixedGLShaderVertexState& vertex,
                                       const SFixedGLShaderFragmentState& fragment) {
    if (&vertex != m_appliedVertexState) {
        applyVertexState(vertex);
        m_appliedVertexState = &vertex;
    }
    if (&fragment != m_appliedFragmentState) {
        applyFragmentState(fragment);
        m_appliedFragmentState = &fragment;
    }
}

// Each group is compared with the cache and updated there as it is sent. An unlit state turns off
// only the master lighting switch: individual lights, two-sided lighting and colour material keep
// their values in both OpenGL and the cache, so the next lit state still compares against the
// truth.
void CFixedGLStates::applyVertexState(const SFixedGLShaderVertexState& state) {
    SFixedGLStateCache& cache = m_cache;
    const uint32_t lights = std::min(state.getLightCount(), m_deviceLights);
    if (lights > 0) {
        setEnabled(gl1::kLighting, cache.lightingEnabled, true);
        // Enabled lights always form a run from 0, so a count describes them and at most one of
        // the two loops runs. Going from 3 lights to 1 disables lights 1 and 2; going from 3 to 5
        // enables lights 3 and 4.
        for (uint32_t i = lights; i < cache.enabledLightCount; ++i) {
            m_gl.disable(gl1::kLight0 + i);
        }
        for (uint32_t i = cache.enabledLightCount; i < lights; ++i) {
            m_gl.enable(gl1::kLight0 + i);
        }
        cache.enabledLightCount = static_cast<uint8_t>(lights);
        const bool twoSided = state.getLightModelTwoSideEnable();
        if ((cache.twoSidedLighting != 0) != twoSided) {
            m_gl.lightModelf(gl1::kLightModelTwoSide, twoSided ? 1.0f : 0.0f);
            cache.twoSidedLighting = twoSided ? 1 : 0;
        }
        setColorMaterialEnabled(state.getColorMaterialEnable());
    } else {
        setEnabled(gl1::kLighting, cache.lightingEnabled, false);
    }

    setEnabled(gl1::kNormalize, cache.normalizeEnabled, state.getNormalizeEnable());
    if (state.getShadeModel() != cache.shadeModel) {
        cache.shadeModel = state.getShadeModel();
        m_gl.shadeModel(kShadeModels[cache.shadeModel]);
    }

    const uint32_t fogMode = state.getFogMode();
    // Capped at 2, the last index of kHints.
    const uint32_t fogHint = std::min<uint32_t>(state.getFogHint(), 2);
    // Runs only while fog is in use. A hint that changes while fog is off stays different from the
    // cache and is therefore sent when fog comes back.
    const auto sendHint = [&] {
        if (fogHint != cache.fogHint) {
            m_gl.hint(gl1::kFogHint, kHints[fogHint]);
            cache.fogHint = fogHint;
        }
    };
    if (fogMode != cache.fogMode) {
        cache.fogMode = fogMode;
        if (fogMode != SFixedGLShaderVertexState::EFM_NONE) {
            setEnabled(gl1::kFog, cache.fogEnabled, true);
            m_gl.fogf(gl1::kFogMode, static_cast<float>(kFogModes[fogMode]));
            sendHint();
        } else {
            setEnabled(gl1::kFog, cache.fogEnabled, false);
        }
    } else if (fogMode != SFixedGLShaderVertexState::EFM_NONE) {
        sendHint();
    }

    bool textureMatrixMode = false;
    for (uint32_t unit = 0; unit < SFixedGLStateCache::kUnitCount; ++unit) {
        const uint32_t mode = state.getTexGen(unit);
        // Recorded for units that generate nothing as well, since pushStreamMatrices uses this
        // value to choose between a texture coordinate stream and the normal.
        cache.units[unit].texGenMode = mode;
        const uint8_t bit = static_cast<uint8_t>(1u << unit);
        if (mode != SFixedGLShaderVertexState::ETGM_NONE && (m_identityTextureMatrices & bit) == 0) {
            // The matrix mode is switched at the first unit that needs an identity, so a state
            // that needs none causes no mode change.
            if (!textureMatrixMode) {
                m_gl.matrixMode(gl1::kTextureMatrix);
                textureMatrixMode = true;
            }
            setActiveUnit(unit);
            m_gl.loadIdentity();
            m_identityTextureMatrices |= bit;
        }
    }
    if (textureMatrixMode) {
        m_gl.matrixMode(gl1::kModelView);
    }

    cache.colorGenMode = state.getColorGen();
    // Both colour generation inputs are reset with the new state, so setColorGenLight and
    // setColorGenConstant must be called after the state is applied or their values are lost.
    cache.colorGenLight = nullptr;
    cache.colorGenConstant = SColor(0, 0, 0, 255);
}

// The caller must already have made the unit active and checked that the mode is below EM_COUNT,
// because the mode indexes kEnvironmentModes directly.
void CFixedGLStates::applyEnvironment(uint32_t unit, const Environment& environment) {
    Environment& record = m_cache.units[unit].environment;
    if (environment.envMode != record.envMode) {
        m_gl.texEnvi(gl1::kTextureEnv, gl1::kTextureEnvMode,
                     static_cast<GLint>(kEnvironmentModes[environment.envMode]));
        record.envMode = environment.envMode;
    }
    // Combiner fields matter only in combine mode. In other modes they are neither sent nor
    // recorded, so the record keeps describing what OpenGL holds and a later combine environment
    // is compared correctly.
    if (environment.envMode == Environment::EM_COMBINE) {
        // Compares enumeration values rather than OpenGL values and translates through the table
        // only when sending. Each store callback writes back just its own field.
        const auto send = [&](GLenum name, uint32_t wanted, uint32_t cached, const uint32_t* table, auto&& store) {
            if (wanted != cached) {
                m_gl.texEnvi(gl1::kTextureEnv, name, static_cast<GLint>(table[wanted]));
                store(wanted);
            }
        };
        send(gl1::kCombineRGB, environment.getRGBMode(), record.getRGBMode(), kCombineFunctions,
             [&](uint32_t value) { record.setRGBMode(value); });
        send(gl1::kCombineAlpha, environment.getAlphaMode(), record.getAlphaMode(), kCombineFunctions,
             [&](uint32_t value) { record.setAlphaMode(value); });
        for (uint32_t i = 0; i < 3; ++i) {
            // The names for arguments 0 to 2 are consecutive in OpenGL, so adding i selects the
            // argument; the same holds for the three calls that follow.
            send(gl1::kOperand0RGB + i, environment.getRGBOperand(i), record.getRGBOperand(i), kCombineOperands,
                 [&](uint32_t value) { record.setRGBOperand(i, value); });
            send(gl1::kOperand0Alpha + i, environment.getAlphaOperand(i), record.getAlphaOperand(i), kCombineOperands,
                 [&](uint32_t value) { record.setAlphaOperand(i, value); });
            send(gl1::kSource0RGB + i, environment.getRGBSource(i), record.getRGBSource(i), kCombineSources,
                 [&](uint32_t value) { record.setRGBSource(i, value); });
            send(gl1::kSource0Alpha + i, environment.getAlphaSource(i), record.getAlphaSource(i), kCombineSources,
                 [&](uint32_t value) { record.setAlphaSource(i, value); });
        }
        m_gl.texEnvf(gl1::kTextureEnv, gl1::kRGBScale, environment.rgbScale);
        m_gl.texEnvf(gl1::kTextureEnv, gl1::kAlphaScale, environment.alphaScale);
        record.rgbScale = environment.rgbScale;
        record.alphaScale = environment.alphaScale;
    }
    record.updateFlags();
}

// Active units form a run from 0. Going from 1 unit to 3 enables units 1 and 2, and going back
// disables them but leaves their environments in place, so reactivating them with equal
// environments costs only the enables.
void CFixedGLStates::applyFragmentState(const SFixedGLShaderFragmentState& state) {
    SFixedGLStateCache& cache = m_cache;
    const uint32_t active = std::min(state.getActiveUnitCount(), m_textureUnits);
    for (uint32_t unit = 0; unit < active; ++unit) {
        const Environment& environment = state.units[unit];
        const bool changed = !(environment == cache.units[unit].environment);
        // An equal environment is not enough to skip a unit: one beyond the previous active count
        // still has to be enabled.
        if (!changed && unit < cache.activeUnitCount) {
            continue;
        }
        setActiveUnit(unit);
        if (unit >= cache.activeUnitCount) {
            m_gl.enable(gl1::kTexture2D);
        }
        // A mode outside the table is not sent, and the unit keeps its previous environment.
        if (changed && environment.envMode < Environment::EM_COUNT) {
            applyEnvironment(unit, environment);
        }
    }
    for (uint32_t unit = active; unit < cache.activeUnitCount; ++unit) {
        setActiveUnit(unit);
        m_gl.disable(gl1::kTexture2D);
    }
    cache.activeUnitCount = active;

    setEnabled(gl1::kAlphaTest, cache.alphaTestEnabled, state.getAlphaTestEnable());
    // Plane number k is served by GL_CLIP_PLANE0 + k.
    for (uint32_t plane = 0; plane < m_clipPlanes; ++plane) {
        setEnabled(gl1::kClipPlane0 + plane, cache.clipPlanesEnabled[plane], state.getClipPlaneEnable(plane));
    }
}

void CFixedGLStates::disableUnusedArrays(uint32_t previousInputMask, uint32_t newInputMask, uint32_t& enabledArrays) {
    // An array is dropped when the old shader read it, the new one does not, and it is really
    // enabled. With masks 0x7 before, 0x3 now and 0x7 enabled, the result is 0x4, the coordinates
    // of unit 1.
    const uint32_t dropped = previousInputMask & ~newInputMask & enabledArrays;
    for (uint32_t unit = 0; unit < SFixedGLStateCache::kUnitCount; ++unit) {
        if ((dropped & texCoordArray(unit)) != 0) {
            // Coordinate arrays are switched per client unit, so the unit must be selected before
            // the disable.
            setClientActiveUnit(unit);
            m_gl.disableClientState(gl1::kTextureCoordArrayState);
        }
    }
    if ((dropped & kNormalArray) != 0) {
        m_gl.disableClientState(gl1::kNormalArrayState);
    }
    if ((dropped & kColorArray) != 0) {
        m_gl.disableClientState(gl1::kColorArrayState);
    }
    // The position bit is kept because no call here disables the vertex array, which initialise
    // enabled for good.
    enabledArrays &= ~(dropped & ~kPositionArray);
}

// A stored value v becomes scale * v + offset on each axis. With scale 0.01 and offset -5, a
// stored 700 becomes 2.
core::matrix4 CFixedGLStates::makeDequantizationMatrix(const SVertexStreamScaleOffset& scaleOffset) {
    core::matrix4 matrix;
    matrix[0] = scaleOffset.scale.X;
    matrix[5] = scaleOffset.scale.Y;
    matrix[10] = scaleOffset.scale.Z;
    matrix.setTranslation(scaleOffset.offset);
    return matrix;
}

// The form (2v + 1) / 255 reaches both ends exactly: -128 gives -1 and 127 gives 1. The cost is
// that 0 maps to 1/255 instead of 0. The 16-bit pair behaves the same way for -32768 and 32767.
core::matrix4 CFixedGLStates::makeIntegerNormalMatrix(uint32_t componentType) {
    // Built once: the first pair serves signed bytes, the second every other integer type.
    static const SVertexStreamScaleOffset kByte = {{2.0f / 255, 2.0f / 255, 2.0f / 255},
                                                   {1.0f / 255, 1.0f / 255, 1.0f / 255}};
    static const SVertexStreamScaleOffset kOther = {{2.0f / 65535, 2.0f / 65535, 2.0f / 65535},
                                                    {1.0f / 65535, 1.0f / 65535, 1.0f / 65535}};
    return makeDequantizationMatrix(componentType == EVAVT_BYTE ? kByte : kOther);
}

// Scales the first two rows of the rotation and moves the result to the centre of the texture. An
// eye-space normal (0, 0, 1) gives (0.5, 0.5), (1, 0, 0) gives s = 1 and (0, 1, 0) gives t = 0.
// The translation of modelView is ignored, as a normal has no position.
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
        // Treats an index past the stream count like an unmapped attribute, so a bad map entry
        // yields null instead of an out-of-range access.
        return index != kNoStream && index < streams.getStreamCount() ? &streams[index] : nullptr;
    };
    uint32_t pushed = 0;
    // Must come before the units are handled: the push acts on the current matrix mode, which is
    // still GL_MODELVIEW here. Multiplying on the right makes the dequantisation act on the vertex
    // before the model-view.
    if (streamOf(EVA_POSITION) != nullptr && streams.isQuantized(EVA_POSITION)) {
        m_gl.pushMatrix();
        m_gl.multMatrixf(makeDequantizationMatrix(streams.getScaleOffset(0)).M);
        pushed |= 1;
    }
    bool textureMode = false;
    const auto enterTextureMode = [&](uint32_t unit) {
        if (!textureMode) {
            m_gl.matrixMode(gl1::kTextureMatrix);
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
        // The set number advances only for units that do not read the normal, even if their stream
        // turns out to be missing. Units with modes none, sphere, none read TexCoord0, the normal
        // and TexCoord1.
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
            // The matrix is no longer the identity, so its bit is cleared and a later
            // applyVertexState with generation on this unit loads the identity again.
            resetTextureMatrix(unit);
            if (stream->componentType != EVAVT_FLOAT) {
                // The sphere matrix stays below the pushed copy, and the integer conversion
                // multiplies the copy from the right, so normals are brought to -1 to 1 before
                // being mapped. Float normals need no conversion and leave nothing to pop.
                m_gl.pushMatrix();
                m_gl.multMatrixf(makeIntegerNormalMatrix(stream->componentType).M);
                pushed |= texCoordArray(unit);
            }
        }
    }
    // A float normal can enter texture mode without pushing anything. popMatrices would then not
    // restore the mode, so it is restored here.
    if (textureMode && (pushed & ~1u) == 0) {
        m_gl.matrixMode(gl1::kModelView);
    }
    return pushed;
}

// Relies on the mode pushStreamMatrices left behind: texture matrices are popped while it is still
// GL_TEXTURE, then the model-view after switching back. Mask 0x5 pops the texture matrix of unit 1
// and then the model-view. A zero mask sends nothing.
void CFixedGLStates::popMatrices(uint32_t pushMask) {
    if ((pushMask & ~1u) != 0) {
        for (uint32_t unit = 0; unit < SFixedGLStateCache::kUnitCount; ++unit) {
            if ((pushMask & texCoordArray(unit)) != 0) {
                setActiveUnit(unit);
                m_gl.popMatrix();
            }
        }
        m_gl.matrixMode(gl1::kModelView);
    }
    if ((pushMask & 1) != 0) {
        m_gl.popMatrix();
    }
}

// Reads the cache and leaves it unchanged, apart from the shared active unit. The setters cannot
// do this job, because they would find their cached values equal and send nothing.
void CFixedGLStates::resend() {
    const SFixedGLStateCache& cache = m_cache;
    const auto send = [&](GLenum capability, bool enabled) {
        enabled ? m_gl.enable(capability) : m_gl.disable(capability);
    };
    send(gl1::kLighting, cache.lightingEnabled != 0);
    for (uint32_t i = 0; i < m_deviceLights; ++i) {
        // Lights at or above the cached count are explicitly disabled, in case outside code
        // enabled them.
        send(gl1::kLight0 + i, i < cache.enabledLightCount);
    }
    m_gl.lightModelfv(gl1::kLightModelAmbient, cache.lightModelAmbient);
    m_gl.lightModelf(gl1::kLightModelTwoSide, cache.twoSidedLighting != 0 ? 1.0f : 0.0f);
    send(gl1::kNormalize, cache.normalizeEnabled != 0);
    send(gl1::kColorMaterial, cache.colorMaterialEnabled != 0);
    m_gl.shadeModel(kShadeModels[cache.shadeModel & 1]);
    send(gl1::kFog, cache.fogEnabled != 0);
    // With fog off there is no mode to send, as entry 0 of kFogModes is only a placeholder.
    if (cache.fogMode != SFixedGLShaderVertexState::EFM_NONE) {
        m_gl.fogf(gl1::kFogMode, static_cast<float>(kFogModes[cache.fogMode]));
    }
    m_gl.hint(gl1::kFogHint, kHints[std::min<uint32_t>(cache.fogHint, 2)]);
    m_gl.fogf(gl1::kFogStart, cache.fogStart);
    m_gl.fogf(gl1::kFogEnd, cache.fogEnd);
    m_gl.fogf(gl1::kFogDensity, cache.fogDensity);
    for (uint32_t unit = 0; unit < m_textureUnits; ++unit) {
        const Environment& environment = cache.units[unit].environment;
        setActiveUnit(unit);
        send(gl1::kTexture2D, unit < cache.activeUnitCount);
        // Capped at 5, the last entry of kEnvironmentModes, so an out-of-range mode cannot read
        // past the table.
        m_gl.texEnvi(gl1::kTextureEnv, gl1::kTextureEnvMode,
                     static_cast<GLint>(kEnvironmentModes[std::min<uint32_t>(environment.envMode, 5)]));
        // Combiner fields are sent whatever the mode is, because applyEnvironment later skips
        // those that equal the record and so needs OpenGL to match it already.
        m_gl.texEnvi(gl1::kTextureEnv, gl1::kCombineRGB,
                     static_cast<GLint>(kCombineFunctions[environment.getRGBMode()]));
        m_gl.texEnvi(gl1::kTextureEnv, gl1::kCombineAlpha,
                     static_cast<GLint>(kCombineFunctions[environment.getAlphaMode()]));
        for (uint32_t i = 0; i < 3; ++i) {
            m_gl.texEnvi(gl1::kTextureEnv, gl1::kSource0RGB + i,
                         static_cast<GLint>(kCombineSources[environment.getRGBSource(i)]));
            m_gl.texEnvi(gl1::kTextureEnv, gl1::kSource0Alpha + i,
                         static_cast<GLint>(kCombineSources[environment.getAlphaSource(i)]));
            m_gl.texEnvi(gl1::kTextureEnv, gl1::kOperand0RGB + i,
                         static_cast<GLint>(kCombineOperands[environment.getRGBOperand(i)]));
            m_gl.texEnvi(gl1::kTextureEnv, gl1::kOperand0Alpha + i,
                         static_cast<GLint>(kCombineOperands[environment.getAlphaOperand(i)]));
        }
        m_gl.texEnvf(gl1::kTextureEnv, gl1::kRGBScale, environment.rgbScale);
        m_gl.texEnvf(gl1::kTextureEnv, gl1::kAlphaScale, environment.alphaScale);
    }
    for (uint32_t plane = 0; plane < m_clipPlanes; ++plane) {
        send(gl1::kClipPlane0 + plane, cache.clipPlanesEnabled[plane] != 0);
    }
    send(gl1::kAlphaTest, cache.alphaTestEnabled != 0);
    // The mask keeps the index within eight compare functions.
    m_gl.alphaFunc(gl1::kCompareFunctions[cache.alphaFunction & 7], cache.alphaReference);
}

} // namespace vantor::video
