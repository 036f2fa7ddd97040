#pragma once

#include "sonq/src/MsAdpcm.h"
#include "sonq/src/NativePlaylist.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sonq {

// The tables of one native music file, read once by its decoder and shared read-only by every playback.
struct NativeSegment {
    uint32_t offset = 0; // from the start of the audio data
    uint32_t bytes = 0;
    int32_t frames = 0;
};

struct NativeRule {
    int32_t mode = 0;     // 1: the new segment continues at the same frame
    int32_t syncType = 0; // 0 immediate, 4 next cue, 5 next sync cue, 6 exit cue (1 to 3 act as 0)
    int32_t enterAtCue0 = 0;
    int32_t playTail = 0;
    float fadeInTime = 0;
    float entryTime = 0;
    float fadeOutTime = 0;
    float exitDelay = 0;
};

struct NativeTransition {
    int32_t rule = -1; // -1: no rule for this pair
    int32_t restart = 0;
};

enum NativeFormatTag : int32_t {
    kNativePcm = 1,
    kNativeMsAdpcm = 2,
    kNativeImaAdpcm = 17,
};

struct NativeTables {
    int32_t formatTag = 0;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t blockAlign = 0;
    int32_t dataOffset = 0;
    int32_t dataBytes = 0;
    int32_t msSamplesPerBlock = 0;
    std::vector<MsAdpcmCoefficient> msCoefficients;
    std::vector<NativeSegment> segments;
    // Per segment: start, entry point, exit point, further sync points, end of the audio.
    std::vector<std::vector<int32_t>> cues;
    std::vector<int32_t> statePlaylists;
    std::vector<std::vector<NativeTransition>> transitions; // [from][to]
    std::vector<NativeRule> rules;
    std::map<std::string, int32_t> stateNumbers;
    NativePlaylistSet playlists;
};

} // namespace sonq
