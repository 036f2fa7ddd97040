/*
 * Blends, interpolates and copies single float values for animation tracks through one shared
 * instance that holds no state of its own. Stored keys are decoded from little-endian, while
 * values passed between calls are native floats in untyped four-byte buffers. The three blend
 * methods share one weighted sum, so a target receives the same number as a plain output buffer.
 */
#include "vantor/collada/animation_track/CFloatEx.h"

#include "vantor/collada/decodeTrackKeys.h"

#include <cstring>

namespace vantor::collada::animation_track {

namespace {

float loadFloatValue(const void* values, int index) {
    float value;
    std::memcpy(&value, static_cast<const uint8_t*>(values) + 4 * index, 4);
    return value;
}

// Weights are used as given, not normalised: values 2 and 4 with weights 0.5 and 0.25 give 2. A
// count of zero gives 0, the neutral value.
float weightedFloatSum(const void* values, const float* weights, int count) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        sum += weights[i] * loadFloatValue(values, i);
    }
    return sum;
}

} // namespace

const CFloatEx& CFloatEx::getInstance() {
    static const CFloatEx s_Instance;
    return s_Instance;
}

void CFloatEx::getNeutralValue(void* out) const {
    std::memset(out, 0, 4);
}

void CFloatEx::blend(const void* values, const float* weights, int count, void* out) const {
    const float sum = weightedFloatSum(values, weights, count);
    // Written only after the sum is complete, so the output may overlap the inputs.
    std::memcpy(out, &sum, 4);
}

void CFloatEx::blendAdditive(const void* values, const float* weights, int count, void* out) const {
    blend(values, weights, count, out);
}

// Overwrites the target; its previous value does not enter the blend.
void CFloatEx::blendAndApply(const void* values, const float* weights, int count, void* target,
                             const CApplicatorInfo* /*info*/) const {
    blend(values, weights, count, target);
}

void CFloatEx::interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                               void* out) const {
    const float a = decodeLittleEndian<float>(getKeyValueAddress(context, 0, key0));
    const float b = decodeLittleEndian<float>(getKeyValueAddress(context, 0, key1));
    // The fraction is not clamped: keys 10 and 20 give 12.5 at 0.25, but 25 at 1.5.
    const float value = a + fraction * (b - a);
    std::memcpy(out, &value, 4);
}

void CFloatEx::getKeyValue(const STrackContext& context, int32_t key, void* out) const {
    const float value = decodeLittleEndian<float>(getKeyValueAddress(context, 0, key));
    std::memcpy(out, &value, 4);
}

void CFloatEx::setTargetValue(const void* value, void* target, const CApplicatorInfo* /*info*/) const {
    std::memcpy(target, value, 4);
}

void CFloatEx::getTargetValue(void* target, const CApplicatorInfo* /*info*/, void* out) const {
    std::memcpy(out, target, 4);
}

} // namespace vantor::collada::animation_track
