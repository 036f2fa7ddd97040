/*
 * Combines the animation values of several weighted children into one result, stored in a buffer
 * record or written straight onto the channels' targets. A caller sets weights, tries a
 * single-weight shortcut and, when that answers 1, refreshes the normalised weights and blends the
 * children's records. The normalised list is packed, with zero weights left out, so records
 * blended with it must be packed in the same child order. Changing a weight does not refresh that
 * list.
 */
#include "vantor/collada/CAnimationBlender.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/forEachActiveChannel.h"
#include "vantor/os/Printer.h"

namespace vantor::collada {

// The answered index is that of the weight. It also names the child only while addChild and
// addWeight are not mixed: after one addWeight, the first child sits at index 0 but its weight at
// 1.
uint32_t CAnimationBlender::addChild(const Ptr<ISceneNodeAnimator>& child) {
    m_children.push_back(child);
    return addWeight();
}

// Both lists grow together, so the packed list has room even when no weight is 0. The new weight
// is 0, which leaves the non-zero count right as it is.
uint32_t CAnimationBlender::addWeight() {
    m_weights.push_back(0.0f);
    m_normalizedWeights.push_back(0.0f);
    return static_cast<uint32_t>(m_weights.size() - 1);
}

void CAnimationBlender::setWeight(uint32_t index, float weight) {
    // The old weight's share leaves the count before the weight is overwritten. Going from 0.5 to
    // 0.25 takes 1 off and adds 1 back; going from 0.5 to 0 only takes 1 off.
    m_nonZeroCount -= m_weights[index] != 0.0f ? 1 : 0;
    m_weights[index] = weight;
    m_nonZeroCount += weight != 0.0f ? 1 : 0;
}

void CAnimationBlender::updateNormalizedWeights() {
    std::size_t written = 0;
    for (const float weight : m_weights) {
        if (weight != 0.0f) {
            // Packs the non-zero weights to the front: {0, 2, 6} gives {2, 6}, and the division
            // below makes that {0.25, 0.75}. Slots past the non-zero count keep old values and
            // must not be read.
            m_normalizedWeights[written++] = weight;
        }
    }
    if (m_additive != 0) {
        return;
    }
    float sum = 0.0f;
    for (int32_t i = 0; i < m_nonZeroCount; ++i) {
        sum += m_normalizedWeights[static_cast<std::size_t>(i)];
    }
    if (m_nonZeroCount > 0 && sum != 0.0f) {
        for (int32_t i = 0; i < m_nonZeroCount; ++i) {
            m_normalizedWeights[static_cast<std::size_t>(i)] /= sum;
        }
    } else if (!m_normalizedWeights.empty()) {
        // With no non-zero weight there is nothing to divide by, and slot 0 gets full weight.
        m_normalizedWeights[0] = 1.0f;
    }
}

ISceneNodeAnimator* CAnimationBlender::findSingleWeightedChild() const {
    // Bounded by both lists, since addWeight leaves the child list shorter than the weight list. A
    // weight without a child then gives null, and the shortcuts answer 1 so that the caller
    // blends.
    for (std::size_t i = 0; i < m_weights.size() && i < m_children.size(); ++i) {
        if (m_weights[i] != 0.0f) {
            return m_children[i].get();
        }
    }
    return nullptr;
}

int32_t CAnimationBlender::applySingleWeight(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    if (m_nonZeroCount == 0) {
        os::Printer::log(kAllWeightsNullMessage, ELL_ERROR);
        return 0;
    }
    if (m_nonZeroCount != 1) {
        return 1;
    }
    ISceneNodeAnimator* child = findSingleWeightedChild();
    if (child == nullptr) {
        return 1;
    }
    child->applyAnimationValues(elapsedMs, cookie);
    return 0;
}

int32_t CAnimationBlender::computeSingleWeight(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                               const SBlendingBufferSlot& record, bool& result) {
    // All weights 0 still counts as handled. On the paths that answer 1, result is left as the
    // caller set it, so it may be read only after an answer of 0.
    if (m_nonZeroCount == 0) {
        os::Printer::log(kAllWeightsNullMessage, ELL_ERROR);
        result = true;
        return 0;
    }
    if (m_nonZeroCount != 1) {
        return 1;
    }
    ISceneNodeAnimator* child = findSingleWeightedChild();
    if (child == nullptr) {
        return 1;
    }
    result = child->applyAnimationValues(elapsedMs, cookie, record);
    return 0;
}

void CAnimationBlender::blendChannel(uint32_t channel, const uint8_t* source, const float* weights, int32_t count,
                                     uint8_t* destination, const CAnimationTreeCookie& cookie) const {
    // The track class knows the value's type and size; this code passes raw bytes, so source and
    // destination must be laid out for this same channel.
    const CAnimationTrackEx* track = cookie.getAnimationSet()->getTrack(channel);
    if (m_additive != 0) {
        track->blendAdditive(source, weights, count, destination);
    } else {
        track->blend(source, weights, count, destination);
    }
}

void CAnimationBlender::blendChannels(const IBlendingBuffer& source, const float* weights,
                                      const SBlendingBufferSlot& destination,
                                      const CAnimationTreeCookie& cookie) const {
    // The record count decides how many weights are read, so weights must hold at least that many
    // entries. Record 0's address is enough, because a channel's values lie one after another
    // across the records.
    const auto count = static_cast<int32_t>(source.getRecordCount());
    forEachActiveChannel(cookie, [&](uint32_t channel) {
        blendChannel(channel, source.getValueAddress(channel, 0), weights, count,
                     destination.buffer->getValueAddress(channel, destination.record), cookie);
    });
}

void CAnimationBlender::blendAndApplyChannel(uint32_t channel, const uint8_t* source, const float* weights,
                                             int32_t count, const CAnimationTreeCookie& cookie) const {
    const CAnimationTrackEx* track = cookie.getAnimationSet()->getTrack(channel);
    void* target = cookie.getTarget(channel);
    const animation_track::CApplicatorInfo* info = cookie.getApplicatorInfo(channel);
    const CAnimationChannelOverride* channelOverride = cookie.getOverride().get();
    // The override is asked before the additive flag. Its routine needs a finished value, so the
    // blend goes to scratch first, and blendChannel applies the additive choice there. Without a
    // routine, the track blends and writes to the target in one call.
    if (channelOverride != nullptr && channelOverride->getRoutine(channel).routine != nullptr) {
        // One blended value must fit in these 64 bytes, which is room for sixteen floats; a track
        // class with a larger value needs a larger buffer.
        alignas(16) uint8_t scratch[64];
        blendChannel(channel, source, weights, count, scratch, cookie);
        const CAnimationChannelOverride::SChannelRoutine& routine = channelOverride->getRoutine(channel);
        routine.routine(track, target, info, routine.parameter, scratch, channelOverride->getSharedData());
    } else if (m_additive != 0) {
        track->blendAdditiveAndApply(source, weights, count, target, info);
    } else {
        track->blendAndApply(source, weights, count, target, info);
    }
}

void CAnimationBlender::blendAndApplyChannels(const IBlendingBuffer& source, const float* weights,
                                              const CAnimationTreeCookie& cookie) const {
    const auto count = static_cast<int32_t>(source.getRecordCount());
    forEachActiveChannel(cookie, [&](uint32_t channel) {
        blendAndApplyChannel(channel, source.getValueAddress(channel, 0), weights, count, cookie);
    });
}

void CAnimationBlender::applyChannel(uint32_t channel, const void* value, const CAnimationTreeCookie& cookie) {
    const CAnimationTrackEx* track = cookie.getAnimationSet()->getTrack(channel);
    void* target = cookie.getTarget(channel);
    const animation_track::CApplicatorInfo* info = cookie.getApplicatorInfo(channel);
    const CAnimationChannelOverride* channelOverride = cookie.getOverride().get();
    if (channelOverride != nullptr && channelOverride->getRoutine(channel).routine != nullptr) {
        const CAnimationChannelOverride::SChannelRoutine& routine = channelOverride->getRoutine(channel);
        routine.routine(track, target, info, routine.parameter, value, nullptr);
    } else {
        track->setTargetValue(value, target, info);
    }
}

} // namespace vantor::collada
