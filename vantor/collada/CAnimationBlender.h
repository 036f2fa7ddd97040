#pragma once

#include "vantor/collada/IBlendingBuffer.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/collada/SBlendingBufferSlot.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// The weight bookkeeping of the blending animators and the routines that combine their children channel by
// channel: one weight per child in child order, the normalised non-zero weights, the children themselves
// (entries may be null), the number of weights that are not 0 and the additive flag (children combined with the
// track classes' additive blend, weights used as they are). Destroying it releases every child it holds.
//
// Every per-channel routine walks the cookie's active list and skips a channel without a target and a channel
// the cookie's current filter leaves out.
class CAnimationBlender {
public:
    // The message of a blender whose weights are all 0.
    static constexpr const char* kAllWeightsNullMessage =
        "[VANTOR] - Animation Blender - All blending weigths all null";

    // Appends a child (null allowed) with weight 0; answers its index.
    uint32_t addChild(const Ptr<ISceneNodeAnimator>& child);
    // Appends a weight of 0 without a child (for blenders that keep their children elsewhere).
    uint32_t addWeight();
    // The non-zero count follows the change. The index must name a weight.
    void setWeight(uint32_t index, float weight);

    float getWeight(uint32_t index) const { return m_weights[index]; }
    uint32_t getWeightCount() const { return static_cast<uint32_t>(m_weights.size()); }
    int32_t getNonZeroCount() const { return m_nonZeroCount; }
    const std::vector<Ptr<ISceneNodeAnimator>>& getChildren() const { return m_children; }
    // The index is not checked.
    const Ptr<ISceneNodeAnimator>& getChild(uint32_t index) const { return m_children[index]; }
    void setAdditive(bool additive) { m_additive = additive ? 1 : 0; }
    bool isAdditive() const { return m_additive != 0; }
    // After updateNormalizedWeights: the non-zero weights in child order, normalised unless additive.
    const float* getNormalizedWeights() const { return m_normalizedWeights.data(); }

    // The non-zero weights in child order, divided by their sum unless additive; a sum of 0 gives the first
    // weight 1.
    void updateNormalizedWeights();
    // The shortcuts taken before blending: no non-zero weight logs the message and writes nothing; exactly one
    // lets that child alone handle the call with the same arguments. Answer 0 when they handled the call, 1 when
    // the caller must blend. The record form sets result to the child's answer, or true (no values) for none.
    int32_t applySingleWeight(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie);
    int32_t computeSingleWeight(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                const SBlendingBufferSlot& record, bool& result);

    // Blends count consecutive values of one channel with the weights into destination.
    void blendChannel(uint32_t channel, const uint8_t* source, const float* weights, int32_t count,
                      uint8_t* destination, const CAnimationTreeCookie& cookie) const;
    // blendChannel for every active channel: all the records of the source into the destination record.
    void blendChannels(const IBlendingBuffer& source, const float* weights, const SBlendingBufferSlot& destination,
                       const CAnimationTreeCookie& cookie) const;
    // The same onto the channels' targets; a channel the cookie's override has a routine for is blended into a
    // scratch value and handed to the routine.
    void blendAndApplyChannel(uint32_t channel, const uint8_t* source, const float* weights, int32_t count,
                              const CAnimationTreeCookie& cookie) const;
    void blendAndApplyChannels(const IBlendingBuffer& source, const float* weights,
                               const CAnimationTreeCookie& cookie) const;
    // Writes one value onto the channel's target, through the override's routine when it has one for it.
    static void applyChannel(uint32_t channel, const void* value, const CAnimationTreeCookie& cookie);

private:
    // The child of the single non-zero weight; null when no weight is non-zero.
    ISceneNodeAnimator* findSingleWeightedChild() const;

    std::vector<float> m_weights;
    std::vector<float> m_normalizedWeights;
    std::vector<Ptr<ISceneNodeAnimator>> m_children;
    int32_t m_nonZeroCount = 0;
    int32_t m_additive = 0;
};

} // namespace vantor::collada
