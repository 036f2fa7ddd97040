/*
 * Loads a native music file's tables into memory and refuses the file when they contradict each
 * other or the file's size. The entry function checks the start of the file, reads the whole chunk
 * area into a buffer and hands it to a reader, which walks the chunks and sends each known tag to
 * its own parser. Parsers check references to tables that must already be there; a final pass
 * checks those that may point to later chunks and completes the cue lists. Results go straight
 * into the caller's tables, so after a failure these may be partly filled and must not be used.
 */
#include "sonq/src/NativeFileReader.h"

#include "sonq/src/SonqLog.h"
#include "sonq/src/Stream.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace sonq {

namespace {

// The chunk area starts at 24: 4 bytes of tag, 4 of header size and the 16-byte header. It ends 8
// bytes before the data offset, and those 8 bytes are not read.
constexpr int kHeaderSize = 16;
constexpr int kChunkAreaStart = 24;
constexpr int kBytesBeforeData = 8;
constexpr int kStateNameBytes = 28;

// Copying through memcpy lets a field sit at any address; chunk lengths are not padded, so records
// may be unaligned.
int32_t I32(const uint8_t* bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return static_cast<int32_t>(value); // the engine runs little-endian only
}
uint32_t U32(const uint8_t* bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}
int16_t I16(const uint8_t* bytes) {
    int16_t value = 0;
    std::memcpy(&value, bytes, 2);
    return value;
}
float F32(const uint8_t* bytes) {
    float value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

// One table chunk: its records, each of the size the format gives.
struct Table {
    // Points into the chunk area buffer, so it is valid only while that buffer lives.
    const uint8_t* records = nullptr;
    int32_t count = 0;
};

// Holds what must be remembered between chunks: the tags already met and how many transitions each
// state has received. One reader serves one file, and its tables must start empty because the
// parsers append to them and take the position in a list as the item's number.
class Reader {
public:
    explicit Reader(NativeTables* tables) : m_tables(tables) {}

    // Returns false so that a check can log and fail in one return statement.
    bool Refuse(const std::string& why) {
        Log(kLogError, "Native music file refused: %s", why.c_str());
        return false;
    }

    bool ReadChunks(const uint8_t* area, size_t size);
    bool Finish();

private:
    bool ReadTable(const char* tag, const uint8_t* body, uint32_t size, int recordSize, Table* table);
    bool ReadFormat(const uint8_t* body, uint32_t size);
    bool ReadCoefficients(const uint8_t* body, uint32_t size);
    bool ReadSegments(const Table& table);
    bool ReadCues(const Table& table);
    bool ReadStates(const Table& table);
    bool ReadTransitions(const Table& table);
    bool ReadRules(const Table& table);
    bool ReadPlaylists(const Table& table);
    bool ReadGroups(const Table& table);
    bool ReadEntries(const Table& table);
    // A plain search is enough: each known tag has a capital only as its first letter, so a match
    // cannot straddle two neighbouring tags.
    bool Seen(const char* tag) const { return m_seen.find(tag) != std::string::npos; }

    NativeTables* m_tables;
    std::string m_seen; // tags read so far, one after the other
    // For each source state, the target state its next transition record will fill.
    std::vector<int32_t> m_transitionsPerState;
    std::vector<int32_t> m_entrySegments;
    bool m_hasFormat = false;
};

// Checks the layout shared by the record tables: a 4-byte count, then exactly that many records.
// Three 24-byte segments need a size of 4 + 72 = 76. A count of zero is refused, so an optional
// table without records has to be left out of the file.
bool Reader::ReadTable(const char* tag, const uint8_t* body, uint32_t size, int recordSize, Table* table) {
    if (size < 4) {
        return Refuse(std::string("\"") + tag + "\" chunk too short for its count");
    }
    table->count = I32(body);
    if (table->count <= 0) {
        return Refuse(std::string("\"") + tag + "\" count of " + std::to_string(table->count));
    }
    // The product is taken in 64 bits because a large count times the record size would overflow
    // 32 and could match a small chunk by accident.
    if ((size - 4) != static_cast<uint64_t>(table->count) * static_cast<uint64_t>(recordSize)) {
        return Refuse(std::string("\"") + tag + "\" records are not " + std::to_string(recordSize) + " bytes each");
    }
    table->records = body + 4;
    return true;
}

bool Reader::ReadFormat(const uint8_t* body, uint32_t size) {
    if (size != 12) {
        return Refuse("\"Afmt\" is not 12 bytes");
    }
    m_tables->formatTag = static_cast<uint16_t>(I16(body));
    m_tables->channels = static_cast<uint16_t>(I16(body + 2));
    // A rate above the int32 range turns negative here and is refused by the check below.
    m_tables->sampleRate = static_cast<int32_t>(U32(body + 4));
    m_tables->blockAlign = static_cast<uint16_t>(I16(body + 8));
    if (m_tables->channels < 1 || m_tables->channels > 8 || m_tables->sampleRate <= 0) {
        return Refuse("bad channel count or sample rate");
    }
    // Header bytes per channel. A stereo Microsoft block must exceed 14 bytes, so that something
    // follows its header.
    const int header = m_tables->formatTag == kNativeMsAdpcm ? 7 : 4;
    if (m_tables->formatTag == kNativePcm && m_tables->blockAlign != 2 * m_tables->channels) {
        return Refuse("PCM frame size does not match the channels");
    }
    if ((m_tables->formatTag == kNativeImaAdpcm || m_tables->formatTag == kNativeMsAdpcm) &&
        m_tables->blockAlign <= header * m_tables->channels) {
        return Refuse("ADPCM block no larger than its header");
    }
    m_hasFormat = true;
    return true;
}

bool Reader::ReadCoefficients(const uint8_t* body, uint32_t size) {
    if (size < 4) {
        return Refuse("\"Msae\" too short");
    }
    const int16_t samplesPerBlock = I16(body);
    const int16_t pairs = I16(body + 2);
    // Checked while still signed, so a negative count never reaches the unsigned size computation.
    // Blocks pick a pair with a one-byte index, so more than 256 could not be addressed.
    if (pairs <= 0 || pairs > 256) {
        return Refuse("\"Msae\" with " + std::to_string(pairs) + " coefficient pairs");
    }
    // Unlike the record tables, this chunk may be longer than its contents: 7 pairs need 32 bytes,
    // and further bytes are ignored.
    if (samplesPerBlock <= 0 || size < 4u + 4u * static_cast<uint32_t>(pairs)) {
        return Refuse("\"Msae\" pairs past the chunk");
    }
    m_tables->msSamplesPerBlock = samplesPerBlock;
    m_tables->msCoefficients.resize(static_cast<size_t>(pairs));
    for (int i = 0; i < pairs; ++i) {
        m_tables->msCoefficients[static_cast<size_t>(i)] = {I16(body + 4 + 4 * i), I16(body + 6 + 4 * i)};
    }
    return true;
}

// Uses the first 12 bytes of each 24-byte record. The byte range is not checked here but in
// Finish, which also knows the block size.
bool Reader::ReadSegments(const Table& table) {
    for (int32_t i = 0; i < table.count; ++i) {
        const uint8_t* record = table.records + 24 * i;
        NativeSegment segment{U32(record), U32(record + 4), I32(record + 8)};
        if (segment.frames <= 0) {
            return Refuse("segment " + std::to_string(i) + " without frames");
        }
        m_tables->segments.push_back(segment);
        // Keeps the cue lists parallel to the segments and gives each one its first cue, the start
        // at frame 0.
        m_tables->cues.push_back({0});
    }
    return true;
}

// Appends each position to its segment's list in file order, without sorting. That order matters:
// Finish treats the first two positions as entry and exit point. The first 4 bytes of a record are
// not read.
bool Reader::ReadCues(const Table& table) {
    for (int32_t i = 0; i < table.count; ++i) {
        const uint8_t* record = table.records + 12 * i;
        const int32_t segment = I32(record + 4);
        const int32_t position = I32(record + 8);
        if (segment < 0 || segment >= static_cast<int32_t>(m_tables->segments.size())) {
            return Refuse("cue of segment " + std::to_string(segment) + " of " +
                          std::to_string(m_tables->segments.size()));
        }
        if (position < 0 || position >= m_tables->segments[static_cast<size_t>(segment)].frames) {
            return Refuse("cue " + std::to_string(position) + " past segment " + std::to_string(segment));
        }
        m_tables->cues[static_cast<size_t>(segment)].push_back(position);
    }
    return true;
}

bool Reader::ReadStates(const Table& table) {
    for (int32_t i = 0; i < table.count; ++i) {
        const uint8_t* record = table.records + 32 * i;
        const auto* name = reinterpret_cast<const char*>(record + 4);
        // The search is bounded by the field, so a name without a terminator is refused instead of
        // being read into the next record. The longest name is 27 bytes.
        const size_t length = strnlen(name, kStateNameBytes);
        if (length == kStateNameBytes) {
            return Refuse("state name without its end in " + std::to_string(kStateNameBytes) + " bytes");
        }
        // Stored unchecked because the playlists may come in a later chunk; Finish checks the
        // range.
        m_tables->statePlaylists.push_back(I32(record));
        m_tables->stateNumbers.emplace(std::string(name, length), i);
    }
    // A square table, one row per source state and one column per target. Cells that no transition
    // record fills keep their default values.
    m_tables->transitions.assign(static_cast<size_t>(table.count),
                                 std::vector<NativeTransition>(static_cast<size_t>(table.count)));
    m_transitionsPerState.assign(static_cast<size_t>(table.count), 0);
    return true;
}

// The target state is not taken from the record but from its order: the second record from state 0
// fills row 0, column 1. Records of different source states may be mixed, since each row has its
// own counter, but reordering those of one state would change their targets.
bool Reader::ReadTransitions(const Table& table) {
    const auto states = static_cast<int32_t>(m_tables->statePlaylists.size());
    for (int32_t i = 0; i < table.count; ++i) {
        const uint8_t* record = table.records + 16 * i;
        const int32_t from = I32(record);
        if (from < 0 || from >= states) {
            return Refuse("transition from state " + std::to_string(from) + " of " + std::to_string(states));
        }
        int32_t& to = m_transitionsPerState[static_cast<size_t>(from)];
        // Tested before the cell is written, because the counter is also the column index.
        if (to >= states) {
            return Refuse("more transitions from state " + std::to_string(from) + " than states");
        }
        m_tables->transitions[static_cast<size_t>(from)][static_cast<size_t>(to++)] = {I32(record + 8),
                                                                                      I32(record + 12)};
    }
    return true;
}

bool Reader::ReadRules(const Table& table) {
    for (int32_t i = 0; i < table.count; ++i) {
        const uint8_t* record = table.records + 36 * i;
        m_tables->rules.push_back({I32(record), I32(record + 4), I32(record + 8), I32(record + 12), F32(record + 16),
                                   F32(record + 20), F32(record + 24), F32(record + 28)});
    }
    return true;
}

// A playlist's number is its place in this table; states, groups and entries refer to it by that
// number.
bool Reader::ReadPlaylists(const Table& table) {
    for (int32_t i = 0; i < table.count; ++i) {
        const uint8_t* record = table.records + 8 * i;
        m_tables->playlists.Add(NativePlaylist(I32(record), I32(record + 4)));
    }
    return true;
}

// A group is numbered within its playlist by the order of its records, and entries use that
// number. A nonzero value at byte 8 makes the group random; only then is the value at byte 12
// used.
bool Reader::ReadGroups(const Table& table) {
    NativePlaylistSet& set = m_tables->playlists;
    for (int32_t i = 0; i < table.count; ++i) {
        const uint8_t* record = table.records + 24 * i;
        const int32_t playlist = I32(record);
        if (playlist < 0 || playlist >= static_cast<int32_t>(set.Count())) {
            return Refuse("group of playlist " + std::to_string(playlist) + " of " + std::to_string(set.Count()));
        }
        const int32_t passes = I32(record + 16);
        const int32_t picks = I32(record + 20);
        if (I32(record + 8) != 0) {
            set.Playlist(static_cast<size_t>(playlist))
                .AddGroup(std::make_unique<NativeRandomGroup>(passes, picks, I32(record + 12)));
        } else {
            set.Playlist(static_cast<size_t>(playlist)).AddGroup(std::make_unique<NativeSequentialGroup>(passes, picks));
        }
    }
    return true;
}

// Adds each record twice: as a choice of its playlist and as a number in one of that playlist's
// groups. Although the chunk table only demands "Grps" first, "Segm" must also come earlier, since
// without segments every segment number is out of range here.
bool Reader::ReadEntries(const Table& table) {
    NativePlaylistSet& set = m_tables->playlists;
    for (int32_t i = 0; i < table.count; ++i) {
        const uint8_t* record = table.records + 32 * i;
        const int32_t playlistNumber = I32(record);
        if (playlistNumber < 0 || playlistNumber >= static_cast<int32_t>(set.Count())) {
            return Refuse("entry of playlist " + std::to_string(playlistNumber) + " of " + std::to_string(set.Count()));
        }
        NativePlaylist& playlist = set.Playlist(static_cast<size_t>(playlistNumber));
        const int32_t entry = I32(record + 4);
        const int32_t group = I32(record + 8);
        const int32_t segment = I32(record + 12);
        const int32_t weight = I32(record + 28);
        // Groups refer to a choice by its number, so that number must equal the index AddChoice is
        // about to give it. Numbers start at 0 in each playlist, and records of different
        // playlists may be mixed.
        if (entry != static_cast<int32_t>(playlist.ChoiceCount())) {
            return Refuse("entry number " + std::to_string(entry) + " out of order");
        }
        if (group < 0 || group >= static_cast<int32_t>(playlist.GroupCount())) {
            return Refuse("entry of group " + std::to_string(group) + " of " + std::to_string(playlist.GroupCount()));
        }
        if (segment < 0 || segment >= static_cast<int32_t>(m_tables->segments.size())) {
            return Refuse("entry of segment " + std::to_string(segment) + " of " +
                          std::to_string(m_tables->segments.size()));
        }
        playlist.AddChoice({segment, 0, I32(record + 16), I32(record + 20), I32(record + 24)});
        NativeSegmentGroup& target = playlist.Group(static_cast<size_t>(group));
        if (target.IsRandom()) {
            // Weights count only in random groups; a sequential group ignores the field. Requiring
            // each to be positive means a group with an entry has a positive total.
            if (weight <= 0) {
                return Refuse("random entry of weight " + std::to_string(weight));
            }
            if (!static_cast<NativeRandomGroup&>(target).AddEntry(entry, weight)) {
                return Refuse("random group " + std::to_string(group) + " weighing more than " +
                              std::to_string(std::numeric_limits<int32_t>::max()));
            }
        } else {
            static_cast<NativeSequentialGroup&>(target).AddEntry(entry);
        }
    }
    return true;
}

// Walks the area from chunk to chunk: 8 bytes of tag and length, then the body. A chunk of length
// 12 moves the position by 20. Unknown tags are skipped, but a tail of 1 to 7 bytes is refused.
bool Reader::ReadChunks(const uint8_t* area, size_t size) {
    size_t at = 0;
    while (at < size) {
        if (size - at < 8) {
            return Refuse("chunk header past the chunk area");
        }
        const std::string tag(reinterpret_cast<const char*>(area + at), 4);
        const uint32_t length = U32(area + at + 4);
        // The check above guarantees at least 8 bytes, so the subtraction cannot wrap. Adding the
        // length to the position first could.
        if (length > size - at - 8) {
            return Refuse("\"" + tag + "\" chunk past the chunk area");
        }
        const uint8_t* body = area + at + 8;
        at += 8 + length;
        struct Known {
            const char* tag;
            int recordSize; // 0: no record table
            // Set where a parser indexes into or counts on the earlier table while reading.
            // References that Finish checks need no order.
            const char* after; // the table that must come first
            bool (Reader::*read)(const Table&);
        };
        static const Known kKnown[] = {
            {"Segm", 24, nullptr, &Reader::ReadSegments},      {"Cues", 12, "Segm", &Reader::ReadCues},
            {"Stat", 32, nullptr, &Reader::ReadStates},        {"Trsn", 16, "Stat", &Reader::ReadTransitions},
            {"Rule", 36, nullptr, &Reader::ReadRules},         {"Plst", 8, nullptr, &Reader::ReadPlaylists},
            {"Grps", 24, "Plst", &Reader::ReadGroups},         {"Grpe", 32, "Grps", &Reader::ReadEntries},
        };
        // These two have no record count in front, so they bypass the table below. Either may come
        // anywhere in the area.
        if (tag == "Afmt" || tag == "Msae") {
            if (Seen(tag.c_str())) {
                return Refuse("\"" + tag + "\" twice");
            }
            m_seen += tag;
            if (!(tag == "Afmt" ? ReadFormat(body, length) : ReadCoefficients(body, length))) {
                return false;
            }
            continue;
        }
        for (const Known& known : kKnown) {
            if (tag != known.tag) {
                continue;
            }
            if (Seen(known.tag)) {
                return Refuse("\"" + tag + "\" twice");
            }
            if (known.after != nullptr && !Seen(known.after)) {
                return Refuse("\"" + tag + "\" before \"" + known.after + "\"");
            }
            m_seen += tag;
            Table table;
            if (!ReadTable(known.tag, body, length, known.recordSize, &table) || !(this->*known.read)(table)) {
                return false;
            }
        }
    }
    return true;
}

// Runs after the last chunk, when references in both directions can be resolved. Cues,
// transitions, rules, groups and entries may be absent. The data size must already be in the
// tables, because segments are measured against it.
bool Reader::Finish() {
    NativeTables& tables = *m_tables;
    if (!m_hasFormat || !Seen("Segm") || !Seen("Stat") || !Seen("Plst")) {
        return Refuse("a needed chunk is missing");
    }
    if (tables.formatTag == kNativeMsAdpcm && tables.msCoefficients.empty()) {
        return Refuse("Microsoft ADPCM without \"Msae\"");
    }
    // One frame from each channel's 4-byte header plus two per remaining byte, shared by the
    // channels: a 72-byte stereo block gives 64 * 2 / 2 + 1 = 65. Used only for IMA ADPCM.
    const int imaFrames = (tables.blockAlign - 4 * tables.channels) * 2 / tables.channels + 1;
    for (size_t i = 0; i < tables.segments.size(); ++i) {
        const NativeSegment& segment = tables.segments[i];
        // Offsets count from the start of the data. The sum is taken in 64 bits so that two large
        // values cannot wrap into range.
        if (uint64_t{segment.offset} + segment.bytes > static_cast<uint64_t>(tables.dataBytes)) {
            return Refuse("segment " + std::to_string(i) + " past the data");
        }
        int64_t stored = 0; // frames the segment's bytes can hold
        // Rounded up, so a shortened last block counts as a full one: 100 bytes in blocks of 36
        // make 3.
        const int64_t blocks = (int64_t{segment.bytes} + tables.blockAlign - 1) / tables.blockAlign;
        if (tables.formatTag == kNativeImaAdpcm) {
            stored = blocks * imaFrames;
        } else if (tables.formatTag == kNativeMsAdpcm) {
            stored = blocks * tables.msSamplesPerBlock;
        } else {
            stored = segment.bytes / static_cast<uint32_t>(tables.blockAlign);
        }
        // Also refuses a segment of zero bytes, since it stores 0 frames and its frame count is at
        // least 1.
        if (segment.frames > stored) {
            return Refuse("segment " + std::to_string(i) + " longer than its data");
        }
    }
    const auto playlists = static_cast<int32_t>(tables.playlists.Count());
    for (size_t i = 0; i < tables.statePlaylists.size(); ++i) {
        const int32_t playlist = tables.statePlaylists[i];
        if (playlist < 0 || playlist >= playlists) {
            return Refuse("state " + std::to_string(i) + " plays playlist " + std::to_string(playlist) + " of " +
                          std::to_string(playlists));
        }
    }
    for (const auto& row : tables.transitions) {
        for (const NativeTransition& transition : row) {
            // The value -1 is accepted beside the rule numbers, and is the only one accepted when
            // the file has no rules. Cells left at their defaults pass through this check too.
            if (transition.rule < -1 || transition.rule >= static_cast<int32_t>(tables.rules.size())) {
                return Refuse("transition rule " + std::to_string(transition.rule) + " of " +
                              std::to_string(tables.rules.size()));
            }
        }
    }
    for (size_t p = 0; p < tables.playlists.Count(); ++p) {
        NativePlaylist& playlist = tables.playlists.Playlist(p);
        for (size_t g = 0; g < playlist.GroupCount(); ++g) {
            const NativeSegmentGroup& group = playlist.Group(g);
            // Catches random groups that received no entry, whose total stays at zero. Sequential
            // groups are not checked for entries.
            if (group.IsRandom() && static_cast<const NativeRandomGroup&>(group).TotalWeight() <= 0) {
                return Refuse("random group " + std::to_string(g) + " of playlist " + std::to_string(p) +
                              " without weight");
            }
        }
    }
    // Start, entry point, exit point, sync points, end of the audio.
    for (size_t i = 0; i < tables.cues.size(); ++i) {
        std::vector<int32_t>& cues = tables.cues[i];
        const int32_t last = tables.segments[i].frames - 1;
        // The first test leads into the second, so each list ends with at least four cues. For
        // 1000 frames, no cues give 0, 0, 999, 999; a cue at 200 gives 0, 200, 999, 999; cues at
        // 200, 800 and 500 give 0, 200, 800, 500, 999.
        if (cues.size() == 1) {
            cues.push_back(0);
        }
        if (cues.size() <= 2) {
            cues.push_back(last);
        }
        cues.push_back(last);
    }
    return true;
}

} // namespace

// Fails silently when the tag does not match, as the stream may hold another format; once it
// matches, failures are logged. The stream position is not restored, so a caller that goes on
// reading must seek first.
bool ReadNativeFile(StreamCursor& stream, NativeTables* tables) {
    if (stream.Tell() != 0 && stream.Seek(0, 0) != 0) {
        return false;
    }
    uint8_t start[8];
    if (stream.Read(start, 8) != 8 || std::memcmp(start, "SnqN", 4) != 0) {
        return false; // not a native music file
    }
    Reader reader(tables);
    if (U32(start + 4) != kHeaderSize) {
        return reader.Refuse("header size " + std::to_string(U32(start + 4)));
    }
    uint8_t header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize) {
        return reader.Refuse("header cut short");
    }
    const uint32_t dataOffset = U32(header + 12);
    // The size is found by seeking to the end, which is why the chunk area is later reached by an
    // absolute seek.
    const int fileSize = stream.Seek(0, 2) == 0 ? stream.Tell() : -1;
    // The lower bound of 32 keeps the area size from wrapping below zero. The upper bound limits
    // the buffer to the file's size and makes the later casts to signed values fit.
    if (dataOffset < kChunkAreaStart + kBytesBeforeData || fileSize < 0 || dataOffset > static_cast<uint32_t>(fileSize)) {
        return reader.Refuse("data offset " + std::to_string(dataOffset) + " outside the file");
    }
    // A data offset of 1000 leaves 1000 - 24 - 8 = 968 bytes of chunks. An offset of 32 leaves
    // none, and Finish then refuses the file for its missing chunks.
    const size_t areaSize = dataOffset - kChunkAreaStart - kBytesBeforeData;
    std::vector<uint8_t> area(areaSize);
    if (stream.Seek(kChunkAreaStart, 0) != 0 ||
        (areaSize > 0 && stream.Read(area.data(), static_cast<int>(areaSize)) != static_cast<int>(areaSize))) {
        return reader.Refuse("chunk area cut short");
    }
    tables->dataOffset = static_cast<int32_t>(dataOffset);
    // Set before the reader runs because Finish compares the segments with it.
    tables->dataBytes = fileSize - static_cast<int32_t>(dataOffset);
    if (!reader.ReadChunks(area.data(), areaSize) || !reader.Finish()) {
        return false;
    }
    return true;
}

} // namespace sonq
