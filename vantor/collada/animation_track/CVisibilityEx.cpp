/*
 * Animates whether a scene node is shown, reducing float keys and weighted values to a yes or no.
 * Keys pass through isKeyVisible and blends through anyWeightedFlag; the result is either stored
 * as a 32-bit flag or given to the node's setVisible. No fraction is ever mixed in, so a state
 * holds until the next key takes over.
 */
#include "vantor/collada/animation_track/CVisibilityEx.h"

#include "vantor/collada/decodeTrackKeys.h"
#include "vantor/scene/ISceneNode.h"

#include <cstring>

namespace vantor::collada::animation_track {

namespace {

int32_t loadVisibilityFlag(const void* values, int index) {
    int32_t flag;
    std::memcpy(&flag, static_cast<const uint8_t*>(values) + 4 * index, 4);
    return flag;
}

// Whether a value of non-zero weight holds the flag.
bool anyWeightedFlag(const void* values, const float* weights, int count, int32_t flag) {
    for (int i = 0; i < count; ++i) {
        // The weight is compared exactly with zero, so even 0.001 counts in full. The flag must
        // match exactly too, which is why stored flags are limited to 0 and 1.
        if (weights[i] != 0.0f && loadVisibilityFlag(values, i) == flag) {
            return true;
        }
    }
    return false;
}

bool isKeyVisible(const STrackContext& context, int32_t key) {
    // A key of 0.999 is hidden and 1.0 is visible; a NaN fails the comparison and is hidden. Only
    // the first sampler is read.
    return decodeLittleEndian<float>(getKeyValueAddress(context, 0, key)) >= 1.0f;
}

void storeVisibilityFlag(bool visible, void* out) {
    const int32_t flag = visible ? 1 : 0;
    std::memcpy(out, &flag, 4);
}

scene::ISceneNode& visibilityNode(void* target) {
    // The cast is unchecked, so target must have been passed as an ISceneNode pointer; a pointer
    // to another base of the same object would not be adjusted.
    return *static_cast<scene::ISceneNode*>(target);
}

} // namespace

const CVisibilityEx& CVisibilityEx::getInstance() {
    static const CVisibilityEx s_Instance;
    return s_Instance;
}

void CVisibilityEx::getNeutralValue(void* out) const {
    storeVisibilityFlag(true, out);
}

void CVisibilityEx::blend(const void* values, const float* weights, int count, void* out) const {
    // One weighted hidden value is enough to hide the result. With no values, or only zero
    // weights, nothing is hidden and the result is visible.
    storeVisibilityFlag(!anyWeightedFlag(values, weights, count, 0), out);
}

void CVisibilityEx::blendAdditive(const void* values, const float* weights, int count, void* out) const {
    // The opposite default to blend: with no values, or only zero weights, the result is hidden.
    storeVisibilityFlag(anyWeightedFlag(values, weights, count, 1), out);
}

void CVisibilityEx::blendAndApply(const void* values, const float* weights, int count, void* target,
                                  const CApplicatorInfo* /*info*/) const {
    visibilityNode(target).setVisible(!anyWeightedFlag(values, weights, count, 0));
}

void CVisibilityEx::blendAdditiveAndApply(const void* values, const float* weights, int count, void* target,
                                          const CApplicatorInfo* /*info*/) const {
    visibilityNode(target).setVisible(anyWeightedFlag(values, weights, count, 1));
}

void CVisibilityEx::interpolateKeys(const STrackContext& context, int32_t key0, int32_t /*key1*/, float /*fraction*/,
                                    void* out) const {
    // Only the earlier key counts: going from 1.0 to 0.0 at fraction 0.9 is still visible.
    storeVisibilityFlag(isKeyVisible(context, key0), out);
}

void CVisibilityEx::getKeyValue(const STrackContext& context, int32_t key, void* out) const {
    storeVisibilityFlag(isKeyVisible(context, key), out);
}

void CVisibilityEx::applyInterpolatedKeys(const STrackContext& context, int32_t key0, int32_t /*key1*/,
                                          float /*fraction*/, void* target, const CApplicatorInfo* /*info*/) const {
    visibilityNode(target).setVisible(isKeyVisible(context, key0));
}

void CVisibilityEx::applyKeyValue(const STrackContext& context, int32_t key, void* target,
                                  const CApplicatorInfo* /*info*/) const {
    visibilityNode(target).setVisible(isKeyVisible(context, key));
}

void CVisibilityEx::setTargetValue(const void* value, void* target, const CApplicatorInfo* /*info*/) const {
    // Only the first byte of the flag decides; on a little-endian machine that is the byte holding
    // the 1 written by storeVisibilityFlag.
    visibilityNode(target).setVisible(*static_cast<const uint8_t*>(value) != 0);
}

void CVisibilityEx::getTargetValue(void* target, const CApplicatorInfo* /*info*/, void* out) const {
    storeVisibilityFlag(visibilityNode(target).isVisible(), out);
}

} // namespace vantor::collada::animation_track
