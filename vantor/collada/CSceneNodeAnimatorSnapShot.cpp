/*
 * Plays one stored pose through the animator interface. Binding keeps the cookie,
 * EnsureTrackBlendingBuffer allocates a one-record buffer for it, and takeSnapShot fills that
 * record from the targets. Both applyAnimationValues overloads check that the buffer fits the
 * cookie, let the source animator write into record 0, check again and then hand the values on.
 * Without a fitting buffer they write nothing, so the buffer has to be ensured first.
 */
#include "vantor/collada/CSceneNodeAnimatorSnapShot.h"

#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/SBlendingBufferSlot.h"

#include <cstring>

namespace vantor::collada {

CSceneNodeAnimatorSnapShot::CSceneNodeAnimatorSnapShot(const Ptr<CAnimationSet>& animationSet)
    : CSceneNodeAnimatorSet(animationSet) {}

CSceneNodeAnimatorSnapShot::~CSceneNodeAnimatorSnapShot() {
    m_snapShotBuffer.reset();
    m_sourceAnimator = nullptr;
    m_boundCookie = nullptr;
}

void CSceneNodeAnimatorSnapShot::bindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) {
    CSceneNodeAnimatorSet::bindTargets(root, cookie);
    m_boundCookie = cookie;
    // A source set after this call is not bound here, because setSourceAnimator only stores the
    // pointer.
    if (m_sourceAnimator != nullptr) {
        m_sourceAnimator->bindTargets(root, cookie);
    }
}

void CSceneNodeAnimatorSnapShot::unbindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) {
    CSceneNodeAnimatorSet::unbindTargets(root, cookie);
    m_boundCookie = nullptr;
}

void CSceneNodeAnimatorSnapShot::EnsureTrackBlendingBuffer() {
    if (m_boundCookie == nullptr) {
        return;
    }
    // A buffer of the same value size and animation set is kept together with its stored values,
    // so repeated calls do not wipe a captured pose.
    if (m_snapShotBuffer != nullptr && m_snapShotBuffer->getRecordSize() == m_boundCookie->getTotalValueSize() &&
        m_snapShotBuffer->getCookie()->getAnimationSet() == m_boundCookie->getAnimationSet()) {
        return;
    }
    m_snapShotBuffer = std::make_unique<detail::CHeapBlendingBuffer>(m_boundCookie, 1);
}

void CSceneNodeAnimatorSnapShot::takeSnapShot() {
    if (m_boundCookie == nullptr || poseFor(*m_boundCookie) == nullptr) {
        return;
    }
    const CAnimationTreeCookie& cookie = *m_boundCookie;
    for (uint32_t channel = 0; channel < getAnimationSet()->getChannelCount(); ++channel) {
        // A channel without a target is skipped and its entry keeps what it held before.
        if (void* target = cookie.getTarget(channel)) {
            getAnimationSet()->getTrack(channel)->getTargetValue(target, cookie.getApplicatorInfo(channel),
                                                                 m_snapShotBuffer->getValueAddress(channel, 0));
        }
    }
}

void CSceneNodeAnimatorSnapShot::releaseSnapShot() {
    m_snapShotBuffer.reset();
}

const detail::CHeapBlendingBuffer* CSceneNodeAnimatorSnapShot::poseFor(const CAnimationTreeCookie& cookie) const {
    const detail::CHeapBlendingBuffer* pose = m_snapShotBuffer.get();
    // Channel indices mean the same thing only within one animation set, so the pose, the cookie
    // and this animator must all share it. The record size must match too, since values are copied
    // by the cookie's sizes.
    if (pose == nullptr || pose->getCookie()->getAnimationSet() != cookie.getAnimationSet() ||
        cookie.getAnimationSet() != getAnimationSet() || pose->getRecordSize() != cookie.getTotalValueSize()) {
        return nullptr;
    }
    return pose;
}

bool CSceneNodeAnimatorSnapShot::refresh(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    // Without a source, false lets the caller play the pose as it was captured.
    if (m_sourceAnimator == nullptr || m_busy) {
        // Evaluated again from inside its own source: the pose stored before this evaluation is used.
        return false;
    }
    // Guards against endless recursion when the source's evaluation reaches this snapshot again.
    m_busy = true;
    // The source may drop its last other reference while it runs.
    const Ptr<ISceneNodeAnimator> source = m_sourceAnimator;
    const bool failed = source->applyAnimationValues(elapsedMs, cookie, SBlendingBufferSlot{m_snapShotBuffer.get(), 0});
    m_busy = false;
    return failed;
}

bool CSceneNodeAnimatorSnapShot::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                      const SBlendingBufferSlot& record) {
    // The layout check comes first because refresh hands the buffer to the source as its
    // destination.
    if (poseFor(*cookie) == nullptr || refresh(elapsedMs, cookie)) {
        return true;
    }
    // The source may have replaced the buffer.
    const detail::CHeapBlendingBuffer* pose = poseFor(*cookie);
    if (pose == nullptr) {
        return true;
    }
    for (const uint16_t channel : cookie->getActiveList().getIndices()) {
        if (cookie->getTarget(channel) != nullptr) {
            // An evaluation from inside the source may receive this snapshot's own slot as the
            // record. Source and destination are then the same bytes, which memmove allows and
            // memcpy does not.
            std::memmove(record.buffer->getValueAddress(channel, record.record), pose->getValueAddress(channel, 0),
                         cookie->getValueSize(channel));
        }
    }
    return false;
}

void CSceneNodeAnimatorSnapShot::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    // In either case the targets keep their current values.
    if (poseFor(*cookie) == nullptr || refresh(elapsedMs, cookie)) {
        return;
    }
    const detail::CHeapBlendingBuffer* pose = poseFor(*cookie);
    if (pose == nullptr) {
        return;
    }
    const CAnimationSet& animationSet = *getAnimationSet();
    for (const uint16_t channel : cookie->getActiveList().getIndices()) {
        if (void* target = cookie->getTarget(channel)) {
            animationSet.getTrack(channel)->setTargetValue(pose->getValueAddress(channel, 0), target,
                                                           cookie->getApplicatorInfo(channel));
        }
    }
}

} // namespace vantor::collada
