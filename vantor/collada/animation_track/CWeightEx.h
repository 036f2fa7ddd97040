#pragma once

#include "vantor/collada/animation_track/CFloatEx.h"

namespace vantor::collada::animation_track {

// A morph target's weight: a float inside a morphing mesh (CMorphingMesh::getTargetWeightSlot), written
// straight from the keys. Otherwise it behaves as CFloatEx.
class CWeightEx final : public CFloatEx {
public:
    static const CWeightEx& getInstance();

    void applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* target,
                               const CApplicatorInfo* info) const override;
    void applyKeyValue(const STrackContext& context, int32_t key, void* target,
                       const CApplicatorInfo* info) const override;
    // The weighted sum of the weights, as blend.
    virtual void blendWeights(const void* values, const float* weights, int count, void* out) const;

private:
    CWeightEx() = default;
};

} // namespace vantor::collada::animation_track
