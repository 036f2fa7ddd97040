/*
 * Keeps one float per channel of a cookie and mirrors it in three channel filters. The other
 * setters go through SetTrackWeight, which stores the weight, sets the channel's bit in one filter
 * and clears it in the other two. The cookie is looked up through its weak reference before a
 * change, so once it is gone weights and filters stay as they were.
 */
#include "vantor/collada/CAnimationTrackWeights.h"

#include "vantor/collada/CAnimationTreeCookie.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/scene/ISceneNode.h"

#include <cassert>

namespace vantor::collada {

CAnimationTrackWeights::CAnimationTrackWeights(const ISceneNodeAnimator& animator) {
    const CAnimationTreeCookie* cookie = animator.getTreeCookie().get();
    // Without a cookie the reference stays null, isCookieAlive is false and the setters do
    // nothing.
    m_cookie = cookie != nullptr ? cookie->getWeakReference() : nullptr;
    m_partialFilter = new detail::CAnimationFilter(cookie, detail::CAnimationFilter::EIS_NONE);
    m_oneFilter = new detail::CAnimationFilter(cookie, detail::CAnimationFilter::EIS_ALL);
    m_zeroFilter = new detail::CAnimationFilter(cookie, detail::CAnimationFilter::EIS_NONE);
    m_weights.assign(m_oneFilter->getChannelCount(), 1.0f);
}

void CAnimationTrackWeights::SetTrackWeight(uint32_t channel, float weight) {
    assert(channel < m_weights.size() && "channel outside the weights");
    if (!isCookieAlive() || channel >= m_weights.size()) {
        return;
    }
    // The weight goes with its filter bit, so that the two never disagree.
    m_weights[channel] = weight;
    // The comparison is exact: 0.999 counts as partial, and so do 1.5, -0.5 and NaN.
    detail::CAnimationFilter& chosen = weight == 1.0f   ? *m_oneFilter
                                       : weight == 0.0f ? *m_zeroFilter
                                                        : *m_partialFilter;
    for (detail::CAnimationFilter* filter : {m_oneFilter.get(), m_zeroFilter.get(), m_partialFilter.get()}) {
        if (filter == &chosen) {
            filter->enableTarget(channel);
        } else {
            filter->disableTarget(channel);
        }
    }
}

void CAnimationTrackWeights::SetAllWeights(float weight) {
    for (uint32_t channel = 0; channel < m_weights.size(); ++channel) {
        SetTrackWeight(channel, weight);
    }
}

void CAnimationTrackWeights::SetTargetWeight(const void* target, float weight) {
    const CAnimationTreeCookie* cookie = CAnimationTreeCookie::fromWeakReference(m_cookie.get());
    if (cookie == nullptr || target == nullptr) {
        return;
    }
    // Goes on after a match, because several channels can write to one target.
    for (uint32_t channel = 0; channel < m_weights.size() && channel < cookie->getChannelCount(); ++channel) {
        if (cookie->getTarget(channel) == target) {
            SetTrackWeight(channel, weight);
        }
    }
}

void CAnimationTrackWeights::SetTargetWeight(const scene::ISceneNode* node, float weight) {
    // The cast selects the const void* overload; without it this function would call itself
    // without end.
    SetTargetWeight(static_cast<const void*>(node), weight);
}

} // namespace vantor::collada
