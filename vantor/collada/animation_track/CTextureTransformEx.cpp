/*
 * Animates a material's texture transform as five floats that become a matrix only at the moment
 * of applying. The local helpers turn keys into components, either at a key index or at a time,
 * and setTextureMatrix hands the result of buildMatrix to the material. Methods that return a
 * value copy the five floats to the caller, while their apply counterparts run the same
 * computation into a local array and finish in setTextureMatrix. Blending and interpolation
 * therefore work on offsets, degrees and scales, not on matrix elements.
 */
#include "vantor/collada/animation_track/CTextureTransformEx.h"

#include "vantor/collada/animation_track/CMaterialApplicatorInfo.h"
#include "vantor/collada/decodeTrackKeys.h"
#include "vantor/collada/findKey.h"
#include "vantor/video/CMaterial.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace vantor::collada::animation_track {

namespace {

using TTextureComponents = float[CTextureTransformEx::kComponents];

// First of the two scale components; from this index on, additive blending measures a component
// from 1 instead of 0.
constexpr uint32_t kTextureScaleU = 3;

void loadTextureComponents(const void* values, int index, TTextureComponents& out) {
    // Values are packed back to back, 20 bytes each, so value 2 starts at byte 40. Copying the
    // bytes avoids relying on the untyped pointer being aligned for float.
    std::memcpy(out, static_cast<const uint8_t*>(values) + sizeof(TTextureComponents) * index,
                sizeof(TTextureComponents));
}

// The component a sampler's channel animates, or -1.
int32_t animatedTextureComponent(const STrackSampler& sampler) {
    const int32_t component = sampler.channelType - CTextureTransformEx::kFirstChannelType;
    // Types 115 to 119 give 0 to 4, while 114 and 120 fall outside and give -1, so a non-negative
    // result can index the component array without another check.
    return component >= 0 && component < CTextureTransformEx::kComponents ? component : -1;
}

float textureKey(const STrackContext& context, int32_t sampler, int32_t key) {
    return decodeLittleEndian<float>(getKeyValueAddress(context, sampler, key));
}

void readTextureKey(const STrackContext& context, int32_t key, TTextureComponents& out) {
    const STrackRecord& track = *context.track;
    // Defaults go in first so that a component without a sampler still has a value. If two
    // samplers name the same component, the later one wins.
    for (int c = 0; c < CTextureTransformEx::kComponents; ++c) {
        out[c] = track.defaultFloat(static_cast<uint32_t>(c));
    }
    for (int32_t s = 0; s < track.samplerCount; ++s) {
        const int32_t component = animatedTextureComponent(track.samplers[s]);
        if (component >= 0) {
            // The same key index is used for each sampler, so it must be valid in all the samplers
            // that animate a component.
            out[component] = textureKey(context, s, key);
        }
    }
}

void interpolateTextureKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                            TTextureComponents& out) {
    TTextureComponents end;
    readTextureKey(context, key0, out);
    readTextureKey(context, key1, end);
    // A component without a sampler has the same default at both ends and stays put. Rotation is
    // interpolated as a plain number: from 350 to 10 degrees at 0.5 gives 180, not 0.
    for (int c = 0; c < CTextureTransformEx::kComponents; ++c) {
        out[c] = out[c] + fraction * (end[c] - out[c]);
    }
}

// Every channel at the time on its own keys.
void evaluateTextureChannels(const STrackContext& context, float timeMs, bool allowInterpolation,
                             TTextureComponents& out) {
    const STrackRecord& track = *context.track;
    for (int c = 0; c < CTextureTransformEx::kComponents; ++c) {
        out[c] = track.defaultFloat(static_cast<uint32_t>(c));
    }
    for (int32_t s = 0; s < track.samplerCount; ++s) {
        const int32_t component = animatedTextureComponent(track.samplers[s]);
        if (component < 0) {
            continue;
        }
        int32_t key = 0;
        float fraction = 0.0f;
        const SKeyBuffer& times = context.keyBuffers->buffers[track.samplers[s].timeBuffer];
        // Key and fraction are found per channel because each sampler names its own time buffer,
        // so one key pair need not fit them all.
        const bool interpolate = findKey(context, s, times, timeMs, key, fraction);
        const float start = textureKey(context, s, key);
        // The following key is read only when findKey reports an interpolation and the caller
        // allows it; otherwise the start value is held. Start 2, next 4 and fraction 0.25 give
        // 2.5.
        out[component] =
            allowInterpolation && interpolate ? start + fraction * (textureKey(context, s, key + 1) - start) : start;
    }
}

void setTextureMatrix(const TTextureComponents& components, void* target, const CApplicatorInfo* info) {
    // Without an applicator record there is no parameter index, so the material is left as it is.
    if (info == nullptr) {
        return;
    }
    // Both casts are unchecked: info must be a CMaterialApplicatorInfo and target a CMaterial.
    const uint16_t index = static_cast<const CMaterialApplicatorInfo*>(info)->getParameterIndex();
    static_cast<video::CMaterial*>(target)->setParameterMatrix(index, 0, CTextureTransformEx::buildMatrix(components));
}

} // namespace

const CTextureTransformEx& CTextureTransformEx::getInstance() {
    static const CTextureTransformEx s_Instance;
    return s_Instance;
}

core::matrix4 CTextureTransformEx::buildMatrix(const float (&components)[kComponents]) {
    const float u = components[0];
    const float v = components[1];
    const float theta = components[2] / 180.0f * std::numbers::pi_v<float>;
    const float scaleU = components[3];
    const float scaleV = components[4];
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    core::matrix4 matrix;
    // Clears the elements not assigned below, so they do not depend on what the matrix constructor
    // leaves in them.
    std::memset(matrix.M, 0, sizeof(matrix.M));
    matrix.M[0] = scaleU * c;
    matrix.M[1] = scaleV * s;
    matrix.M[4] = -scaleU * s;
    matrix.M[5] = scaleV * c;
    // Subtracting 0.5 inside the rotation and scale and adding it back outside keeps the texture's
    // centre fixed. Neutral components give 1 * (-0.5 * 1 + 0.5 * 0) + 0.5 = 0, part of an
    // identity matrix. With scale U 2 the element is -0.5, so coordinate 0.5 maps to 2 * 0.5 - 0.5
    // = 0.5.
    matrix.M[8] = scaleU * ((u - 0.5f) * c - (v - 0.5f) * s) + 0.5f;
    matrix.M[9] = scaleV * ((u - 0.5f) * s + (v - 0.5f) * c) + 0.5f;
    matrix.M[10] = 1.0f;
    matrix.M[15] = 1.0f;
    return matrix;
}

void CTextureTransformEx::getNeutralValue(void* out) const {
    const TTextureComponents neutral = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(out, neutral, sizeof(neutral));
}

void CTextureTransformEx::blend(const void* values, const float* weights, int count, void* out) const {
    // The zeroed sum below would leave both scales at 0 for an empty blend, so the neutral value
    // is returned instead.
    if (count <= 0) {
        getNeutralValue(out);
        return;
    }
    TTextureComponents sum = {};
    for (int i = 0; i < count; ++i) {
        TTextureComponents value;
        loadTextureComponents(values, i, value);
        for (int c = 0; c < kComponents; ++c) {
            // Weights are used as given, without normalising: scales 1 and 3 at 0.5 each give 2,
            // but a lone scale of 1 at weight 0.5 gives 0.5.
            sum[c] += weights[i] * value[c];
        }
    }
    std::memcpy(out, sum, sizeof(sum));
}

void CTextureTransformEx::blendAdditive(const void* values, const float* weights, int count, void* out) const {
    TTextureComponents sum = {};
    for (int i = 0; i < count; ++i) {
        TTextureComponents value;
        loadTextureComponents(values, i, value);
        for (int c = 0; c < kComponents; ++c) {
            // A scale contributes its distance from 1: 1.5 at weight 0.5 adds 0.25 and ends as
            // 1.25 once the 1 is put back.
            sum[c] += weights[i] * (c >= static_cast<int>(kTextureScaleU) ? value[c] - 1.0f : value[c]);
        }
    }
    // Added once, outside the loop, so a count of zero yields the neutral transform without a
    // special case.
    sum[3] += 1.0f;
    sum[4] += 1.0f;
    std::memcpy(out, sum, sizeof(sum));
}

void CTextureTransformEx::blendAndApply(const void* values, const float* weights, int count, void* target,
                                        const CApplicatorInfo* info) const {
    TTextureComponents value;
    blend(values, weights, count, value);
    setTextureMatrix(value, target, info);
}

void CTextureTransformEx::blendAdditiveAndApply(const void* values, const float* weights, int count, void* target,
                                                const CApplicatorInfo* info) const {
    TTextureComponents value;
    blendAdditive(values, weights, count, value);
    setTextureMatrix(value, target, info);
}

void CTextureTransformEx::interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                                          void* out) const {
    TTextureComponents value;
    interpolateTextureKeys(context, key0, key1, fraction, value);
    // Copying from a local array means out needs room for 20 bytes but no float alignment.
    std::memcpy(out, value, sizeof(value));
}

void CTextureTransformEx::getKeyValue(const STrackContext& context, int32_t key, void* out) const {
    TTextureComponents value;
    readTextureKey(context, key, value);
    std::memcpy(out, value, sizeof(value));
}

void CTextureTransformEx::applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t key1,
                                                float fraction, void* target, const CApplicatorInfo* info) const {
    TTextureComponents value;
    interpolateTextureKeys(context, key0, key1, fraction, value);
    setTextureMatrix(value, target, info);
}

void CTextureTransformEx::applyKeyValue(const STrackContext& context, int32_t key, void* target,
                                        const CApplicatorInfo* info) const {
    TTextureComponents value;
    readTextureKey(context, key, value);
    setTextureMatrix(value, target, info);
}

void CTextureTransformEx::getValueHinted(const STrackContext& context, float timeMs, void* out, int32_t& /*keyHint*/,
                                         bool allowInterpolation) const {
    TTextureComponents value;
    evaluateTextureChannels(context, timeMs, allowInterpolation, value);
    std::memcpy(out, value, sizeof(value));
}

void CTextureTransformEx::applyValueHinted(const STrackContext& context, float timeMs, void* target,
                                           const CApplicatorInfo* info, int32_t& /*keyHint*/,
                                           bool allowInterpolation) const {
    TTextureComponents value;
    evaluateTextureChannels(context, timeMs, allowInterpolation, value);
    setTextureMatrix(value, target, info);
}

void CTextureTransformEx::setTargetValue(const void* value, void* target, const CApplicatorInfo* info) const {
    TTextureComponents components;
    loadTextureComponents(value, 0, components);
    setTextureMatrix(components, target, info);
}

// Leaves out unwritten, so a caller must not take a value from it after this call.
void CTextureTransformEx::getTargetValue(void* /*target*/, const CApplicatorInfo* /*info*/, void* /*out*/) const {}

} // namespace vantor::collada::animation_track
