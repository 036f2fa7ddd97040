#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SAnimationSegmentData.h"
#include "vantor/collada/SKeyBufferTable.h"
#include "vantor/collada/STrackRecord.h"
#include "vantor/collada/TResRef.h"

#include <memory>
#include <vector>

namespace vantor::collada {

// The animation tracks of one loaded database as the key code reads them, resolved once when the file is:
// one STrackRecord per stored track record, in order, with the class that serves it, the key buffers
// of the segments whose data lies in the file, and the data holder of every segment (SAnimationSegmentData). Every
// track is checked here, against its class and against each of those key buffers, so that evaluation reads keys without
// checks; a track that fails keeps no class (logged) and is skipped like a track of an unknown type.
class CAnimationTrackTable {
public:
    CAnimationTrackTable() = default;
    CAnimationTrackTable(const CAnimationTrackTable&) = delete;
    CAnimationTrackTable& operator=(const CAnimationTrackTable&) = delete;

    // Reads the tracks and segments of the root block; fileName names the file in log lines.
    void build(const TResRef<SResRoot>& root, const char* fileName);

    int32_t getTrackCount() const { return static_cast<int32_t>(m_tracks.size()); }
    // Null out of range.
    const STrackRecord* getTrack(int32_t index) const;
    // The key buffers of segment `index` when its data lies in the file (stream offset and size 0); null
    // for a streamed segment, one without data, one whose key buffers are damaged, or out of range.
    const SKeyBufferTable* getSegmentKeyBuffers(int32_t index) const;
    int32_t getSegmentCount() const { return static_cast<int32_t>(m_segments.size()); }
    // The data holder of segment `index`; null out of range. Its counts and loaded data change while the
    // database stays loaded (the streaming manager keeps them).
    SAnimationSegmentData* getSegmentData(int32_t index) const;

    // Why a track's record does not fit its class (sampler shape, quantization, default value); null when
    // it fits.
    static const char* findTrackFault(const STrackRecord& track);
    // Why a track's keys do not fit a segment's key buffers (buffer indices, time buffer size, key values
    // past their buffer); null when every key the class can read lies inside them. Streamed segments are
    // checked with it when they load.
    static const char* findKeyFault(const STrackRecord& track, const SKeyBufferTable& keyBuffers);

private:
    struct SSegmentKeys {
        bool present = false;
        SKeyBufferTable table;
    };

    void readSegments(const TResRef<SResRoot>& root, const char* fileName);
    void readTracks(const TResRef<SResRoot>& root, const char* fileName);

    std::vector<STrackRecord> m_tracks;
    std::vector<STrackSampler> m_samplers;
    std::vector<SSegmentKeys> m_segments;
    std::vector<SKeyBuffer> m_keyBuffers;
    // One per segment; not movable (their counts are atomic).
    std::unique_ptr<SAnimationSegmentData[]> m_segmentData;
};

} // namespace vantor::collada
