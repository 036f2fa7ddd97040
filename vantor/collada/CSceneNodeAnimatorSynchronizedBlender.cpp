/*
 * Blends several animator sets in step with one master timeline. The master's position becomes a
 * phase of its range, and each set is sampled at that phase of its own range, so clips of
 * different lengths stay aligned. An evaluation normalizes the weights, advances the master once,
 * samples every weighted set into its own record and blends the records into the caller's record
 * or onto the targets. If the cookie carries an override, a separate pass computes masked changes
 * around that advance. Both passes alter the cookie's mode or filter temporarily and restore them
 * on exit.
 */
#include "vantor/collada/CSceneNodeAnimatorSynchronizedBlender.h"

#include "vantor/CObjectFactory.h"
#include "vantor/ILogSink.h"
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/CSceneNodeAnimatorSet.h"
#include "vantor/collada/CTimelineController.h"
#include "vantor/collada/detail/CBlendingBuffer.h"
#include "vantor/collada/forEachActiveChannel.h"
#include "vantor/os/Printer.h"

namespace vantor::collada {

namespace {

// Restores the cookie's mode and filter when the call ends.
class CSavedCookieState {
public:
    explicit CSavedCookieState(CAnimationTreeCookie& cookie)
        : m_cookie(cookie), m_mode(cookie.getMode()), m_filter(cookie.getFilter()) {}
    ~CSavedCookieState() {
        m_cookie.setMode(m_mode);
        if (m_cookie.getFilter() != m_filter) {
            m_cookie.setFilter(m_filter);
        }
    }
    // A copy would restore the cookie a second time, at the end of its own lifetime.
    CSavedCookieState(const CSavedCookieState&) = delete;
    CSavedCookieState& operator=(const CSavedCookieState&) = delete;

private:
    CAnimationTreeCookie& m_cookie;
    int32_t m_mode;
    // Held by Ptr so the caller's filter stays alive while the work filter takes its place in the
    // cookie.
    Ptr<detail::CAnimationFilter> m_filter;
};

} // namespace

CSceneNodeAnimatorSynchronizedBlender::CSceneNodeAnimatorSynchronizedBlender(const Ptr<CAnimationSet>& animationSet)
    : m_animationSet(animationSet) {
    Ptr<CTimelineController> master;
    if (CObjectFactory* factory = getObjectFactory()) {
        factory->createTimelineController(master);
    } else {
        master = new CTimelineController;
    }
    ISceneNodeAnimator::setTimelineController(master);
}

uint32_t CSceneNodeAnimatorSynchronizedBlender::addAnimatorSet(const Ptr<ISceneNodeAnimator>& animatorSet) {
    // Sets and weights are appended together so that one index addresses both; getWeightedSet and
    // the loops below depend on it.
    m_animatorSets.push_back(animatorSet);
    return m_blender.addWeight();
}

void CSceneNodeAnimatorSynchronizedBlender::bindTargets(scene::ISceneNode* root,
                                                        const Ptr<CAnimationTreeCookie>& cookie) {
    // Made for this cookie; advanceWithMaskedOverride makes a new one when it is evaluated with a
    // different cookie.
    m_workFilter = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
    setTreeCookie(cookie);
    for (const Ptr<ISceneNodeAnimator>& animatorSet : m_animatorSets) {
        if (animatorSet != nullptr) {
            animatorSet->bindTargets(root, cookie);
        }
    }
}

void CSceneNodeAnimatorSynchronizedBlender::unbindTargets(scene::ISceneNode* root,
                                                          const Ptr<CAnimationTreeCookie>& cookie) {
    for (const Ptr<ISceneNodeAnimator>& animatorSet : m_animatorSets) {
        if (animatorSet != nullptr) {
            animatorSet->unbindTargets(root, cookie);
        }
    }
}

void CSceneNodeAnimatorSynchronizedBlender::animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    // Only this entry point rebuilds the cookie's lists; the applyAnimationValues overloads use
    // them as they stand.
    cookie->rebuildLists();
    applyAnimationValues(elapsedMs, cookie);
}

float CSceneNodeAnimatorSynchronizedBlender::getPhase() const {
    const scene::ITimelineController* master = getTimelineController().get();
    if (master == nullptr) {
        return 0.0f;
    }
    // For a master range of 1000 to 3000 and a time of 1500, the phase is 500 / 2000 = 0.25.
    const float length = master->getEnd() - master->getStart();
    // An empty master range has no phase to speak of: its sets stay at their start.
    return length != 0.0f ? (master->getTime() - master->getStart()) / length : 0.0f;
}

// Null for a zero weight, for an empty slot and for an animator that is not a
// CSceneNodeAnimatorSet, so callers need a single test before sampling.
CSceneNodeAnimatorSet* CSceneNodeAnimatorSynchronizedBlender::getWeightedSet(uint32_t index) const {
    if (m_blender.getWeight(index) == 0.0f) {
        return nullptr;
    }
    return dynamic_cast<CSceneNodeAnimatorSet*>(m_animatorSets[index].get());
}

float CSceneNodeAnimatorSynchronizedBlender::getTimeAtPhase(const CSceneNodeAnimatorSet& set, float phase) {
    const scene::ITimelineController* controller = set.getTimelineController().get();
    if (controller == nullptr) {
        return 0.0f;
    }
    // Phase 0.25 in a set's range of 200 to 1000 gives 200 + 0.25 * 800 = 400. The set's own
    // controller is only read, not moved.
    return controller->getStart() + phase * (controller->getEnd() - controller->getStart());
}

bool CSceneNodeAnimatorSynchronizedBlender::applyAnimationValues(float elapsedMs,
                                                                 const Ptr<CAnimationTreeCookie>& cookie,
                                                                 const SBlendingBufferSlot& record) {
    return evaluate(elapsedMs, cookie, &record);
}

void CSceneNodeAnimatorSynchronizedBlender::applyAnimationValues(float elapsedMs,
                                                                 const Ptr<CAnimationTreeCookie>& cookie) {
    evaluate(elapsedMs, cookie, nullptr);
}

bool CSceneNodeAnimatorSynchronizedBlender::evaluate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                     const SBlendingBufferSlot* record) {
    // Leaves before the master is advanced, so time stands still while all weights are zero. True
    // tells the caller that no values were produced.
    if (m_blender.getNonZeroCount() == 0) {
        os::Printer::log(CAnimationBlender::kAllWeightsNullMessage, ELL_ERROR);
        return true;
    }
    m_blender.updateNormalizedWeights();
    detail::CBlendingBuffer records(cookie, static_cast<uint32_t>(m_blender.getNonZeroCount()));
    // Each branch advances the master exactly once; the override pass does so itself because it
    // has to sample on both sides of the step.
    if (cookie->getOverride() != nullptr) {
        advanceWithMaskedOverride(elapsedMs, cookie, records);
    } else {
        advanceTime(elapsedMs);
    }
    {
        // The scope covers the sampling and the blend, so both see the cookie in EM_REST mode.
        const CSavedCookieState saved(*cookie);
        cookie->setMode(CAnimationTreeCookie::EM_REST);
        const float phase = getPhase();
        // Records are numbered over the non-zero weights only: with weights 0.5, 0 and 0.5, sets 0
        // and 2 use records 0 and 1.
        uint32_t next = 0;
        for (uint32_t i = 0; i < m_animatorSets.size(); ++i) {
            if (m_blender.getWeight(i) == 0.0f) {
                continue;
            }
            // A weighted slot that holds no animator set keeps its record as it is.
            const uint32_t slot = next++;
            if (CSceneNodeAnimatorSet* set = getWeightedSet(i)) {
                set->sampleValuesAt(getTimeAtPhase(*set, phase), cookie, SBlendingBufferSlot{&records, slot});
            }
        }
        if (record != nullptr) {
            m_blender.blendChannels(records, m_blender.getNormalizedWeights(), *record, *cookie);
        } else {
            m_blender.blendAndApplyChannels(records, m_blender.getNormalizedWeights(), *cookie);
        }
    }
    return false;
}

// Samples each weighted set before and after the master's step and stores the masked change in
// that set's record, which evaluate blends afterwards.
void CSceneNodeAnimatorSynchronizedBlender::advanceWithMaskedOverride(float elapsedMs,
                                                                      const Ptr<CAnimationTreeCookie>& cookie,
                                                                      IBlendingBuffer& records) {
    const CAnimationChannelOverride& channelOverride = *cookie->getOverride();
    const CSavedCookieState saved(*cookie);
    if (m_workFilter == nullptr || m_workFilter->getCookie() != cookie.get()) {
        m_workFilter = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
    }
    if (channelOverride.getFilter() != nullptr) {
        m_workFilter->assign(*channelOverride.getFilter());
    } else {
        // An override without a filter selects no channel, so the pass then only advances the
        // time.
        m_workFilter->disableAll();
    }
    // Narrows the override's channels to those the caller's filter admits.
    if (cookie->getFilter() != nullptr && cookie->getFilter()->getMask() != nullptr) {
        m_workFilter->intersect(*cookie->getFilter());
    }
    scene::ITimelineController* master = getTimelineController().get();
    if (m_workFilter->isEmpty()) {
        // The master must still move, since evaluate leaves the advance to this method.
        advanceTime(elapsedMs);
        return;
    }
    // The samples and the channel loop below follow the cookie's filter and mode, so both are set
    // before any of them runs.
    cookie->setFilter(m_workFilter);
    cookie->setMode(CAnimationTreeCookie::EM_OVERRIDE);
    const uint32_t weighted = static_cast<uint32_t>(m_blender.getNonZeroCount());
    // Has to be asked before advanceTime, as it concerns the step still to come.
    const bool leaving = master->willLeaveRange(elapsedMs);
    // Records per set are the phase after the step, the phase it is measured from and, when
    // leaving, the edge reached and the phase before. Wrapping forward from 0.9 to 0.1 they hold
    // phases 0.1, 0, 1 and 0.9, which are the pieces 0 to 0.1 and 0.9 to 1.
    const uint32_t perSet = leaving ? 4 : 2;
    detail::CBlendingBuffer steps(cookie, perSet * weighted);
    const bool forward = master->getSpeed() >= 0.0f;
    // Read ahead of advanceTime, which moves the master and with it the phase.
    const float before = getPhase();
    if (leaving) {
        uint32_t j = 0;
        for (uint32_t i = 0; i < m_animatorSets.size(); ++i) {
            if (m_blender.getWeight(i) == 0.0f) {
                continue;
            }
            if (CSceneNodeAnimatorSet* set = getWeightedSet(i)) {
                set->sampleValuesAt(getTimeAtPhase(*set, forward ? 1.0f : 0.0f), cookie,
                                    SBlendingBufferSlot{&steps, 4 * j + 2});
                set->sampleValuesAt(getTimeAtPhase(*set, before), cookie, SBlendingBufferSlot{&steps, 4 * j + 3});
            }
            // Counts a weighted slot even if it holds no animator set, keeping j equal to the
            // record number evaluate uses.
            ++j;
        }
    }
    advanceTime(elapsedMs);
    const float after = getPhase();
    uint32_t j = 0;
    for (uint32_t i = 0; i < m_animatorSets.size(); ++i) {
        if (m_blender.getWeight(i) == 0.0f) {
            continue;
        }
        if (CSceneNodeAnimatorSet* set = getWeightedSet(i)) {
            set->sampleValuesAt(getTimeAtPhase(*set, after), cookie, SBlendingBufferSlot{&steps, perSet * j});
            // After leaving, the second piece starts at the opposite edge: 0 when playing forward,
            // 1 when playing backward. Otherwise the change runs directly from the earlier phase,
            // for example 0.25 to 0.5.
            const float earlier = leaving ? (forward ? 0.0f : 1.0f) : before;
            set->sampleValuesAt(getTimeAtPhase(*set, earlier), cookie, SBlendingBufferSlot{&steps, perSet * j + 1});
            forEachActiveChannel(*cookie, [&](uint32_t channel) {
                const CAnimationChannelOverride::SChannelRoutine& routine = channelOverride.getRoutine(channel);
                // Without a routine or with a zero parameter, no change is computed and the
                // channel's entry in records is left alone here.
                if (routine.routine == nullptr || routine.parameter == 0) {
                    return;
                }
                // Receives the address in the set's first step record and the number of records, 2
                // or 4, and writes the change into the set's record j.
                cookie->getAnimationSet()->getTrack(channel)->getDeltaMasked(
                    steps.getValueAddress(channel, perSet * j), static_cast<int>(perSet), routine.parameter,
                    records.getValueAddress(channel, j));
            });
        }
        ++j;
    }
}

} // namespace vantor::collada
