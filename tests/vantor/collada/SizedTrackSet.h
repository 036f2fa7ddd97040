#pragma once

#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/STrackRecord.h"

#include <memory>
#include <vector>

namespace tests {

// A track class of any value size that does nothing, standing in for the real classes to lay values out.
class CSizedTrack : public vantor::collada::CAnimationTrackEx {
public:
    explicit CSizedTrack(int size) : m_size(size) {}
    int getValueSize() const override { return m_size; }
    void getNeutralValue(void* /*out*/) const override {}
    void blend(const void*, const float*, int, void*) const override {}
    void blendAdditive(const void*, const float*, int, void*) const override {}
    void interpolateKeys(const vantor::collada::STrackContext&, int32_t, int32_t, float, void*) const override {}
    void getKeyValue(const vantor::collada::STrackContext&, int32_t, void*) const override {}
    void setTargetValue(const void*, void*, const vantor::collada::animation_track::CApplicatorInfo*) const override {}
    SKeyLayout getKeyLayout() const override { return {}; }

private:
    int m_size;
};

// A set whose channels take classes of the sizes given, one per track added, in turn (keep the unresolved
// channels: the libraries' own tracks have other sizes).
class CSizedSet : public vantor::collada::CAnimationSet {
public:
    explicit CSizedSet(const std::vector<int>& sizes) {
        for (const int size : sizes) {
            m_classes.push_back(std::make_unique<CSizedTrack>(size));
        }
        setKeepUnresolvedChannels(true);
    }
    int32_t addChannel(const vantor::collada::STrackRecord& track) override {
        vantor::collada::STrackRecord sized = track;
        sized.trackClass = m_classes[m_next++ % m_classes.size()].get();
        return CAnimationSet::addChannel(sized);
    }

private:
    std::vector<std::unique_ptr<CSizedTrack>> m_classes;
    std::size_t m_next = 0;
};

} // namespace tests
