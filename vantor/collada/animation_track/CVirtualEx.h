/*
 * Builds a track class from a mixin: blending and deltas are forwarded to the mixin's Values type,
 * key reading and target access to the mixin itself. The apply methods chain the two, computing a
 * value into a stack buffer and handing it to Mixin::set, so the caller supplies no storage.
 * CVirtualEx then wraps such a class as a single shared object. Look-ups by time are not
 * overridden here and stay with the base class.
 */
#pragma once

#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/animation_track/ApplierMixins.h"

#include <cstring>

namespace vantor::collada::animation_track {

// A track class of the applier family: the operations of CAnimationTrackEx for the values, keys and target
// of a mixin (ApplierMixins.h). T names the target's value type; the mixin's reader gives the value the
// class passes around (three bytes for the light colour).
template <class T, class Mixin> class CApplyValueEx : public CAnimationTrackEx {
public:
    using ValueType = T;
    using MixinType = Mixin;
    using Values = typename Mixin::Values;

    int getValueSize() const override { return Values::kSize; }
    void getNeutralValue(void* out) const override { Values::neutral(out); }
    void blend(const void* values, const float* weights, int count, void* out) const override {
        Values::blend(values, weights, count, out);
    }
    void getDelta(const void* values, int count, void* out) const override {
        // When kHasDelta is false the call is discarded at compile time, so such a value type need
        // not define delta; out is then left unwritten.
        if constexpr (Values::kHasDelta) {
            Values::delta(values, count, out);
        }
    }
    void getDeltaMasked(const void* values, int count, uint32_t modes, void* out) const override {
        // Follows the same rule as getDelta; modes is passed on without being interpreted here.
        if constexpr (Values::kHasDelta) {
            Values::deltaMasked(values, count, modes, out);
        }
    }
    void blendAdditive(const void* values, const float* weights, int count, void* out) const override {
        Values::blendAdditive(values, weights, count, out);
    }
    void blendAndApply(const void* values, const float* weights, int count, void* target,
                       const CApplicatorInfo* info) const override {
        // Holds exactly one value, so kSize must cover all that Values::blend writes or the stack
        // is overrun. The 16-byte alignment lets the bytes be accessed as floats or as a
        // four-float vector.
        alignas(16) uint8_t value[Values::kSize];
        Values::blend(values, weights, count, value);
        Mixin::set(value, target, info);
    }
    void blendAdditiveAndApply(const void* values, const float* weights, int count, void* target,
                               const CApplicatorInfo* info) const override {
        alignas(16) uint8_t value[Values::kSize];
        Values::blendAdditive(values, weights, count, value);
        Mixin::set(value, target, info);
    }
    void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                         void* out) const override {
        Mixin::interpolateKeys(context, key0, key1, fraction, out);
    }
    void getKeyValue(const STrackContext& context, int32_t key, void* out) const override {
        Mixin::readKey(context, key, out);
    }
    void applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* target,
                               const CApplicatorInfo* info) const override {
        alignas(16) uint8_t value[Values::kSize];
        // The reader must fill the whole value even when a key stores just one component, as
        // TComponentKeys does from the track's default, because the buffer starts uninitialised.
        Mixin::interpolateKeys(context, key0, key1, fraction, value);
        Mixin::set(value, target, info);
    }
    void applyKeyValue(const STrackContext& context, int32_t key, void* target,
                       const CApplicatorInfo* info) const override {
        alignas(16) uint8_t value[Values::kSize];
        Mixin::readKey(context, key, value);
        Mixin::set(value, target, info);
    }
    void setTargetValue(const void* value, void* target, const CApplicatorInfo* info) const override {
        // Passes the caller's pointer straight on, without the aligned buffer of the apply
        // methods, so the alignment is whatever the caller provides.
        Mixin::set(value, target, info);
    }
    int getTargetKind() const override { return Mixin::kTargetKind; }
    void getTargetValue(void* target, const CApplicatorInfo* info, void* out) const override {
        Mixin::get(target, info, out);
    }
    SKeyLayout getKeyLayout() const override { return Mixin::keyLayout(); }
};

// The one instance of a track class, made on first request (thread-safe) and kept to the end.
template <class Base> class CVirtualEx final : public Base {
public:
    static const CVirtualEx& getInstance() {
        static const CVirtualEx s_Instance;
        return s_Instance;
    }

private:
    // Private, so outside code goes through getInstance; Base needs a default constructor this
    // class can reach.
    CVirtualEx() = default;
};

} // namespace vantor::collada::animation_track
