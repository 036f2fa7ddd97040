/*
 * Applies morph weights by treating the target as the output float itself, so key reading and
 * interpolation inherited from CFloatEx write directly into it.
 */
#include "vantor/collada/animation_track/CWeightEx.h"

namespace vantor::collada::animation_track {

const CWeightEx& CWeightEx::getInstance() {
    static const CWeightEx s_Instance;
    return s_Instance;
}

void CWeightEx::applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                                      void* target, const CApplicatorInfo* /*info*/) const {
    // The target pointer must address a writable float, since it is passed as out; no applicator
    // record is needed.
    interpolateKeys(context, key0, key1, fraction, target);
}

void CWeightEx::applyKeyValue(const STrackContext& context, int32_t key, void* target,
                              const CApplicatorInfo* /*info*/) const {
    getKeyValue(context, key, target);
}

void CWeightEx::blendWeights(const void* values, const float* weights, int count, void* out) const {
    blend(values, weights, count, out);
}

} // namespace vantor::collada::animation_track
