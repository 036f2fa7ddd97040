#pragma once

#include "vantor/collada/CAnimationTrackEx.h"

namespace vantor::collada::animation_track {

// A scene node's visibility. Values are 32-bit flags (1 visible, 0 hidden); keys are floats, visible from
// 1.0 on, and are never interpolated. A blend is visible unless a value of non-zero weight is hidden; an
// additive blend is hidden unless a value of non-zero weight is visible.
class CVisibilityEx final : public CAnimationTrackEx {
public:
    static const CVisibilityEx& getInstance();

    int getValueSize() const override { return 4; }
    void getNeutralValue(void* out) const override;
    void blend(const void* values, const float* weights, int count, void* out) const override;
    void blendAdditive(const void* values, const float* weights, int count, void* out) const override;
    void blendAndApply(const void* values, const float* weights, int count, void* target,
                       const CApplicatorInfo* info) const override;
    void blendAdditiveAndApply(const void* values, const float* weights, int count, void* target,
                               const CApplicatorInfo* info) const override;
    void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                         void* out) const override;
    void getKeyValue(const STrackContext& context, int32_t key, void* out) const override;
    void applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* target,
                               const CApplicatorInfo* info) const override;
    void applyKeyValue(const STrackContext& context, int32_t key, void* target,
                       const CApplicatorInfo* info) const override;
    void setTargetValue(const void* value, void* target, const CApplicatorInfo* info) const override;
    // The whole flag: 1 when the node passes its visible test, else 0.
    void getTargetValue(void* target, const CApplicatorInfo* info, void* out) const override;
    SKeyLayout getKeyLayout() const override { return {4, 0, 0, false}; }

private:
    CVisibilityEx() = default;
};

} // namespace vantor::collada::animation_track
