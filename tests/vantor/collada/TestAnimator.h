#pragma once

#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/CTimelineController.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tests {

// The least animator over a compiled animation set: it plays library 0 on a clip-based timeline (its clips and
// event track installed as an animator set does) and applies, for every active channel with a target, the
// library's rest value or its track's value at the timeline's time. Enough to watch what the animator base, the
// tree cookie and the timeline do without the animator set.
class CTestAnimator : public vantor::collada::ISceneNodeAnimator {
public:
    explicit CTestAnimator(const vantor::Ptr<vantor::collada::CAnimationSet>& animationSet,
                           EventsCallback callback = nullptr, void* userData = nullptr)
        : m_animationSet(animationSet) {
        setEventsCallback(callback, userData);
        const vantor::Ptr<vantor::collada::CTimelineController> controller(new vantor::collada::CTimelineController);
        setTimelineController(controller);
        if (m_animationSet != nullptr && m_animationSet->getLibraryCount() > 0) {
            const vantor::collada::CColladaDatabase& library = m_animationSet->getLibrary(0);
            controller->setClips(library.getAnimationClips());
            if (controller->getClipCount() == 0) {
                controller->setRange(m_animationSet->getStartTime(0), m_animationSet->getEndTime(0), true);
            }
            setAnimationLength(controller->getEnd() - controller->getStart());
            resetEventsManager(library);
        }
    }

    const vantor::Ptr<vantor::collada::CAnimationSet>& getAnimationSet() const override { return m_animationSet; }
    void animate(float elapsedMs, const vantor::Ptr<vantor::collada::CAnimationTreeCookie>& cookie) override {
        cookie->rebuildLists();
        applyAnimationValues(elapsedMs, cookie);
    }
    bool applyAnimationValues(float /*elapsedMs*/, const vantor::Ptr<vantor::collada::CAnimationTreeCookie>& /*cookie*/,
                              const vantor::collada::SBlendingBufferSlot& /*record*/) override {
        return true;
    }
    void applyAnimationValues(float elapsedMs,
                              const vantor::Ptr<vantor::collada::CAnimationTreeCookie>& cookie) override {
        advanceTime(elapsedMs);
        const float time = getTimelineController()->getTime();
        alignas(16) uint8_t value[256];
        for (const uint16_t channel : cookie->getActiveList().getIndices()) {
            void* target = cookie->getTarget(channel);
            if (target == nullptr) {
                continue;
            }
            computeTargetValue(channel, time, value);
            m_animationSet->getTrack(channel)->setTargetValue(value, target, cookie->getApplicatorInfo(channel));
            applied.push_back(channel);
        }
    }
    void computeTargetValue(uint32_t channel, float timeMs, void* out) override {
        const vantor::collada::CAnimationSet::SBinding& binding = m_animationSet->getBinding(0, channel);
        if (const void* rest = binding.getRestValue()) {
            std::memcpy(out, rest, static_cast<std::size_t>(m_animationSet->getTrack(channel)->getValueSize()));
        } else if (const vantor::collada::STrackRecord* track = binding.getTrack()) {
            const vantor::collada::CColladaDatabase& library = m_animationSet->getLibrary(0);
            const vantor::collada::STrackContext context{
                track, library.getKeyBuffers(library.findAnimationSegment(static_cast<int32_t>(timeMs))), nullptr};
            track->trackClass->getValue(context, timeMs, out, true);
        }
    }

    // The channels written, in order, over every call.
    std::vector<uint16_t> applied;

private:
    vantor::Ptr<vantor::collada::CAnimationSet> m_animationSet;
};

} // namespace tests
