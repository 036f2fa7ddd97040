/*
 * Plays one library of an animation set: it advances a timeline, finds the keys for the resulting
 * time and writes each active channel's value onto its target or into a blending record.
 * Everything passes through sampleChannels, which takes its key tables from fetchKeyBuffers and
 * starts its searches from the hints of the last call. When the cookie carries an override,
 * applyMaskedOverride runs first: it moves the timeline and gives the masked channels their change
 * over the step, and the remaining channels are then sampled at the new time. The mode and filter
 * put on the cookie for a pass are put back afterwards.
 */
#include "vantor/collada/CSceneNodeAnimatorSet.h"

#include "vantor/CObjectFactory.h"
#include "vantor/collada/CAnimationBlock.h"
#include "vantor/collada/CAnimationStreamingManager.h"
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/CNoTimelineController.h"
#include "vantor/collada/CTimelineController.h"
#include "vantor/collada/SKeyBufferTable.h"
#include "vantor/collada/STrackRecord.h"
#include "vantor/collada/detail/CBlendingBuffer.h"
#include "vantor/collada/findKey.h"
#include "vantor/collada/forEachActiveChannel.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vantor::collada {

namespace {

// Restores the cookie's mode when the call ends.
class CScopedCookieMode {
public:
    // The old mode is saved before the new one is set, so these guards nest: applyMaskedOverride
    // switches to EM_OVERRIDE inside a caller's EM_REST, and the caller is back in EM_REST for its
    // own sampling once it returns.
    CScopedCookieMode(CAnimationTreeCookie& cookie, int32_t mode) : m_cookie(cookie), m_saved(cookie.getMode()) {
        cookie.setMode(mode);
    }
    ~CScopedCookieMode() { m_cookie.setMode(m_saved); }
    CScopedCookieMode(const CScopedCookieMode&) = delete;
    CScopedCookieMode& operator=(const CScopedCookieMode&) = delete;

private:
    CAnimationTreeCookie& m_cookie;
    int32_t m_saved;
};

// Puts the filter on the cookie when it differs from the one there (setting one marks the lists dirty).
void installCookieFilter(CAnimationTreeCookie& cookie, const Ptr<detail::CAnimationFilter>& filter) {
    if (cookie.getFilter() != filter) {
        cookie.setFilter(filter);
    }
}

} // namespace

CSceneNodeAnimatorSet::CSceneNodeAnimatorSet(const Ptr<CAnimationSet>& animationSet) {
    initialize(animationSet);
}

// The set must be compiled before initialize, which sizes the key hints by its channel count and
// reads its libraries.
CSceneNodeAnimatorSet::CSceneNodeAnimatorSet(const CColladaDatabase& database) {
    const Ptr<CAnimationSet> animationSet(new CAnimationSet);
    animationSet->addAnimationDatabase(database);
    animationSet->compile();
    initialize(animationSet);
}

CSceneNodeAnimatorSet::~CSceneNodeAnimatorSet() {
    m_streamedBlock.reset(nullptr);
}

// There is one key hint per channel, all starting at key 0. The set is stored before the
// controller is installed because setTimelineController ends in setAnimation, which reads the set
// to give the controller its range.
void CSceneNodeAnimatorSet::initialize(const Ptr<CAnimationSet>& animationSet) {
    m_animationSet = animationSet;
    m_keyHints.assign(animationSet != nullptr ? animationSet->getChannelCount() : 0, 0);
    Ptr<CTimelineController> controller;
    if (CObjectFactory* factory = getObjectFactory()) {
        factory->createTimelineController(controller);
    } else {
        controller = new CTimelineController;
    }
    setTimelineController(controller);
}

// A null controller is replaced by a CNoTimelineController, so the playing methods can use the
// controller without a check. Selecting the current library again gives the new controller that
// library's clips or range, which it would otherwise lack.
void CSceneNodeAnimatorSet::setTimelineController(const Ptr<scene::ITimelineController>& controller) {
    if (controller == nullptr) {
        ISceneNodeAnimator::setTimelineController(Ptr<scene::ITimelineController>(new CNoTimelineController));
    } else {
        ISceneNodeAnimator::setTimelineController(controller);
    }
    setAnimation(m_currentLibrary);
}

void CSceneNodeAnimatorSet::setAnimation(int32_t library) {
    const uint32_t channelCount = m_animationSet != nullptr ? m_animationSet->getChannelCount() : 0;
    // Index of the library's first binding when the bindings are laid out library after library:
    // with 40 channels, library 2 starts at 80.
    m_baseBinding = library * static_cast<int32_t>(channelCount);
    // The index is kept even when the set has no such library, so the methods that read keys test
    // its range again before using it.
    m_currentLibrary = library;
    const Ptr<scene::ITimelineController>& controller = getTimelineController();
    const bool known =
        m_animationSet != nullptr && library >= 0 && static_cast<uint32_t>(library) < m_animationSet->getLibraryCount();
    if (!known) {
        // A library the set does not have plays nothing over an empty range.
        m_storedAsDifference = 0;
        if (controller != nullptr) {
            controller->setRange(0.0f, 0.0f, true);
        }
        setAnimationLength(0.0f);
        return;
    }
    const CColladaDatabase& database = m_animationSet->getLibrary(static_cast<uint32_t>(library));
    const auto index = static_cast<uint32_t>(library);
    // When the stored keys are differences already, sampleIntoRecord must not subtract the
    // reference value a second time.
    m_storedAsDifference =
        (database.getAnimationData().get(SAnimationData::flags) & SAnimationData::kStoredAsDifference) != 0 ? 1 : 0;
    const TResTableRef<SAnimationClip> clips = database.getAnimationClips();
    auto* timeline = dynamic_cast<CTimelineController*>(controller.get());
    if (clips.size() > 0 && timeline != nullptr) {
        timeline->setClips(clips);
    } else {
        // An empty table takes away the clips of the library played before; the range then comes
        // from the set's start and end times for this library.
        if (timeline != nullptr) {
            timeline->setClips(TResTableRef<SAnimationClip>());
        }
        controller->setRange(m_animationSet->getStartTime(index), m_animationSet->getEndTime(index), true);
    }
    // Read back from the controller, since with clips it is the controller that decides the range.
    setAnimationLength(controller->getEnd() - controller->getStart());
    resetEventsManager(database);
}

// An events manager is enough by itself: the timeline then still advances although there is no
// channel to sample.
bool CSceneNodeAnimatorSet::hasSomethingToPlay() const {
    return (m_animationSet != nullptr && m_animationSet->getChannelCount() > 0) || getEventsManager() != nullptr;
}

// Finds the key tables covering a time in the current library, or null when the library index is
// out of range or no block could be had. With a streaming manager the table belongs to the block
// held in m_streamedBlock, so it must not be used after another fetch, which may put a different
// block there.
const SKeyBufferTable* CSceneNodeAnimatorSet::fetchKeyBuffers(float timeMs) {
    if (m_animationSet == nullptr || m_currentLibrary < 0 ||
        static_cast<uint32_t>(m_currentLibrary) >= m_animationSet->getLibraryCount()) {
        return nullptr;
    }
    const CColladaDatabase& library = m_animationSet->getLibrary(static_cast<uint32_t>(m_currentLibrary));
    const scene::ITimelineController* controller = getTimelineController().get();
    const int32_t clipIndex = controller != nullptr ? controller->getCurrentClip() : 0;
    const TResTableRef<SAnimationClip> clips = library.getAnimationClips();
    // The controller's clip index is checked against this library's table; without a matching clip
    // the built-in one bounds the time.
    const TResRef<SAnimationClip> range = clips.size() > 0 && clipIndex >= 0 && clipIndex < clips.size()
                                              ? clips[clipIndex]
                                              : library.getAnimationData().get(SAnimationData::builtInClip);
    // The time comes from a timeline over a clip's stored bounds, which may lie anywhere: saturated into the
    // 32-bit range (not a number gives 0) before it is made whole.
    int32_t time = 0;
    // The bound is 2^31 because 2147483647 has no exact float; converting a float outside the
    // 32-bit range is undefined. A value that is not a number fails all three tests and leaves the
    // 0.
    if (timeMs >= 2147483648.0f) {
        time = std::numeric_limits<int32_t>::max();
    } else if (timeMs <= -2147483648.0f) {
        time = std::numeric_limits<int32_t>::min();
    } else if (timeMs == timeMs) {
        time = static_cast<int32_t>(timeMs);
    }
    if (range) {
        // std::clamp needs its lower bound not above its upper one. For a clip stored with start
        // 1000 and end 400 the upper bound becomes 1000, and every time maps to 1000.
        time = std::clamp(time, range.get(SAnimationClip::start),
                          std::max(range.get(SAnimationClip::start), range.get(SAnimationClip::end)));
    }
    CAnimationStreamingManager* manager = CAnimationStreamingManager::getInstance();
    if (manager == nullptr) {
        // Without a device only the data inside the database can be read.
        return library.getKeyBuffers(library.findAnimationSegment(time));
    }
    manager->acquireBlock({&library, range, time}, m_streamedBlock);
    return m_streamedBlock ? m_streamedBlock.get()->getKeyBuffers() : nullptr;
}

// With a record, values go into that record of the buffer; without one, they go onto the targets,
// through the override's routine where a channel has one. Channels that have neither a rest value
// nor usable keys are left untouched.
void CSceneNodeAnimatorSet::sampleChannels(float timeMs, const CAnimationTreeCookie& cookie,
                                           const SBlendingBufferSlot* record) {
    if (m_animationSet == nullptr || m_currentLibrary < 0 ||
        static_cast<uint32_t>(m_currentLibrary) >= m_animationSet->getLibraryCount()) {
        return;
    }
    const SKeyBufferTable* keyBuffers = fetchKeyBuffers(timeMs);
    // The override counts only when writing to the targets. With a record it is ignored, which is
    // what lets applyMaskedOverride sample the masked channels into its buffer; otherwise they
    // would be skipped below.
    const CAnimationChannelOverride* channelOverride = record == nullptr ? cookie.getOverride().get() : nullptr;
    const bool sharedKeys = m_animationSet->getLibrary(static_cast<uint32_t>(m_currentLibrary))
                                .getAnimationData()
                                .get(SAnimationData::sharedKeys) != 0;
    bool interpolate = getSamplingMode() != kStep;
    SKeyCache cache;
    cache.enabled = sharedKeys ? 1 : 0;

    // The shared-key form: one search on the first track's times serves every track.
    const bool sharedPath = keyBuffers != nullptr && keyBuffers->count == 2;
    int32_t sharedKey = 0;
    float sharedFraction = 0.0f;
    if (sharedPath) {
        const CColladaDatabase& library = m_animationSet->getLibrary(static_cast<uint32_t>(m_currentLibrary));
        const STrackRecord* first = library.getTrackRecord(0);
        const SKeyBuffer* times =
            first != nullptr && first->samplerCount > 0 ? keyBuffers->find(first->samplers[0].timeBuffer) : nullptr;
        bool between = false;
        sharedKey = m_keyHints.empty() ? 0 : m_keyHints[0];
        if (times != nullptr) {
            const STrackContext context{first, keyBuffers, nullptr};
            between = findKeyHinted(context, 0, *times, timeMs, sharedKey, sharedFraction);
        }
        // If the time does not lie between two keys, or the first track has no time buffer, the
        // value of the single key sharedKey is taken, so sharedKey + 1 is never read.
        interpolate = interpolate && between;
        // Snapping takes the nearer key in the outer quarters and still blends in the middle:
        // between keys 4 and 5, a fraction of 0.2 gives key 4, 0.8 gives key 5, and 0.5 blends the
        // two.
        if (interpolate && getSamplingMode() == kSnapToKeys) {
            if (sharedFraction < 0.25f) {
                sharedFraction = 0.0f;
                interpolate = false;
            } else if (sharedFraction > 0.75f) {
                ++sharedKey;
                sharedFraction = 0.0f;
                interpolate = false;
            }
        }
        if (!m_keyHints.empty()) {
            // Stored after snapping, so the next search starts from the key really used.
            m_keyHints[0] = sharedKey;
        }
    }

    // One scratch value serves all channels: each channel's routine consumes it before the next
    // channel overwrites it.
    alignas(16) uint8_t scratch[CAnimationSet::kMaxValueSize + 1];
    // A return inside this lambda only skips the current channel; the walk over the others goes
    // on.
    forEachActiveChannel(cookie, [&](uint32_t channel) {
        const CAnimationTrackEx* handler = m_animationSet->getTrack(channel);
        void* target = cookie.getTarget(channel);
        const animation_track::CApplicatorInfo* info = cookie.getApplicatorInfo(channel);
        CAnimationChannelOverride::Routine routine = nullptr;
        uint8_t parameter = 0;
        if (channelOverride != nullptr) {
            routine = channelOverride->getRoutine(channel).routine;
            parameter = channelOverride->getRoutine(channel).parameter;
            // Channels with a masked routine receive their change from the override pass instead.
            if (routine != nullptr && parameter != 0) {
                return;
            }
        }
        // Into the record, into a scratch value for the override's routine, or onto the target.
        uint8_t* out = record != nullptr ? record->buffer->getValueAddress(channel, record->record)
                                         : (routine != nullptr ? scratch : nullptr);
        const CAnimationSet::SBinding& binding =
            m_animationSet->getBinding(static_cast<uint32_t>(m_currentLibrary), channel);
        // A rest value stands for the whole animation of the channel, so no key is searched and it
        // works even when no key tables could be fetched.
        if (const void* rest = binding.getRestValue()) {
            if (out != nullptr) {
                std::memcpy(out, rest, static_cast<std::size_t>(handler->getValueSize()));
            } else {
                handler->setTargetValue(rest, target, info);
            }
        } else if (const STrackRecord* track = binding.getTrack()) {
            if (keyBuffers == nullptr || track->trackClass == nullptr) {
                return;
            }
            const STrackContext context{track, keyBuffers, &cache};
            // The keys are read by the class named in the track record, while the set's handler
            // for the channel writes rest values and is passed to the override's routine.
            const CAnimationTrackEx* keys = track->trackClass;
            if (sharedPath) {
                if (out != nullptr) {
                    if (interpolate) {
                        keys->interpolateKeys(context, sharedKey, sharedKey + 1, sharedFraction, out);
                    } else {
                        keys->getKeyValue(context, sharedKey, out);
                    }
                } else if (interpolate) {
                    keys->applyInterpolatedKeys(context, sharedKey, sharedKey + 1, sharedFraction, target, info);
                } else {
                    keys->applyKeyValue(context, sharedKey, target, info);
                }
            } else {
                // Tracks that share their key times share hint 0 too, so a key found for one
                // channel is the starting point for the next; otherwise each channel keeps its
                // own.
                int32_t& hint = sharedKeys ? m_keyHints[0] : m_keyHints[channel];
                if (out != nullptr) {
                    keys->getValueHinted(context, timeMs, out, hint, interpolate);
                } else {
                    keys->applyValueHinted(context, timeMs, target, info, hint, interpolate);
                }
            }
        } else {
            // Leaving here also keeps the routine below from being run on a scratch value that
            // belongs to an earlier channel.
            return;
        }
        if (record == nullptr && routine != nullptr) {
            routine(handler, target, info, parameter, scratch, channelOverride->getSharedData());
        }
    });
}

// Writes plain values, or, with additive sampling on, the change since the reference time. Keys
// stored as differences take the plain path, as they hold a change already.
void CSceneNodeAnimatorSet::sampleIntoRecord(float timeMs, const Ptr<CAnimationTreeCookie>& cookie,
                                             const SBlendingBufferSlot& record) {
    if (m_additiveSampling != 1 || m_storedAsDifference == 1) {
        sampleChannels(timeMs, *cookie, &record);
        return;
    }
    // The change since the reference time: v(t) - v(reference).
    m_additiveSampling = 0;
    detail::CBlendingBuffer values(cookie, 2);
    const SBlendingBufferSlot reference{&values, 0};
    const SBlendingBufferSlot current{&values, 1};
    sampleChannels(m_additiveReferenceTime, *cookie, &reference);
    sampleChannels(timeMs, *cookie, &current);
    m_additiveSampling = 1;
    // The weights follow the record order, reference first and current second: a value of 10 at
    // the reference time and 14 now gives -10 + 14 = 4. blendAdditive gets only the address of
    // record 0 and the count, so the two must stay in this order.
    static constexpr float kDifferenceWeights[2] = {-1.0f, 1.0f};
    forEachActiveChannel(*cookie, [&](uint32_t channel) {
        m_animationSet->getTrack(channel)->blendAdditive(values.getValueAddress(channel, 0), kDifferenceWeights, 2,
                                                         record.buffer->getValueAddress(channel, record.record));
    });
}

// Computes the change over a step for the channels whose routine has a non-zero parameter, and
// stores it in the record or passes it to the routine. The cookie must have an override. With
// atTimes the step runs from fromMs to toMs and the timeline stays put; otherwise this method
// advances the timeline by elapsedMs on every path, so callers must not advance it again.
void CSceneNodeAnimatorSet::applyMaskedOverride(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                const SBlendingBufferSlot* record, bool atTimes, float fromMs,
                                                float toMs) {
    const CAnimationChannelOverride& channelOverride = *cookie->getOverride();
    // Held by a counted pointer so that the caller's filter outlives its replacement on the cookie
    // and can be put back at the end.
    const Ptr<detail::CAnimationFilter> savedFilter = cookie->getFilter();
    const CScopedCookieMode overrideMode(*cookie, CAnimationTreeCookie::EM_OVERRIDE);
    // The override's channels the cookie lets through; the filter is kept between calls for its cookie.
    if (m_passFilter == nullptr || m_passFilter->getCookie() != cookie.get() ||
        m_passFilter->getChannelCount() != cookie->getChannelCount()) {
        m_passFilter = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
    }
    if (channelOverride.getFilter() != nullptr) {
        m_passFilter->assign(*channelOverride.getFilter());
    } else {
        // An override without a filter lets no channel into this pass.
        m_passFilter->disableAll();
    }
    if (savedFilter != nullptr && savedFilter->getMask() != nullptr) {
        m_passFilter->intersect(*savedFilter);
    }
    scene::ITimelineController* controller = getTimelineController().get();
    if (m_passFilter->isEmpty()) {
        // The time has to move even with no channel to handle, because the caller samples the
        // remaining channels at the controller's time afterwards.
        if (!atTimes) {
            advanceTime(elapsedMs);
        }
        return;
    }
    installCookieFilter(*cookie, m_passFilter);
    uint32_t count = 2;
    detail::CBlendingBuffer steps(cookie);
    // This has to be asked before advanceTime, while the controller still stands at the old time.
    if (!atTimes && controller->willLeaveRange(elapsedMs)) {
        // Across a boundary: the change up to the boundary left plus the change from the one re-entered.
        count = 4;
        steps.resize(4);
        const bool forward = controller->getSpeed() > 0.0f;
        const float before = controller->getTime();
        const SBlendingBufferSlot left{&steps, 0};
        const SBlendingBufferSlot earlier{&steps, 1};
        const SBlendingBufferSlot later{&steps, 2};
        const SBlendingBufferSlot entered{&steps, 3};
        sampleChannels(forward ? controller->getEnd() : controller->getStart(), *cookie, &left);
        sampleChannels(before, *cookie, &earlier);
        advanceTime(elapsedMs);
        sampleChannels(controller->getTime(), *cookie, &later);
        sampleChannels(forward ? controller->getStart() : controller->getEnd(), *cookie, &entered);
    } else {
        steps.resize(2);
        // The later value comes first here as well, so that both cases form pairs of later minus
        // earlier.
        const SBlendingBufferSlot later{&steps, 0};
        const SBlendingBufferSlot earlier{&steps, 1};
        if (atTimes) {
            sampleChannels(toMs, *cookie, &later);
            sampleChannels(fromMs, *cookie, &earlier);
        } else {
            // The old time is read before advanceTime overwrites it.
            const float before = controller->getTime();
            advanceTime(elapsedMs);
            sampleChannels(controller->getTime(), *cookie, &later);
            sampleChannels(before, *cookie, &earlier);
        }
    }
    alignas(16) uint8_t change[CAnimationSet::kMaxValueSize + 1];
    forEachActiveChannel(*cookie, [&](uint32_t channel) {
        const CAnimationChannelOverride::SChannelRoutine& routine = channelOverride.getRoutine(channel);
        if (routine.routine == nullptr || routine.parameter == 0) {
            return;
        }
        const CAnimationTrackEx* handler = m_animationSet->getTrack(channel);
        // For a record, the change is written straight into it and the routine is not run; only
        // the direct form hands the change to the routine, which puts it on the target.
        uint8_t* out = record != nullptr ? record->buffer->getValueAddress(channel, record->record) : change;
        handler->getDeltaMasked(steps.getValueAddress(channel, 0), static_cast<int>(count), routine.parameter, out);
        if (record == nullptr) {
            routine.routine(handler, cookie->getTarget(channel), cookie->getApplicatorInfo(channel), routine.parameter,
                            change, channelOverride.getSharedData());
        }
    });
    // Without this the cookie would stay limited to the masked channels, and the caller's next
    // sampling would miss the rest.
    installCookieFilter(*cookie, savedFilter);
}

// Entry point when this animator is played by itself. The lists are rebuilt here and not in
// applyAnimationValues, which a blender calls for each child after rebuilding them in its own
// animate.
void CSceneNodeAnimatorSet::animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    cookie->rebuildLists();
    applyAnimationValues(elapsedMs, cookie);
}

void CSceneNodeAnimatorSet::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    if (!hasSomethingToPlay()) {
        return;
    }
    const CScopedCookieMode restMode(*cookie, CAnimationTreeCookie::EM_REST);
    // Just one of the two branches moves the timeline, since the override pass advances it itself;
    // the sampling below then reads the new time.
    if (cookie->getOverride() != nullptr) {
        applyMaskedOverride(elapsedMs, cookie, nullptr, false, 0.0f, 0.0f);
    } else {
        advanceTime(elapsedMs);
    }
    sampleChannels(getTimelineController()->getTime(), *cookie, nullptr);
}

// Same order as the direct form, but the values go into a blending record, and additive sampling
// is honoured on this path.
bool CSceneNodeAnimatorSet::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                 const SBlendingBufferSlot& record) {
    if (!hasSomethingToPlay()) {
        return false;
    }
    const CScopedCookieMode restMode(*cookie, CAnimationTreeCookie::EM_REST);
    if (cookie->getOverride() != nullptr) {
        applyMaskedOverride(elapsedMs, cookie, &record, false, 0.0f, 0.0f);
        sampleRestIntoRecord(getTimelineController()->getTime(), cookie, record);
    } else {
        advanceTime(elapsedMs);
        sampleIntoRecord(getTimelineController()->getTime(), cookie, record);
    }
    return false;
}

// Samples at given times without moving the timeline. fromMs matters only with an override, where
// the masked channels receive the change from fromMs to toMs; the others take their value at toMs.
void CSceneNodeAnimatorSet::applyAnimationValuesAt(float fromMs, float toMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                   const SBlendingBufferSlot& record) {
    const CScopedCookieMode restMode(*cookie, CAnimationTreeCookie::EM_REST);
    if (cookie->getOverride() != nullptr) {
        applyMaskedOverride(0.0f, cookie, &record, true, fromMs, toMs);
        sampleRestIntoRecord(toMs, cookie, record);
    } else {
        sampleIntoRecord(toMs, cookie, record);
    }
}

// Fills the record for the channels outside the override pass. Sampling into a record ignores the
// override, so without the filter built here the masked channels would be sampled too and their
// change overwritten by a plain value. The cookie must have an override.
void CSceneNodeAnimatorSet::sampleRestIntoRecord(float timeMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                 const SBlendingBufferSlot& record) {
    // The channels the override pass wrote are left out.
    const CAnimationChannelOverride* channelOverride = cookie->getOverride().get();
    const Ptr<detail::CAnimationFilter> savedFilter = cookie->getFilter();
    if (m_restFilter == nullptr || m_restFilter->getCookie() != cookie.get() ||
        m_restFilter->getChannelCount() != cookie->getChannelCount()) {
        m_restFilter = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
    }
    // The filter is kept between calls, so it is opened fully first; otherwise channels disabled
    // for an earlier mask would stay out.
    m_restFilter->enableAll();
    if (savedFilter != nullptr && savedFilter->getMask() != nullptr) {
        m_restFilter->intersect(*savedFilter);
    }
    for (uint32_t channel = 0; channel < cookie->getChannelCount(); ++channel) {
        const CAnimationChannelOverride::SChannelRoutine& routine = channelOverride->getRoutine(channel);
        if (routine.routine != nullptr && routine.parameter != 0) {
            m_restFilter->disableTarget(channel);
        }
    }
    installCookieFilter(*cookie, m_restFilter);
    sampleIntoRecord(timeMs, cookie, record);
    installCookieFilter(*cookie, savedFilter);
}

// Computes one channel's value at a time without touching the timeline or the targets. On an
// unknown channel or library, or when there are no keys to read, out keeps its contents, so the
// caller has to give it a sensible value beforehand and enough room for the channel's value size.
void CSceneNodeAnimatorSet::computeTargetValue(uint32_t channel, float timeMs, void* out) {
    if (m_animationSet == nullptr || channel >= m_animationSet->getChannelCount() || m_currentLibrary < 0 ||
        static_cast<uint32_t>(m_currentLibrary) >= m_animationSet->getLibraryCount()) {
        return;
    }
    const CAnimationSet::SBinding& binding =
        m_animationSet->getBinding(static_cast<uint32_t>(m_currentLibrary), channel);
    if (const void* rest = binding.getRestValue()) {
        std::memcpy(out, rest, static_cast<std::size_t>(m_animationSet->getTrack(channel)->getValueSize()));
        return;
    }
    const STrackRecord* track = binding.getTrack();
    const SKeyBufferTable* keyBuffers = track != nullptr ? fetchKeyBuffers(timeMs) : nullptr;
    if (keyBuffers == nullptr || track->trackClass == nullptr) {
        return;
    }
    const bool sharedKeys = m_animationSet->getLibrary(static_cast<uint32_t>(m_currentLibrary))
                                .getAnimationData()
                                .get(SAnimationData::sharedKeys) != 0;
    const STrackContext context{track, keyBuffers, nullptr};
    // The playing hints serve as the starting point here too, and no key cache is passed since
    // only one track is read.
    track->trackClass->getValueHinted(context, timeMs, out, sharedKeys ? m_keyHints[0] : m_keyHints[channel],
                                      getSamplingMode() != kStep);
}

} // namespace vantor::collada
