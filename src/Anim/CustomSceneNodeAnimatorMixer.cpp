/*
 * Sets up what a mixer plays: its filter, its animation set and the weight each scene node has in
 * the mix. Giving it a set or a cookie replaces the filter, so a filter set by hand must come
 * after both. The node mask is turned into track weights and is independent of that filter.
 */
#include "Anim/CustomSceneNodeAnimatorMixer.h"

#include "vantor/collada/CAnimationTrackWeights.h"

#include <algorithm>

using vantor::Ptr;
using vantor::collada::CAnimationSet;
using vantor::collada::CAnimationTrackWeights;
using vantor::collada::detail::CAnimationFilter;

void CustomSceneNodeAnimatorMixer::SetAnimationSet(const Ptr<CAnimationSet>& animationSet) {
    m_animationSet = animationSet;
    m_filter = new CAnimationFilter(*this, CAnimationFilter::EIS_ALL);
}

void CustomSceneNodeAnimatorMixer::BindToTreeCookie(const Ptr<vantor::collada::CAnimationTreeCookie>& cookie) {
    setTreeCookie(cookie);
    m_filter = new CAnimationFilter(cookie.get(), CAnimationFilter::EIS_ALL);
}

void CustomSceneNodeAnimatorMixer::SetNodeMask(vantor::scene::ISceneNode* root, const std::vector<std::string>& names,
                                               bool include, bool lock) {
    if (lock) {
        m_lockMode = kLockAdditive;
        // Only the weights of inputs already added exist; setWeight keeps the non-zero count right.
        const uint32_t inputs = std::min(getBlender().getWeightCount(), 2u);
        for (uint32_t input = 0; input < inputs; ++input) {
            setWeight(input, 1.0f);
        }
    } else {
        // Only the mode is reset; input weights that a lock raised to 1 stay as they are.
        m_lockMode = kLockNone;
    }
    getBlender().setAdditive(m_lockMode == kLockAdditive);

    const Ptr<CAnimationTrackWeights> weights(new CAnimationTrackWeights(*this));
    // Every target gets the opposite of what the named nodes get: with include, 0 everywhere and
    // then 1 for each name found. The weights object is new on each call, so masks do not add up.
    weights->SetAllWeights(include ? 0.0f : 1.0f);
    if (root != nullptr) {
        for (const std::string& name : names) {
            const Ptr<vantor::scene::ISceneNode> node = root->getSceneNodeFromName(name.c_str());
            if (node != nullptr) {
                weights->SetTargetWeight(node.get(), include ? 1.0f : 0.0f);
            }
        }
    }
    setTrackWeights(weights);
}

const Ptr<CAnimationSet>& CustomSceneNodeAnimatorMixer::getAnimationSet() const {
    return m_animationSet != nullptr ? m_animationSet : CSceneNodeAnimatorTrackBlender::getAnimationSet();
}

void SetTrackBlenderFilter(CustomSceneNodeAnimatorMixer& mixer, const Ptr<CAnimationFilter>& filter) {
    mixer.SetFilter(filter);
}
