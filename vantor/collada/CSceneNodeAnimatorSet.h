#pragma once

#include "vantor/collada/CAnimationBlockHolder.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/detail/CAnimationFilter.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

struct SKeyBufferTable;

// Plays one animation library of an animation set: a timeline over the library's clips (or its range), and at
// each step the value of every active channel of the tree cookie at the timeline's time, written onto the
// channels' targets or into one record of a blending buffer. Key data is read through the streaming manager's
// block of the current clip. Per channel a key hint keeps where the last search ended; when the library's tracks
// share their key times one search per step serves every track.
class CSceneNodeAnimatorSet : public ISceneNodeAnimator {
public:
    // Plays library 0 of the set on a new timeline controller of the object factory.
    explicit CSceneNodeAnimatorSet(const Ptr<CAnimationSet>& animationSet);
    // Over a new set compiled from the database alone.
    explicit CSceneNodeAnimatorSet(const CColladaDatabase& database);
    ~CSceneNodeAnimatorSet() override;

    // A null controller is replaced by a CNoTimelineController; the current library is then set again.
    void setTimelineController(const Ptr<scene::ITimelineController>& controller) override;
    const Ptr<CAnimationSet>& getAnimationSet() const override { return m_animationSet; }
    void animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;
    // Answers false: a set always produces values.
    bool applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                              const SBlendingBufferSlot& record) override;
    void applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;
    // The channel's value in the current library at the time (rest value or track).
    void computeTargetValue(uint32_t channel, float timeMs, void* out) override;

    // Plays library `library` of the set: its clips (or range), its stored-as-difference flag and its events.
    virtual void setAnimation(int32_t library);
    // Writes the values at toMs into the record without moving the time; channels with a masked override
    // receive their change from fromMs to toMs.
    virtual void applyAnimationValuesAt(float fromMs, float toMs, const Ptr<CAnimationTreeCookie>& cookie,
                                        const SBlendingBufferSlot& record);

    // Writes the values of the cookie's active channels at the time into the record without moving the time
    // (as differences when additive sampling asks); the synchronized blender places its sets this way.
    void sampleValuesAt(float timeMs, const Ptr<CAnimationTreeCookie>& cookie, const SBlendingBufferSlot& record) {
        sampleIntoRecord(timeMs, cookie, record);
    }

    int32_t getCurrentLibrary() const { return m_currentLibrary; }
    // With additive sampling, values written into a record are the change since the reference time (values
    // stored as differences are written as they are).
    void setAdditiveSampling(bool additive) { m_additiveSampling = additive ? 1 : 0; }
    bool isAdditiveSampling() const { return m_additiveSampling != 0; }
    void setAdditiveReferenceTime(float timeMs) { m_additiveReferenceTime = timeMs; }
    float getAdditiveReferenceTime() const { return m_additiveReferenceTime; }
    bool isStoredAsDifference() const { return m_storedAsDifference != 0; }
    // Per channel, the key the last search ended on.
    const std::vector<int32_t>& getKeyHints() const { return m_keyHints; }
    // The block the last sampling read its keys from (null before the first, or without key data).
    CAnimationBlock* getStreamedBlock() const { return m_streamedBlock.get(); }

private:
    void initialize(const Ptr<CAnimationSet>& animationSet);
    // The key buffers of the current clip's block at the time; null when there is no key data.
    const SKeyBufferTable* fetchKeyBuffers(float timeMs);
    // The active channels at the time, into the record or (null buffer) onto the targets.
    void sampleChannels(float timeMs, const CAnimationTreeCookie& cookie, const SBlendingBufferSlot* record);
    // sampleChannels into a record, as differences against the reference time when additive sampling asks.
    void sampleIntoRecord(float timeMs, const Ptr<CAnimationTreeCookie>& cookie, const SBlendingBufferSlot& record);
    // The same for the channels the masked-override pass did not write.
    void sampleRestIntoRecord(float timeMs, const Ptr<CAnimationTreeCookie>& cookie, const SBlendingBufferSlot& record);
    // The masked-override pass: every channel whose override routine has a non-zero byte gets its change over
    // the step (from fromMs to toMs without moving the time when `atTimes`, else over an advance by elapsedMs),
    // into the record or (null) to the routine.
    void applyMaskedOverride(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                             const SBlendingBufferSlot* record, bool atTimes, float fromMs, float toMs);
    bool hasSomethingToPlay() const;

    Ptr<CAnimationSet> m_animationSet;
    std::vector<int32_t> m_keyHints;
    int32_t m_baseBinding = 0;
    int32_t m_currentLibrary = 0;
    int32_t m_additiveSampling = 0;
    int32_t m_storedAsDifference = 0;
    float m_additiveReferenceTime = 0.0f;
    CAnimationBlockHolder m_streamedBlock;
    // Filters of the override pass, kept between calls for the cookie they were made for.
    Ptr<detail::CAnimationFilter> m_passFilter;
    Ptr<detail::CAnimationFilter> m_restFilter;
};

} // namespace vantor::collada
