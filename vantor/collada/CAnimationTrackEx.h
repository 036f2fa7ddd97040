#pragma once

#include <cstdint>

namespace vantor::collada {

struct STrackContext;

namespace animation_track {
class CApplicatorInfo;
}

// The interface of every animation track class. A class knows one value type, one key encoding and one
// kind of target, and holds no state: the program has one instance of each, and every track record of a
// loaded database names the instance that serves it (CResFile::getTrackClass). Values are passed as
// untyped pointers to memory of getValueSize bytes, arrays of values contiguous; a target is the target
// object and the applicator record of its channel (only material and texture-transform classes read
// the record). The per-evaluation state, the key cache, belongs to the caller (STrackContext).
class CAnimationTrackEx {
public:
    // What one key of a track of this class spans and what else the class reads of the track, so that a
    // track is checked once, before any evaluation, and read without checks afterwards.
    struct SKeyLayout {
        // Bytes of one key value read at valueOffset + key x valueStride.
        uint32_t keyBytes = 0;
        // Quantization scales and offsets read (0: the keys are not quantized).
        uint32_t quantizedComponents = 0;
        // Bytes of the default value read (0: none).
        uint32_t defaultBytes = 0;
        // Every sampler is read (the texture transform), not only the first.
        bool everySampler = false;
    };

    // What getTargetKind answers.
    static constexpr int kNodePositionTarget = 7;
    static constexpr int kNodeScaleTarget = 56;
    static constexpr int kOtherTarget = 57;
    static constexpr int kNodeRotationTarget = 64;

    virtual ~CAnimationTrackEx() = default;

    virtual int getValueSize() const = 0;
    virtual void getNeutralValue(void* out) const = 0;
    virtual void blend(const void* values, const float* weights, int count, void* out) const = 0;
    // The change between consecutive pairs of values (count 2 or 4); nothing in the interface.
    virtual void getDelta(const void* values, int count, void* out) const;
    // The same per component by two bits of modes each: 0 copies, 1 takes the change, 2 and 3 keep out.
    virtual void getDeltaMasked(const void* values, int count, uint32_t modes, void* out) const;
    virtual void blendAdditive(const void* values, const float* weights, int count, void* out) const = 0;
    virtual void blendAndApply(const void* values, const float* weights, int count, void* target,
                               const animation_track::CApplicatorInfo* info) const;
    virtual void blendAdditiveAndApply(const void* values, const float* weights, int count, void* target,
                                       const animation_track::CApplicatorInfo* info) const;
    virtual void reservedHook(void* argument) const;
    virtual void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                                 void* out) const = 0;
    virtual void getKeyValue(const STrackContext& context, int32_t key, void* out) const = 0;
    // The interface writes the value into the target object itself.
    virtual void applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                                       void* target, const animation_track::CApplicatorInfo* info) const;
    virtual void applyKeyValue(const STrackContext& context, int32_t key, void* target,
                               const animation_track::CApplicatorInfo* info) const;
    // The value at a time in milliseconds: the key search on the first sampler, then the interpolated
    // keys, or the key at or before the time when the search or the caller rules interpolation out.
    virtual void getValue(const STrackContext& context, float timeMs, void* out, bool allowInterpolation) const;
    virtual void applyValue(const STrackContext& context, float timeMs, void* target,
                            const animation_track::CApplicatorInfo* info, bool allowInterpolation) const;
    // The same, searching from the key hint and writing the key used back into it.
    virtual void getValueHinted(const STrackContext& context, float timeMs, void* out, int32_t& keyHint,
                                bool allowInterpolation) const;
    virtual void applyValueHinted(const STrackContext& context, float timeMs, void* target,
                                  const animation_track::CApplicatorInfo* info, int32_t& keyHint,
                                  bool allowInterpolation) const;
    virtual void setTargetValue(const void* value, void* target,
                                const animation_track::CApplicatorInfo* info) const = 0;
    // The kind of target the class writes: 7 node position, 56 node scale, 64 node rotation, 57 any other.
    virtual int getTargetKind() const;
    // The interface copies getValueSize bytes from the target object.
    virtual void getTargetValue(void* target, const animation_track::CApplicatorInfo* info, void* out) const;
    virtual SKeyLayout getKeyLayout() const = 0;

protected:
    CAnimationTrackEx() = default;
    CAnimationTrackEx(const CAnimationTrackEx&) = delete;
    CAnimationTrackEx& operator=(const CAnimationTrackEx&) = delete;
};

} // namespace vantor::collada
