#pragma once

#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/SKeyBufferTable.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/AnimationDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tests {

// The keys of one sampler: its channel's track type, key times (milliseconds unless another time
// encoding is given) and values, `components` per key.
inline tools::SSamplerDescription SamplerKeys(int32_t type, std::vector<int32_t> times, std::vector<float> values,
                                              int32_t components = 1,
                                              tools::EKeyStorage storage = tools::EKeyStorage::Float,
                                              int32_t timeEncoding = 4) {
    tools::SSamplerDescription sampler;
    sampler.channelType = type;
    sampler.timeEncoding = timeEncoding;
    sampler.times = std::move(times);
    sampler.values = std::move(values);
    sampler.components = components;
    sampler.storage = storage;
    sampler.elementKind = storage == tools::EKeyStorage::Byte ? 1 : 6;
    return sampler;
}

// A track of one sampler on a target.
inline tools::STrackDescription TrackOf(const std::string& target, tools::SSamplerDescription sampler) {
    tools::STrackDescription track;
    track.name = target + "-" + std::to_string(sampler.channelType);
    track.target = target;
    track.samplers.push_back(std::move(sampler));
    return track;
}

// A node's position from (0, 0, 0) at 0 ms to (10, 20, 30) at 1000 ms.
inline tools::STrackDescription PositionTrackOf(const std::string& target) {
    return TrackOf(target, SamplerKeys(1, {0, 1000}, {0, 0, 0, 10, 20, 30}, 3));
}

// A track of one float per key over 0 to 1000 ms, with the target info the component and angle classes read: a
// position or scale component (types 2 to 4, 11 to 13) over the default (1, 2, 3), or an angle (types 6 to 9)
// about the z axis.
inline tools::STrackDescription SingleFloatTrackOf(const std::string& target, int32_t type) {
    tools::STrackDescription track = TrackOf(target, SamplerKeys(type, {0, 1000}, {0, 1}));
    const bool angle = type >= 6 && type <= 9;
    track.targetInfo = true;
    track.componentMask = angle ? 4 : 1 << ((type - 2) % 3 % 3);
    track.componentCount = 3;
    track.defaultValue = angle ? tools::FloatBytes({0, 0, 1}) : tools::FloatBytes({1, 2, 3});
    return track;
}

// A texture transform of a material's texture parameter: five channels (types 115 to 119) over 0 to 1000 ms.
inline tools::STrackDescription TextureTransformOf(const std::string& target, const std::string& parameter) {
    tools::STrackDescription track = TrackOf(target, SamplerKeys(115, {0, 1000}, {0, 1}));
    track.name = target + "-" + parameter;
    track.parameter = parameter;
    for (const int32_t type : {116, 117, 118, 119}) {
        track.samplers.push_back(SamplerKeys(type, {0, 1000}, {0, 1}));
    }
    track.targetInfo = true;
    track.componentMask = 15;
    track.componentCount = 5;
    track.defaultValue = tools::FloatBytes({0, 0, 0, 1, 1});
    return track;
}

// An animation of the tracks over 0 to 10 s.
inline tools::SAnimationDescription AnimationOf(std::vector<tools::STrackDescription> tracks) {
    tools::SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, 10000};
    animation.tracks = std::move(tracks);
    return animation;
}

// Scene databases of animation written at test time, loaded through the cache, and their tracks
// evaluated against the key buffers of the file's segment.
class AnimationTest : public DatabaseTest {
protected:
    vantor::collada::CColladaDatabase LoadAnimation(const tools::SAnimationDescription& animation,
                                                    const char* name = "animation.bdae") {
        WriteData(name, tools::WriteAnimationDatabase(animation));
        return vantor::collada::CColladaDatabase(name);
    }

    // Track `index` over the key buffers of the segment holding `timeMs`, with the fixture's cache.
    vantor::collada::STrackContext Context(const vantor::collada::CColladaDatabase& database, int32_t index,
                                           float timeMs = 0.0f) {
        const vantor::collada::SKeyBufferTable* keys =
            database.getKeyBuffers(database.findAnimationSegment(static_cast<int32_t>(timeMs)));
        EXPECT_NE(keys, nullptr);
        return {database.getTrackRecord(index), keys, &cache};
    }
    const vantor::collada::CAnimationTrackEx& ClassOf(const vantor::collada::CColladaDatabase& database,
                                                      int32_t index) {
        const vantor::collada::STrackRecord* track = database.getTrackRecord(index);
        EXPECT_TRUE(track != nullptr && track->trackClass != nullptr) << "track " << index << " has no class";
        return *track->trackClass;
    }
    // The value of track `index` at a time.
    template <class T>
    T ValueAt(const vantor::collada::CColladaDatabase& database, int32_t index, float timeMs,
              bool allowInterpolation = true) {
        T value{};
        ClassOf(database, index).getValue(Context(database, index, timeMs), timeMs, &value, allowInterpolation);
        return value;
    }

    vantor::collada::SKeyCache cache;
};

} // namespace tests
