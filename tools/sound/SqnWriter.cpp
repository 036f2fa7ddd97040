/*
 * Serialises an SqnFile in two parts: SqnChunks turns its tables into tagged chunks, and
 * SqnAudioData joins the segments' audio. SqnBytes puts a header, the chunks and the audio
 * together. The steps are separate so that a caller can change the chunks or the data offset in
 * between. Segment offsets count from the start of the audio, so both parts must go through the
 * segments in the same order.
 */
#include "tools/sound/SqnWriter.h"

#include "tools/sound/WavWriter.h"

#include <cstring>

namespace tools {

namespace {

std::string I32(int32_t value) {
    return LittleEndian32(static_cast<uint32_t>(value));
}
std::string F32(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return LittleEndian32(bits);
}

} // namespace

// The count is taken as given and not checked against the records, so the two can be made to
// differ.
std::string SqnTable(int32_t count, const std::string& records) {
    return I32(count) + records;
}

std::vector<SqnChunk> SqnChunks(const SqnFile& file) {
    std::vector<SqnChunk> chunks;
    chunks.push_back({"Afmt", LittleEndian16(file.formatTag) + LittleEndian16(file.channels) +
                                  LittleEndian32(file.sampleRate) + LittleEndian16(file.blockAlign) +
                                  LittleEndian16(0)});
    // The coefficient chunk is written only when there are pairs, which makes the pairs, not the
    // format tag, decide whether it appears.
    if (!file.msPairs.empty()) {
        std::string body = LittleEndian16(file.msSamplesPerBlock) + LittleEndian16(static_cast<int>(file.msPairs.size()));
        for (const auto& [first, second] : file.msPairs) {
            body += LittleEndian16(first) + LittleEndian16(second);
        }
        chunks.push_back({"Msae", body});
    }
    std::string segments;
    std::string cues;
    int32_t cueCount = 0;
    uint32_t offset = 0;
    for (size_t i = 0; i < file.segments.size(); ++i) {
        const SqnSegment& segment = file.segments[i];
        // A record is 24 bytes: offset, byte size, frame count and 12 zero bytes. Two segments of
        // 1024 bytes get the offsets 0 and 1024.
        segments += LittleEndian32(offset) + LittleEndian32(static_cast<uint32_t>(segment.data.size())) +
                    I32(segment.frames) + std::string(12, '\0');
        offset += static_cast<uint32_t>(segment.data.size());
        for (int32_t cue : segment.cues) {
            // Cues of all segments share one table, so each record carries the index of its
            // segment; without any cue the chunk is left out.
            cues += I32(0) + I32(static_cast<int32_t>(i)) + I32(cue);
            ++cueCount;
        }
    }
    chunks.push_back({"Segm", SqnTable(static_cast<int32_t>(file.segments.size()), segments)});
    if (cueCount > 0) {
        chunks.push_back({"Cues", SqnTable(cueCount, cues)});
    }
    std::string states;
    for (const SqnState& state : file.states) {
        std::string name = state.name;
        // Cuts or pads the name to 28 bytes, which with the playlist number makes a 32-byte
        // record; a name that fills the field has no closing NUL.
        name.resize(28, '\0');
        states += I32(state.playlist) + name;
    }
    chunks.push_back({"Stat", SqnTable(static_cast<int32_t>(file.states.size()), states)});
    if (!file.transitions.empty()) {
        std::string records;
        // One counter for each state gives a transition its target: the first row from a state
        // leads to state 0, the next to state 1, and so on. Rows of different states may be mixed,
        // but the order within one state decides the targets.
        std::vector<int32_t> nextTo(file.states.size(), 0);
        for (const SqnTransition& transition : file.transitions) {
            // A source state outside the table is still written, with target 0, and the range test
            // keeps it from indexing the counters.
            const int32_t to = transition.from >= 0 && static_cast<size_t>(transition.from) < nextTo.size()
                                   ? nextTo[static_cast<size_t>(transition.from)]++
                                   : 0;
            records += I32(transition.from) + I32(to) + I32(transition.rule) + I32(transition.restart);
        }
        chunks.push_back({"Trsn", SqnTable(static_cast<int32_t>(file.transitions.size()), records)});
    }
    if (!file.rules.empty()) {
        std::string records;
        for (const SqnRule& rule : file.rules) {
            // Four integers, four floats and a closing zero: 36 bytes a rule.
            records += I32(rule.mode) + I32(rule.syncType) + I32(rule.enterAtCue0) + I32(rule.playTail) +
                       F32(rule.fadeInTime) + F32(rule.entryTime) + F32(rule.fadeOutTime) + F32(rule.exitDelay) +
                       I32(0);
        }
        chunks.push_back({"Rule", SqnTable(static_cast<int32_t>(file.rules.size()), records)});
    }
    std::string playlists;
    for (const SqnPlaylist& playlist : file.playlists) {
        playlists += I32(playlist.mode) + I32(playlist.repeatCount);
    }
    chunks.push_back({"Plst", SqnTable(static_cast<int32_t>(file.playlists.size()), playlists)});
    std::string groups;
    for (const SqnGroup& group : file.groups) {
        groups += I32(group.playlist) + I32(0) + I32(group.random) + I32(group.history) + I32(group.passes) +
                  I32(group.picks);
    }
    chunks.push_back({"Grps", SqnTable(static_cast<int32_t>(file.groups.size()), groups)});
    std::string entries;
    // Numbers the entries within their playlist, as the transitions are numbered above: playlists
    // 0, 0, 1, 0 give 0, 1, 0, 2. An entry whose playlist doesn't exist gets 0.
    std::vector<int32_t> entryNumbers(file.playlists.size(), 0);
    for (const SqnEntry& entry : file.entries) {
        const int32_t number = entry.playlist >= 0 && static_cast<size_t>(entry.playlist) < entryNumbers.size()
                                   ? entryNumbers[static_cast<size_t>(entry.playlist)]++
                                   : 0;
        entries += I32(entry.playlist) + I32(number) + I32(entry.group) + I32(entry.segment) + I32(entry.enterAtCue0) +
                   I32(entry.playTail) + I32(entry.loopCount) + I32(entry.weight);
    }
    chunks.push_back({"Grpe", SqnTable(static_cast<int32_t>(file.entries.size()), entries)});
    return chunks;
}

std::string SqnAudioData(const SqnFile& file) {
    std::string audio;
    for (const SqnSegment& segment : file.segments) {
        audio += segment.data;
    }
    return audio;
}

std::string SqnBytes(const std::vector<SqnChunk>& chunks, const std::string& audio, int64_t dataOffset) {
    std::string area;
    for (const SqnChunk& chunk : chunks) {
        // A longer tag is cut to four characters but a shorter one is not padded, so it would
        // shift everything after it. The size counts the body alone, without the 8 bytes of tag
        // and size.
        area += chunk.tag.substr(0, 4) + LittleEndian32(static_cast<uint32_t>(chunk.body.size())) + chunk.body;
    }
    // The audio follows the 24-byte header, the chunks and 8 zero bytes: 100 bytes of chunks put
    // it at 132. A dataOffset of 0 or more replaces only the number in the header; the audio stays
    // where it is.
    const int64_t offset = dataOffset >= 0 ? dataOffset : static_cast<int64_t>(24 + area.size() + 8);
    std::string bytes = "SnqN" + LittleEndian32(16) + std::string(12, '\0') + LittleEndian32(static_cast<uint32_t>(offset));
    bytes += area;
    // These 8 zero bytes separate the chunks from the audio and are the 8 counted in the offset
    // above, so the two must change together.
    bytes += std::string(8, '\0');
    return bytes + audio;
}

std::string SqnBytes(const SqnFile& file) {
    return SqnBytes(SqnChunks(file), SqnAudioData(file));
}

} // namespace tools
