#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/detail/CAnimationFilter.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

class CAnimationTrackEx;
namespace animation_track {
class CApplicatorInfo;
}

// Routines that take over some channels of a tree cookie from the appliers: per channel a routine (null for
// none) and a parameter byte, one data pointer the routines share, and the filter of the channels it covers.
// A routine receives the channel's class, its target and applicator info, the byte, the value and the shared
// data. A cookie holds at most one; the animators and blenders hand the covered channels to it.
class CAnimationChannelOverride : public IReferenceCounted {
public:
    using Routine = void (*)(const CAnimationTrackEx* track, void* target, const animation_track::CApplicatorInfo* info,
                             uint8_t parameter, const void* value, void* sharedData);

    struct SChannelRoutine {
        Routine routine = nullptr;
        uint8_t parameter = 0;
    };

    // Covering no channel of the filter's cookie yet; the filter's bits are the covered channels.
    CAnimationChannelOverride(const Ptr<detail::CAnimationFilter>& filter, void* sharedData)
        : m_routines(filter != nullptr ? filter->getChannelCount() : 0), m_sharedData(sharedData), m_filter(filter) {}

    // The channel is covered by the routine from now on.
    void setRoutine(uint32_t channel, Routine routine, uint8_t parameter) {
        m_routines[channel] = {routine, parameter};
        m_filter->enableTarget(channel);
    }
    const SChannelRoutine& getRoutine(uint32_t channel) const { return m_routines[channel]; }
    void* getSharedData() const { return m_sharedData; }
    const Ptr<detail::CAnimationFilter>& getFilter() const { return m_filter; }

private:
    std::vector<SChannelRoutine> m_routines;
    void* m_sharedData;
    Ptr<detail::CAnimationFilter> m_filter;
};

} // namespace vantor::collada
