/*
 * Lays the named clips one after the other on a single timeline and builds the position and
 * rotation tracks of the root node for it. Position keys are set only around clips that carry the
 * root, so it rests at its height everywhere else.
 */
#include "tools/objects/CreatureClips.h"

namespace tools {

namespace {

// The clips lie this far apart: between a clip that carried the root and the next one the root springs back to
// the start, and the next clip must not see it do so.
constexpr int32_t kGapMs = 10;

// Takes the first stride with the clip's name. A clip without one gets 0, which the caller reads
// as standing still.
float StepOf(const std::string& clip, const std::vector<SCreatureStride>& strides) {
    for (const SCreatureStride& stride : strides) {
        if (stride.clip == clip) {
            return stride.step;
        }
    }
    return 0.0f;
}

} // namespace

SAnimationDescription CreatureClips(const std::vector<std::string>& names, int32_t clipMs, const char* rootNode,
                                    float rootHeight, const std::vector<SCreatureStride>& strides) {
    // With clips of 400 ms the period is 410: the first runs from 0 to 400 and the second from 410
    // to 810.
    const int32_t period = clipMs + kGapMs;
    const auto length = static_cast<int32_t>(names.size()) * period;
    SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, length};
    STrackDescription position;
    position.name = std::string(rootNode) + "-position";
    position.target = rootNode;
    SSamplerDescription keys;
    keys.channelType = 1;
    keys.components = 3;
    const auto key = [&keys, rootHeight](int32_t time, float ahead) {
        keys.times.push_back(time);
        keys.values.insert(keys.values.end(), {0.0f, ahead, rootHeight});
    };
    key(0, 0.0f);
    for (size_t i = 0; i < names.size(); ++i) {
        const int32_t start = static_cast<int32_t>(i) * period;
        animation.clips.push_back({names[i], start, start + clipMs});
        if (const float step = StepOf(names[i], strides); step != 0.0f) {
            // The key at time 0 is already set, and a second one there would repeat the time.
            if (start > 0) {
                key(start, 0.0f);
            }
            key(start + clipMs, step);
            // The root is back halfway through the gap: for a first clip of 400 ms it is at its
            // step at 400, at 0 again at 405, and the next clip starts at 410.
            key(start + clipMs + kGapMs / 2, 0.0f);
        }
    }
    key(length, 0.0f);
    position.samplers.push_back(keys);
    animation.tracks.push_back(position);
    STrackDescription rotation;
    rotation.name = std::string(rootNode) + "-rotation";
    rotation.target = rootNode;
    SSamplerDescription turnKeys;
    turnKeys.channelType = 5;
    turnKeys.components = 4;
    // The same quaternion at both ends keeps the rotation constant over the whole timeline.
    turnKeys.times = {0, length};
    turnKeys.values = {0, 0, 0, 1, 0, 0, 0, 1};
    rotation.samplers.push_back(turnKeys);
    animation.tracks.push_back(rotation);
    return animation;
}

} // namespace tools
