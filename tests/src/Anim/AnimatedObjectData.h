#pragma once

// Animation data for game objects in tests: scene databases of named clips written at test time, and the
// CComponentAnimated record that names one.
#include "Objects/Records/CComponentAnimated.h"

#include "tools/bdae/AnimationDatabase.h"

#include <string>
#include <vector>

namespace tests {

// A clip of the database: its name and its stored bounds in milliseconds.
struct SClipBounds {
    std::string name;
    int32_t start = 0;
    int32_t end = 0;
};

// An animation of the clips over 0 to 10 s whose one track moves the node "bone" from (0, 0, 0) at 0 ms to
// (10, 20, 30) at 1000 ms and to (20, 40, 60) at 2000 ms; event keys (milliseconds, names) when given.
inline tools::SAnimationDescription ClipAnimation(const std::vector<SClipBounds>& clips,
                                                  const std::vector<tools::SEventKeyDescription>& events = {}) {
    tools::SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, 10000};
    for (const SClipBounds& clip : clips) {
        animation.clips.push_back({clip.name, clip.start, clip.end});
    }
    tools::STrackDescription track;
    track.name = "bone-position";
    track.target = "bone";
    tools::SSamplerDescription sampler;
    sampler.channelType = 1;
    sampler.times = {0, 1000, 2000};
    sampler.components = 3;
    sampler.values = {0, 0, 0, 10, 20, 30, 20, 40, 60};
    track.samplers.push_back(sampler);
    animation.tracks.push_back(track);
    if (!events.empty()) {
        animation.events = tools::SEventTrackDescription{4, events};
    }
    return animation;
}

// The data of an object that plays the database at start: the default clip (empty: clip 0) at speed 1.
inline CComponentAnimated AnimatedData(const std::string& file, const std::string& defaultClip = "",
                                       bool loop = false) {
    CComponentAnimated data;
    data.animationFile = file.c_str();
    data.defaultClip = defaultClip.c_str();
    data.defaultSpeed = 1.0f;
    data.defaultLoop = loop;
    return data;
}

} // namespace tests
