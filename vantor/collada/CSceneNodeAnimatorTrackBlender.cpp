/*
 * Evaluates two child animators into a scratch buffer and mixes them channel by channel, with the
 * second child's share scaled by a track weight. Both applyAnimationValues forms end in evaluate,
 * which narrows the cookie's filter for each child in turn, copies the channels that one child
 * settles alone and then blends the rest. The masks are rewritten by each full evaluation and
 * belong to one cookie, so another cookie means new masks. The filter the caller had set is put
 * back at the end.
 */
#include "vantor/collada/CSceneNodeAnimatorTrackBlender.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/detail/CBlendingBuffer.h"
#include "vantor/collada/forEachActiveChannel.h"
#include "vantor/os/Printer.h"

#include <cstring>

namespace vantor::collada {

namespace {

// Puts the filter on the cookie when it differs from the one there (setting one marks the lists dirty).
void setTrackBlenderCookieFilter(CAnimationTreeCookie& cookie, const Ptr<detail::CAnimationFilter>& filter) {
    if (cookie.getFilter() != filter) {
        cookie.setFilter(filter);
    }
}

bool hasMask(const Ptr<detail::CAnimationFilter>& filter) {
    return filter != nullptr && filter->getMask() != nullptr;
}

} // namespace

CSceneNodeAnimatorTrackBlender::~CSceneNodeAnimatorTrackBlender() {
    m_secondChildMask = nullptr;
    m_firstChildMask = nullptr;
    m_workMask = nullptr;
    m_trackWeights = nullptr;
}

void CSceneNodeAnimatorTrackBlender::bindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) {
    CSceneNodeAnimatorBlender::bindTargets(root, cookie);
    m_workMask = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
    m_firstChildMask = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
    m_secondChildMask = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
}

void CSceneNodeAnimatorTrackBlender::unbindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) {
    CSceneNodeAnimatorBlender::unbindTargets(root, cookie);
    m_workMask = nullptr;
    m_firstChildMask = nullptr;
    m_secondChildMask = nullptr;
}

// A channel past the end of the weights counts as 1, the same as having no weights at all: with
// weights for 10 channels, channel 12 is not scaled.
float CSceneNodeAnimatorTrackBlender::getTrackWeight(uint32_t channel) const {
    if (m_trackWeights == nullptr || channel >= m_trackWeights->getWeights().size()) {
        return 1.0f;
    }
    return m_trackWeights->getWeight(channel);
}

bool CSceneNodeAnimatorTrackBlender::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                          const SBlendingBufferSlot& record) {
    return evaluate(elapsedMs, cookie, &record);
}

void CSceneNodeAnimatorTrackBlender::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    evaluate(elapsedMs, cookie, nullptr);
}

bool CSceneNodeAnimatorTrackBlender::evaluate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                              const SBlendingBufferSlot* record) {
    CAnimationBlender& blender = getBlender();
    // This test comes before the cookie's filter is touched, so it may return at once with nothing
    // to restore.
    if (blender.getNonZeroCount() == 0 || getAnimatorCount() != 2 || getAnimator(0) == nullptr ||
        getAnimator(1) == nullptr) {
        os::Printer::log(kCannotEvaluateMessage, ELL_ERROR);
        return true;
    }
    const float w0 = blender.getWeight(0);
    const float w1 = blender.getWeight(1);
    // With w1 at 0 the factor w1 x weight is 0 for each channel, so the track weights cannot
    // matter and the first child runs alone under the caller's own filter. The opposite case, w0
    // at 0, takes the full path because the track weights still scale w1.
    if (blender.getNonZeroCount() == 1 && w1 == 0.0f) {
        if (record != nullptr) {
            return getAnimator(0)->applyAnimationValues(elapsedMs, cookie, *record);
        }
        getAnimator(0)->applyAnimationValues(elapsedMs, cookie);
        return false;
    }
    if (m_workMask == nullptr || m_workMask->getCookie() != cookie.get()) {
        // Evaluated without a bind to this cookie: the masks are made for it now.
        m_workMask = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
        m_firstChildMask = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
        m_secondChildMask = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
    }
    const bool additive = blender.isAdditive();
    // Held as a Ptr so that the caller's filter stays alive while the cookie carries the masks.
    const Ptr<detail::CAnimationFilter> original = cookie->getFilter();

    m_workMask->enableAll();
    if (hasMask(original)) {
        m_workMask->intersect(*original);
    }
    setTrackBlenderCookieFilter(*cookie, m_workMask);
    m_firstChildMask->assign(*m_workMask);
    m_secondChildMask->assign(*m_workMask);
    // Decides per channel which child is needed. With w1 = 0.5 and no additive flag, a track
    // weight of 2 gives x = 1 and drops the first child, 0 drops the second, and 0.4 gives x = 0.2
    // and keeps both. The loop walks the work mask and changes the child masks, so the walk itself
    // is not disturbed.
    forEachActiveChannel(*cookie, [&](uint32_t channel) {
        const float x = w1 * getTrackWeight(channel);
        if (!additive ? x >= 1.0f : w0 == 0.0f) {
            m_firstChildMask->disableTarget(channel);
        }
        if (x == 0.0f) {
            m_secondChildMask->disableTarget(channel);
        }
    });

    bool failed = false;
    {
        detail::CBlendingBuffer records(cookie, 2);
        const Ptr<detail::CAnimationFilter> childMasks[2] = {m_firstChildMask, m_secondChildMask};
        // If the first child needs channels {0, 1} and the second {1, 2}, the first pass copies 0,
        // the second copies 2, and 1 is left for the blend below.
        for (uint32_t child = 0; child < 2 && !failed; ++child) {
            setTrackBlenderCookieFilter(*cookie, childMasks[child]);
            if (getAnimator(child)->applyAnimationValues(elapsedMs, cookie, SBlendingBufferSlot{&records, child})) {
                // Leaving through the flag, not a return, lets the code below put the caller's
                // filter back. When the second child fails, the channels copied from the first are
                // already written.
                failed = true;
                break;
            }
            // The channels only this child gives are copied (work mask reused as the only-this-child mask).
            m_workMask->assign(*childMasks[1 - child]);
            m_workMask->invert();
            m_workMask->intersect(*childMasks[child]);
            if (hasMask(original)) {
                m_workMask->intersect(*original);
            }
            setTrackBlenderCookieFilter(*cookie, m_workMask);
            forEachActiveChannel(*cookie, [&](uint32_t channel) {
                const uint8_t* value = records.getValueAddress(channel, child);
                if (record != nullptr) {
                    std::memcpy(record->buffer->getValueAddress(channel, record->record), value,
                                cookie->getValueSize(channel));
                } else {
                    CAnimationBlender::applyChannel(channel, value, *cookie);
                }
            });
        }
        if (!failed) {
            m_workMask->assign(*m_firstChildMask);
            m_workMask->intersect(*m_secondChildMask);
            setTrackBlenderCookieFilter(*cookie, m_workMask);
            forEachActiveChannel(*cookie, [&](uint32_t channel) {
                float x = w1 * getTrackWeight(channel);
                float y = w0;
                // Without the additive flag w0 plays no part here: w1 = 0.5 and a track weight of
                // 0.4 give x = 0.2 and y = 0.8 whatever w0 is. With the flag, w0 = 1 gives the
                // pair 1 and 0.2, which need not add up to 1.
                if (!additive) {
                    y = 1.0f - x;
                    if (y < 0.0f) {
                        y = 0.0f;
                        x = 1.0f;
                    }
                }
                const float weights[2] = {y, x};
                const uint8_t* values = records.getValueAddress(channel, 0);
                if (record != nullptr) {
                    blender.blendChannel(channel, values, weights, 2,
                                         record->buffer->getValueAddress(channel, record->record), *cookie);
                } else {
                    blender.blendAndApplyChannel(channel, values, weights, 2, *cookie);
                }
            });
        }
    }
    setTrackBlenderCookieFilter(*cookie, original);
    return failed;
}

} // namespace vantor::collada
