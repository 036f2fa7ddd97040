#pragma once

#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/core/CMatrix4.h"

namespace vantor::collada::animation_track {

// A material's texture transform: five floats, offset U, offset V, rotation in degrees, scale U, scale V,
// written as one texture matrix with the parameter index of the channel's applicator record. The track
// has one sampler and one channel per animated component, the channel's type naming it (115 offset U to
// 119 scale V); components no channel animates come from the track's default value. The matrix cannot be
// read back.
class CTextureTransformEx final : public CAnimationTrackEx {
public:
    static constexpr int kComponents = 5;
    static constexpr int32_t kFirstChannelType = 115;

    static const CTextureTransformEx& getInstance();

    // The matrix of the components: scale, then rotation by r degrees about the texture's centre, then
    // the offset.
    static core::matrix4 buildMatrix(const float (&components)[kComponents]);

    int getValueSize() const override { return 4 * kComponents; }
    void getNeutralValue(void* out) const override;
    // Offsets, rotation and scales are the weighted sums of the values.
    void blend(const void* values, const float* weights, int count, void* out) const override;
    // Offsets and rotation as in blend; each scale is 1 plus the weighted sum of the values' scales less 1.
    void blendAdditive(const void* values, const float* weights, int count, void* out) const override;
    void blendAndApply(const void* values, const float* weights, int count, void* target,
                       const CApplicatorInfo* info) const override;
    void blendAdditiveAndApply(const void* values, const float* weights, int count, void* target,
                               const CApplicatorInfo* info) const override;
    void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                         void* out) const override;
    // The default value with each channel's key at that index.
    void getKeyValue(const STrackContext& context, int32_t key, void* out) const override;
    void applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* target,
                               const CApplicatorInfo* info) const override;
    void applyKeyValue(const STrackContext& context, int32_t key, void* target,
                       const CApplicatorInfo* info) const override;
    // Each channel searches its own sampler's keys and interpolates on its own; the hint is not used.
    void getValueHinted(const STrackContext& context, float timeMs, void* out, int32_t& keyHint,
                        bool allowInterpolation) const override;
    void applyValueHinted(const STrackContext& context, float timeMs, void* target, const CApplicatorInfo* info,
                          int32_t& keyHint, bool allowInterpolation) const override;
    void setTargetValue(const void* value, void* target, const CApplicatorInfo* info) const override;
    void getTargetValue(void* target, const CApplicatorInfo* info, void* out) const override;
    SKeyLayout getKeyLayout() const override { return {4, 0, 4 * kComponents, true}; }

private:
    CTextureTransformEx() = default;
};

} // namespace vantor::collada::animation_track
