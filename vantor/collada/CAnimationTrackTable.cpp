/*
 * Turns the animation segments and tracks of a loaded database into flat records that evaluation
 * can read without further checks. Segments are read first, because each track is then tested
 * against the key buffers of every segment held in the file; a track that fails keeps its place
 * but loses its class. The tables point into shared storage vectors and into the file's own
 * memory, so the file must stay loaded while they are used, and a new build invalidates every
 * pointer handed out before.
 */
#include "vantor/collada/CAnimationTrackTable.h"

#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/findKey.h"
#include "vantor/collada/getTrackClass.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace vantor::collada {

namespace {

// The entries of a segment's key buffers, appended to the table's storage; false when an entry is damaged.
bool readKeyBufferEntries(const TResRef<SKeyBuffers>& stored, std::vector<SKeyBuffer>& out, const char*& fault) {
    const uint32_t count = stored.get(SKeyBuffers::count);
    if (count == 0) {
        return true;
    }
    const TResTableRef<SKeyBufferEntry> entries(stored.advanced(SKeyBuffers::kEntriesOffset),
                                                count > INT32_MAX ? -1 : static_cast<int32_t>(count));
    // The table's size is compared with the stored count, so a table cut short is reported rather
    // than read in part.
    if (entries.size() != static_cast<int32_t>(count)) {
        fault = "its entries run past their block";
        return false;
    }
    for (int32_t i = 0; i < entries.size(); ++i) {
        const uint32_t size = entries[i].get(SKeyBufferEntry::size);
        const CResRef data = entries[i].get(SKeyBufferEntry::data);
        // An empty buffer still takes a slot, since samplers name buffers by index and dropping
        // one would shift those after it.
        if (size == 0) {
            out.push_back({nullptr, 0});
            continue;
        }
        if (!data || data.bytesLeft() < size) {
            fault = "a buffer runs past its block";
            return false;
        }
        if (data.isInChunk()) {
            // Chunk data can be released while the database stays loaded.
            fault = "a buffer lies in chunk data";
            return false;
        }
        // Only the address is kept, not a copy of the data.
        out.push_back({data.bytes(), size});
    }
    return true;
}

STrackSampler readTrackSampler(const TResRef<SAnimationSampler>& sampler, const TResRef<SChannel>& channel) {
    STrackSampler out;
    out.interpolate = sampler.get(SAnimationSampler::interpolate);
    out.timeEncoding = sampler.get(SAnimationSampler::timeEncoding);
    out.timeBuffer = sampler.get(SAnimationSampler::timeBuffer);
    out.elementKind = sampler.get(SAnimationSampler::elementKind);
    out.componentCount = sampler.get(SAnimationSampler::componentCount);
    out.valueBuffer = sampler.get(SAnimationSampler::valueBuffer);
    out.valueOffset = sampler.get(SAnimationSampler::valueOffset);
    out.valueStride = sampler.get(SAnimationSampler::valueStride);
    out.channelType = channel.get(SChannel::kind);
    return out;
}

// Up to `capacity` floats of a float array the record points to; answers how many the file holds.
uint32_t copyTrackFloats(const TResRef<SFloatValue>& values, float* out, uint32_t capacity) {
    // Whole floats only: with 10 bytes left and a capacity of 4, two floats are copied and the
    // last 2 bytes ignored.
    const uint32_t count = std::min(values.bytesLeft() / 4, capacity);
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = decodeLittleEndian<float>(values.bytes() + 4 * i);
    }
    return count;
}

// Without a target info the record keeps its initial values and hasTargetInfo is false, which
// findTrackFault rejects only for a class that reads a default value.
void readTargetInfo(const TResRef<SAnimationTargetInfo>& info, STrackRecord& track) {
    track.hasTargetInfo = static_cast<bool>(info);
    if (!info) {
        return;
    }
    track.componentMask = info.get(SAnimationTargetInfo::componentMask);
    track.targetComponentCount = info.get(SAnimationTargetInfo::componentCount);
    const TResRef<SFloatValue> value = info.get(SAnimationTargetInfo::defaultValue);
    if (value) {
        // The size is what remains in the block, capped by the record's array, so it is an upper
        // bound on what may be read and not the value's own length. The bytes stay untyped,
        // because only the track class knows the value type.
        track.defaultBytes = std::min(value.bytesLeft(), STrackRecord::kMaxDefaultBytes);
        std::memcpy(track.defaultValue, value.bytes(), track.defaultBytes);
    }
}

void readQuantization(const TResRef<SAnimationQuantization>& quantization, STrackRecord& track) {
    if (!quantization) {
        return;
    }
    track.encoding = quantization.get(SAnimationQuantization::encoding);
    const uint32_t scales = copyTrackFloats(quantization.get(SAnimationQuantization::scales), track.scales,
                                            STrackRecord::kMaxQuantizedComponents);
    const uint32_t offsets = copyTrackFloats(quantization.get(SAnimationQuantization::offsets), track.offsets,
                                             STrackRecord::kMaxQuantizedComponents);
    // A component needs both a scale and an offset, so the shorter list decides: 3 scales and 2
    // offsets give 2 usable components.
    track.quantizedComponents = std::min(scales, offsets);
}

// The samplers a class reads: every one, or the first.
int32_t checkedSamplerCount(const STrackRecord& track, const CAnimationTrackEx::SKeyLayout& layout) {
    // The minimum with 1 yields 0 for a track without samplers, so the checking loops never touch
    // a sampler that is not there.
    return layout.everySampler ? track.samplerCount : std::min(track.samplerCount, 1);
}

} // namespace

// Everything is emptied before reading, so no record of an earlier build survives. The segments
// must come before the tracks, because readTracks checks each track against m_segments.
void CAnimationTrackTable::build(const TResRef<SResRoot>& root, const char* fileName) {
    m_tracks.clear();
    m_samplers.clear();
    m_segments.clear();
    m_keyBuffers.clear();
    m_segmentData.reset();
    readSegments(root, fileName);
    readTracks(root, fileName);
}

// A record is returned even for a skipped track, so callers have to test its trackClass before
// evaluating it.
const STrackRecord* CAnimationTrackTable::getTrack(int32_t index) const {
    return index >= 0 && index < getTrackCount() ? &m_tracks[static_cast<std::size_t>(index)] : nullptr;
}

// Works for streamed segments too, whose holder exists but has no key buffers from here; the bound
// on m_segments suits m_segmentData because both have the same length.
SAnimationSegmentData* CAnimationTrackTable::getSegmentData(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_segments.size()) {
        return nullptr;
    }
    return &m_segmentData[static_cast<std::size_t>(index)];
}

// Null stands for a bad index as well as for a segment that is streamed, has no stored key buffers
// or was found damaged.
const SKeyBufferTable* CAnimationTrackTable::getSegmentKeyBuffers(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_segments.size()) {
        return nullptr;
    }
    const SSegmentKeys& segment = m_segments[static_cast<std::size_t>(index)];
    return segment.present ? &segment.table : nullptr;
}

void CAnimationTrackTable::readSegments(const TResRef<SResRoot>& root, const char* fileName) {
    const TResTableRef<SAnimationSegment> segments = root.get(SResRoot::segments).get(SAnimationSegmentTable::segments);
    m_segments.resize(static_cast<std::size_t>(segments.size()));
    // Offsets are remembered instead of pointers because m_keyBuffers may move while it grows.
    std::vector<std::size_t> firstEntries(m_segments.size());
    for (int32_t i = 0; i < segments.size(); ++i) {
        const TResRef<SAnimationSegment> segment = segments[i];
        const TResRef<SKeyBuffers> stored = segment.get(SAnimationSegment::keyBuffers);
        // A nonzero stream offset or size marks a streamed segment. It is left not present, so the
        // tracks are not checked against its keys here.
        if (segment.get(SAnimationSegment::streamOffset) != 0 || segment.get(SAnimationSegment::streamSize) != 0 ||
            !stored) {
            continue;
        }
        const std::size_t first = m_keyBuffers.size();
        const char* fault = nullptr;
        if (!readKeyBufferEntries(stored, m_keyBuffers, fault)) {
            // Removes the entries appended before the fault was met, so the storage holds only
            // buffers of intact segments.
            m_keyBuffers.resize(first);
            os::Printer::logf(ELL_ERROR, "database %s: key buffers of animation segment %d are damaged: %s", fileName,
                              i, fault);
            continue;
        }
        SSegmentKeys& keys = m_segments[static_cast<std::size_t>(i)];
        keys.present = true;
        keys.table.count = static_cast<uint32_t>(m_keyBuffers.size() - first);
        firstEntries[static_cast<std::size_t>(i)] = first;
    }
    // The storage is complete: point the tables into it.
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        // A present segment may have no buffers; its first offset can then equal the storage size,
        // which must not be indexed.
        if (m_segments[i].present && m_segments[i].table.count > 0) {
            m_segments[i].table.buffers = &m_keyBuffers[firstEntries[i]];
        }
    }
    // The data holders: a segment held in the file is present for as long as the file is loaded.
    m_segmentData.reset(new SAnimationSegmentData[m_segments.size()]);
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const TResRef<SAnimationSegment> segment = segments[static_cast<int32_t>(i)];
        SAnimationSegmentData& data = m_segmentData[i];
        data.relocationCount = segment.get(SAnimationSegment::relocationCount);
        data.streamOffset = segment.get(SAnimationSegment::streamOffset);
        data.size = segment.get(SAnimationSegment::streamSize);
        if (m_segments[i].present) {
            // The holder points at the table inside m_segments, so that vector must not be resized
            // afterwards.
            data.keyBuffers = &m_segments[i].table;
            // This one reference stands for the file itself, so balanced grabs and releases never
            // bring the count to zero. It is stored after keyBuffers with release order, so a
            // thread that sees it through an acquire load also sees the pointer.
            data.referenceCount.store(1, std::memory_order_release);
        }
    }
}

void CAnimationTrackTable::readTracks(const TResRef<SResRoot>& root, const char* fileName) {
    const TResTableRef<SAnimation> tracks = root.get(SResRoot::tracks);
    std::size_t samplerTotal = 0;
    for (int32_t i = 0; i < tracks.size(); ++i) {
        samplerTotal += static_cast<std::size_t>(tracks[i].get(SAnimation::samplers).size());
    }
    // Reserved whole, so that the records' sampler pointers stay valid.
    m_samplers.reserve(samplerTotal);
    m_tracks.resize(static_cast<std::size_t>(tracks.size()));
    for (int32_t i = 0; i < tracks.size(); ++i) {
        const TResRef<SAnimation> record = tracks[i];
        STrackRecord& track = m_tracks[static_cast<std::size_t>(i)];
        track.record = record;
        const TResTableRef<SAnimationSampler> samplers = record.get(SAnimation::samplers);
        const TResTableRef<SChannel> channels = record.get(SAnimation::channels);
        // Taken before this track's samplers are appended, so it marks where they will start:
        // after a first track with 2 samplers, the second track points at element 2.
        track.samplers = m_samplers.data() + m_samplers.size();
        track.samplerCount = samplers.size();
        for (int32_t s = 0; s < samplers.size(); ++s) {
            m_samplers.push_back(readTrackSampler(samplers[s], channels[s]));
        }
        readTargetInfo(record.get(SAnimation::targetInfo), track);
        readQuantization(record.get(SAnimation::quantization), track);

        track.trackClass = getTrackClass(record);
        // Without a class there is no key layout to check against, so the record stays in place,
        // unusable, and later tracks keep their file index.
        if (track.trackClass == nullptr) {
            continue;
        }
        const char* fault = findTrackFault(track);
        for (const SSegmentKeys& segment : m_segments) {
            // The track's own faults are looked for first, because findKeyFault relies on a
            // sampler being there. One bad segment is enough to skip the track for all of them,
            // and the first fault found is the one logged.
            if (fault == nullptr && segment.present) {
                fault = findKeyFault(track, segment.table);
            }
        }
        if (fault != nullptr) {
            const char* name = record.get(SAnimation::name);
            os::Printer::logf(ELL_ERROR, "database %s: animation track %d \"%s\" is skipped: %s", fileName, i,
                              name != nullptr ? name : "", fault);
            track.trackClass = nullptr;
        }
    }
}

// Checks what does not depend on a segment, and needs trackClass to be set. Returns the text for
// the log, or null when the track is sound.
const char* CAnimationTrackTable::findTrackFault(const STrackRecord& track) {
    const CAnimationTrackEx::SKeyLayout layout = track.trackClass->getKeyLayout();
    if (track.samplerCount < 1) {
        return "it has no sampler";
    }
    for (int32_t s = 0; s < checkedSamplerCount(track, layout); ++s) {
        const STrackSampler& sampler = track.samplers[s];
        if (sampler.componentCount < 1 || sampler.componentCount > 4) {
            return "a sampler's component count is not 1 to 4";
        }
        if (sampler.elementKind != 1 && sampler.elementKind != 6) {
            return "a sampler's element kind is neither 1 (bytes) nor 6 (floats)";
        }
    }
    // More components than the class reads are accepted, and a class that reads none passes with
    // no quantization at all.
    if (track.quantizedComponents < layout.quantizedComponents) {
        return "its quantization lacks scales or offsets";
    }
    if (layout.defaultBytes > 0 && (!track.hasTargetInfo || track.defaultBytes < layout.defaultBytes)) {
        return "its default value is missing or short";
    }
    return nullptr;
}

// Proves that the keys a search can find stay inside the value buffers of one segment, for each
// sampler the class reads. It returns the first fault as text, or null.
const char* CAnimationTrackTable::findKeyFault(const STrackRecord& track, const SKeyBufferTable& keyBuffers) {
    const CAnimationTrackEx::SKeyLayout layout = track.trackClass->getKeyLayout();
    uint64_t firstKeyCount = 0;
    for (int32_t s = 0; s < checkedSamplerCount(track, layout); ++s) {
        const STrackSampler& sampler = track.samplers[s];
        const SKeyBuffer* times = keyBuffers.find(sampler.timeBuffer);
        if (times == nullptr) {
            return "a time buffer index lies outside the key buffers";
        }
        // With the whole-key test below, this ensures at least one key; a count of 0 would make
        // readKeys - 1 wrap around.
        if (times->size == 0) {
            return "a time buffer is empty";
        }
        // An unknown time encoding finds no key: only key 0 is read.
        const uint32_t width = getKeyTimeWidth(sampler.timeEncoding);
        if (width != 0 && times->size % width != 0) {
            return "a time buffer does not hold whole key times";
        }
        const uint64_t keyCount = width != 0 ? times->size / width : 1;
        if (s == 0) {
            firstKeyCount = keyCount;
        }
        const SKeyBuffer* values = keyBuffers.find(sampler.valueBuffer);
        if (values == nullptr) {
            return "a value buffer index lies outside the key buffers";
        }
        // The keys of the first sampler's search index every sampler the class reads.
        const uint64_t readKeys = std::max(keyCount, firstKeyCount);
        // The end of the last key's value, computed in 64 bits so that a large stride cannot wrap.
        // With 5 keys, offset 8, stride 12 and 12 bytes per key it is 8 + 4 x 12 + 12 = 68, so a
        // buffer of 68 bytes passes and one of 67 fails. The last key needs only its own bytes,
        // not a full stride.
        const uint64_t end = sampler.valueOffset + (readKeys - 1) * sampler.valueStride + layout.keyBytes;
        if (end > values->size) {
            return "key values run past their buffer";
        }
    }
    return nullptr;
}

} // namespace vantor::collada
