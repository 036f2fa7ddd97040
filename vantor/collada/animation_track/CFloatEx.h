#pragma once

#include "vantor/collada/CAnimationTrackEx.h"

namespace vantor::collada::animation_track {

// One float (the particle-emitter parameters of one value); the target object is the float itself.
// Blends weight every value, a single one too.
class CFloatEx : public CAnimationTrackEx {
public:
    static const CFloatEx& getInstance();

    int getValueSize() const override { return 4; }
    void getNeutralValue(void* out) const override;
    void blend(const void* values, const float* weights, int count, void* out) const override;
    void blendAdditive(const void* values, const float* weights, int count, void* out) const override;
    void blendAndApply(const void* values, const float* weights, int count, void* target,
                       const CApplicatorInfo* info) const override;
    void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                         void* out) const override;
    void getKeyValue(const STrackContext& context, int32_t key, void* out) const override;
    void setTargetValue(const void* value, void* target, const CApplicatorInfo* info) const override;
    void getTargetValue(void* target, const CApplicatorInfo* info, void* out) const override;
    SKeyLayout getKeyLayout() const override { return {4, 0, 0, false}; }

protected:
    CFloatEx() = default;
};

} // namespace vantor::collada::animation_track
