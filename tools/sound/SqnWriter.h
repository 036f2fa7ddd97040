#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The tables of a native interactive-music file (".sqn"), written from code for tests and samples.
struct SqnSegment {
    std::string data; // encoded bytes
    int32_t frames = 0;
    std::vector<int32_t> cues; // frames from the segment's start, ascending
};
struct SqnState {
    int32_t playlist = 0;
    std::string name;
};
struct SqnTransition {
    int32_t from = 0;
    int32_t rule = -1; // listed per from-state in to-state order
    int32_t restart = 0;
};
struct SqnRule {
    int32_t mode = 0;
    int32_t syncType = 0;
    int32_t enterAtCue0 = 0;
    int32_t playTail = 0;
    float fadeInTime = 0;
    float entryTime = 0;
    float fadeOutTime = 0;
    float exitDelay = 0;
};
struct SqnPlaylist {
    int32_t mode = 0;
    int32_t repeatCount = 1;
};
struct SqnGroup {
    int32_t playlist = 0;
    int32_t random = 0;
    int32_t history = 0;
    int32_t passes = 1;
    int32_t picks = -1;
};
struct SqnEntry {
    int32_t playlist = 0;
    int32_t group = 0;
    int32_t segment = 0;
    int32_t enterAtCue0 = 0;
    int32_t playTail = 0;
    int32_t loopCount = 1;
    int32_t weight = 1;
};

struct SqnFile {
    uint16_t formatTag = 1; // 1 PCM, 2 Microsoft ADPCM, 17 IMA ADPCM
    uint16_t channels = 1;
    uint32_t sampleRate = 8000;
    uint16_t blockAlign = 2;
    int16_t msSamplesPerBlock = 0;
    std::vector<std::pair<int, int>> msPairs; // written as "Msae" when not empty
    std::vector<SqnSegment> segments;
    std::vector<SqnState> states;
    std::vector<SqnTransition> transitions;
    std::vector<SqnRule> rules;
    std::vector<SqnPlaylist> playlists;
    std::vector<SqnGroup> groups;
    std::vector<SqnEntry> entries; // entry numbers follow per playlist in this order
};

// One chunk: tag and body.
struct SqnChunk {
    std::string tag;
    std::string body;
};

// The chunks of the file's tables, in the order the reader expects.
std::vector<SqnChunk> SqnChunks(const SqnFile& file);
// The audio data: the segments' bytes one after the other.
std::string SqnAudioData(const SqnFile& file);
// The whole file from its chunks and audio data. dataOffset -1 places the data right after the chunks.
std::string SqnBytes(const std::vector<SqnChunk>& chunks, const std::string& audio, int64_t dataOffset = -1);
std::string SqnBytes(const SqnFile& file);
// A table chunk's body: count, then the records.
std::string SqnTable(int32_t count, const std::string& records);

} // namespace tools
