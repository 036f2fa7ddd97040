/*
 * Evaluates the channels of a shared animation set at the time of a timeline controller and puts
 * the values either straight into their targets or into a blending buffer. Installing a controller
 * runs setAnimation, which gives it the clips or the time range of library 0. Each frame, animate
 * refreshes the cookie's lists, then time is advanced and computeTargetValue is run for the active
 * channels that have a target.
 */
#include "Anim/CustomSceneNodeAnimatorSet.h"

#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/CTimelineController.h"
#include "vantor/collada/IBlendingBuffer.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"

#include <cstring>

using vantor::Ptr;
using vantor::collada::CAnimationSet;
using vantor::collada::CAnimationTreeCookie;
using vantor::collada::CTimelineController;

CustomSceneNodeAnimatorSet::CustomSceneNodeAnimatorSet(const Ptr<CAnimationSet>& animationSet)
    : m_animationSet(animationSet) {
    // The base and m_animationSet are set up by now, so the override can run setAnimation on the
    // new controller at once.
    setTimelineController(Ptr<vantor::scene::ITimelineController>(new CTimelineController));
}

void CustomSceneNodeAnimatorSet::setTimelineController(const Ptr<vantor::scene::ITimelineController>& controller) {
    ISceneNodeAnimator::setTimelineController(controller);
    setAnimation();
}

void CustomSceneNodeAnimatorSet::setAnimation() {
    auto* controller = dynamic_cast<CTimelineController*>(getTimelineController().get());
    // A controller of another class makes the cast give null, and then neither its range nor the
    // animation length is touched here.
    if (m_animationSet == nullptr || m_animationSet->getLibraryCount() == 0 || controller == nullptr) {
        return;
    }
    const vantor::collada::CColladaDatabase& library = m_animationSet->getLibrary(0);
    controller->setClips(library.getAnimationClips());
    // Without clips the controller would have no range of its own, so it gets the whole span of
    // entry 0.
    if (controller->getClipCount() == 0) {
        controller->setRange(m_animationSet->getStartTime(0), m_animationSet->getEndTime(0), true);
    }
    // Read back from the controller, so this must follow setClips and setRange: a range from 500
    // to 2000 gives a length of 1500.
    setAnimationLength(controller->getEnd() - controller->getStart());
    resetEventsManager(library);
}

void CustomSceneNodeAnimatorSet::animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    // The loop in applyAnimationValues walks the active list, so the lists are rebuilt first.
    cookie->rebuildLists();
    applyAnimationValues(elapsedMs, cookie);
}

bool CustomSceneNodeAnimatorSet::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                      const vantor::collada::SBlendingBufferSlot& record) {
    advanceTime(elapsedMs);
    const float time = getTimelineController()->getTime();
    for (const uint16_t channel : cookie->getActiveList().getIndices()) {
        if (cookie->getTarget(channel) != nullptr) {
            // Only the buffer is written here; the target merely decides whether the channel
            // counts.
            computeTargetValue(channel, time, record.buffer->getValueAddress(channel, record.record));
        }
    }
    return false;
}

void CustomSceneNodeAnimatorSet::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    advanceTime(elapsedMs);
    const float time = getTimelineController()->getTime();
    alignas(16) uint8_t value[CAnimationSet::kMaxValueSize + 1];
    for (const uint16_t channel : cookie->getActiveList().getIndices()) {
        if (void* target = cookie->getTarget(channel)) {
            computeTargetValue(channel, time, value);
            m_animationSet->getTrack(channel)->setTargetValue(value, target, cookie->getApplicatorInfo(channel));
        }
    }
}

void CustomSceneNodeAnimatorSet::computeTargetValue(uint32_t channel, float timeMs, void* out) {
    const CAnimationSet::SBinding& binding = m_animationSet->getBinding(0, channel);
    // A rest value wins over the track and is copied as raw bytes of the track's value size.
    if (const void* rest = binding.getRestValue()) {
        std::memcpy(out, rest, static_cast<std::size_t>(m_animationSet->getTrack(channel)->getValueSize()));
    } else if (const vantor::collada::STrackRecord* track = binding.getTrack()) {
        const vantor::collada::CColladaDatabase& library = m_animationSet->getLibrary(0);
        // The segment is looked up by whole milliseconds, 1234.7 as 1234, while the track is
        // sampled at the full time.
        const vantor::collada::STrackContext context{
            track, library.getKeyBuffers(library.findAnimationSegment(static_cast<int32_t>(timeMs))), nullptr};
        track->trackClass->getValue(context, timeMs, out, true);
    }
}
