/*
 * Gives the default behaviour that concrete track classes inherit: a time is turned into a key by
 * searching the first sampler's times, then the value is read or interpolated through the virtual
 * key methods. The get methods write to a caller's buffer, while the apply methods go through
 * applyInterpolatedKeys and applyKeyValue, which a class overrides when its target is not simply
 * the value in memory. Nothing is stored in the object, so the context and the key hint come from
 * the caller.
 */
#include "vantor/collada/CAnimationTrackEx.h"

#include "vantor/collada/SKeyBufferTable.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"
#include "vantor/collada/findKey.h"

#include <cassert>
#include <cstring>

namespace vantor::collada {

namespace {

// The time buffer of the track's first sampler in the context's key buffers.
const SKeyBuffer& firstSamplerTimes(const STrackContext& context) {
    // The index is used directly, so the context must pair the track with key buffers that passed
    // the track's check.
    const int32_t index = context.track->samplers[0].timeBuffer;
    assert(context.keyBuffers->find(index) != nullptr && "key buffers the track was not checked against");
    return context.keyBuffers->buffers[index];
}

} // namespace

// Leaves the output untouched, so a caller gets a change only from a class that overrides this.
void CAnimationTrackEx::getDelta(const void* /*values*/, int /*count*/, void* /*out*/) const {}

void CAnimationTrackEx::getDeltaMasked(const void* /*values*/, int /*count*/, uint32_t /*modes*/, void* /*out*/) const {
}

void CAnimationTrackEx::blendAndApply(const void* /*values*/, const float* /*weights*/, int /*count*/, void* /*target*/,
                                      const animation_track::CApplicatorInfo* /*info*/) const {}

void CAnimationTrackEx::blendAdditiveAndApply(const void* /*values*/, const float* /*weights*/, int /*count*/,
                                              void* /*target*/,
                                              const animation_track::CApplicatorInfo* /*info*/) const {}

void CAnimationTrackEx::reservedHook(void* /*argument*/) const {}

// Passes the target as the output buffer, which fits only a target that begins with the value
// itself, laid out as interpolateKeys writes it.
void CAnimationTrackEx::applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                                              void* target, const animation_track::CApplicatorInfo* /*info*/) const {
    interpolateKeys(context, key0, key1, fraction, target);
}

void CAnimationTrackEx::applyKeyValue(const STrackContext& context, int32_t key, void* target,
                                      const animation_track::CApplicatorInfo* /*info*/) const {
    getKeyValue(context, key, target);
}

void CAnimationTrackEx::getValue(const STrackContext& context, float timeMs, void* out, bool allowInterpolation) const {
    int32_t key = 0;
    float fraction = 0.0f;
    const bool interpolate = findKey(context, 0, firstSamplerTimes(context), timeMs, key, fraction);
    // The search runs even when interpolation is not allowed, because it also finds the key. If it
    // answers true with key 3 and fraction 0.4, keys 3 and 4 are read, or key 3 alone when the
    // caller forbids interpolation.
    if (allowInterpolation && interpolate) {
        interpolateKeys(context, key, key + 1, fraction, out);
    } else {
        getKeyValue(context, key, out);
    }
}

void CAnimationTrackEx::applyValue(const STrackContext& context, float timeMs, void* target,
                                   const animation_track::CApplicatorInfo* info, bool allowInterpolation) const {
    int32_t key = 0;
    float fraction = 0.0f;
    const bool interpolate = findKey(context, 0, firstSamplerTimes(context), timeMs, key, fraction);
    // Goes through the virtual apply methods, so a class that overrides only those two still gets
    // its time search from here.
    if (allowInterpolation && interpolate) {
        applyInterpolatedKeys(context, key, key + 1, fraction, target, info);
    } else {
        applyKeyValue(context, key, target, info);
    }
}

void CAnimationTrackEx::getValueHinted(const STrackContext& context, float timeMs, void* out, int32_t& keyHint,
                                       bool allowInterpolation) const {
    float fraction = 0.0f;
    // The search updates keyHint in place, and the reads below use it as the key found.
    const bool interpolate = findKeyHinted(context, 0, firstSamplerTimes(context), timeMs, keyHint, fraction);
    if (allowInterpolation && interpolate) {
        interpolateKeys(context, keyHint, keyHint + 1, fraction, out);
    } else {
        getKeyValue(context, keyHint, out);
    }
}

void CAnimationTrackEx::applyValueHinted(const STrackContext& context, float timeMs, void* target,
                                         const animation_track::CApplicatorInfo* info, int32_t& keyHint,
                                         bool allowInterpolation) const {
    float fraction = 0.0f;
    const bool interpolate = findKeyHinted(context, 0, firstSamplerTimes(context), timeMs, keyHint, fraction);
    if (allowInterpolation && interpolate) {
        applyInterpolatedKeys(context, keyHint, keyHint + 1, fraction, target, info);
    } else {
        applyKeyValue(context, keyHint, target, info);
    }
}

int CAnimationTrackEx::getTargetKind() const {
    return kOtherTarget;
}

// Reads the target as plain bytes; the output needs room for getValueSize bytes and must not
// overlap the target, as memcpy requires.
void CAnimationTrackEx::getTargetValue(void* target, const animation_track::CApplicatorInfo* /*info*/,
                                       void* out) const {
    std::memcpy(out, target, static_cast<std::size_t>(getValueSize()));
}

} // namespace vantor::collada
