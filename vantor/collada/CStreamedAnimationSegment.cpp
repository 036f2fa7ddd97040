/*
 * Loads one animation segment's key data from a stream file and proves it consistent before
 * handing it out. The load first fits the record into the file, then reads the words and the data,
 * checks the relocations, builds the key-buffer table and lastly tests the tracks against that
 * table. The first failing step sets the fault text and the half-built segment is dropped.
 */
#include "vantor/collada/CStreamedAnimationSegment.h"

#include "vantor/collada/CAnimationTrackTable.h"
#include "vantor/collada/ResRecordFields.h"
#include "vantor/io/IReadFile.h"

#include <limits>

namespace vantor::collada {

namespace {

// Reads count bytes at the offset; false on a short read.
bool readStreamBytes(io::IReadFile& file, uint64_t offset, std::vector<uint8_t>& out) {
    if (out.empty()) {
        return true;
    }
    // The narrowing casts hold because load has already kept the end of the record within the
    // file's int32_t size.
    return file.readAt(out.data(), static_cast<int32_t>(out.size()), static_cast<int32_t>(offset)) ==
           static_cast<int32_t>(out.size());
}

} // namespace

std::unique_ptr<CStreamedAnimationSegment> CStreamedAnimationSegment::load(io::IReadFile& file, uint32_t streamOffset,
                                                                           uint32_t relocationCount, uint32_t size,
                                                                           const CAnimationTrackTable& tracks,
                                                                           const char*& fault) {
    // readKeyBuffers decodes the leading count without a test of its own, so four bytes must be
    // there.
    if (size < 4) {
        fault = "its data is too small to hold key buffers";
        return nullptr;
    }
    // Summed in 64 bits, so that large 32-bit counts and sizes cannot wrap round and pass the test
    // against the file size.
    const uint64_t relocationBytes = 4 * uint64_t{relocationCount};
    const uint64_t end = uint64_t{streamOffset} + relocationBytes + size;
    const int32_t fileSize = file.getSize();
    if (fileSize < 0 || end > static_cast<uint64_t>(fileSize)) {
        fault = "its record runs past the end of the stream file";
        return nullptr;
    }
    std::vector<uint8_t> relocations(static_cast<std::size_t>(relocationBytes));
    std::unique_ptr<CStreamedAnimationSegment> segment(new CStreamedAnimationSegment);
    segment->m_data.resize(size);
    if (!readStreamBytes(file, streamOffset, relocations) ||
        !readStreamBytes(file, streamOffset + relocationBytes, segment->m_data)) {
        fault = "the stream file gave fewer bytes than its record holds";
        return nullptr;
    }
    // Order matters: findKeyFault reads m_table, which exists only once readKeyBuffers has
    // succeeded. On success the fault ends up null, whatever the caller had in it.
    fault = checkRelocations(relocations, segment->m_data);
    if (fault == nullptr) {
        fault = segment->readKeyBuffers();
    }
    for (int32_t i = 0; fault == nullptr && i < tracks.getTrackCount(); ++i) {
        const STrackRecord* track = tracks.getTrack(i);
        if (track->trackClass != nullptr) {
            fault = CAnimationTrackTable::findKeyFault(*track, segment->m_table);
        }
    }
    return fault == nullptr ? std::move(segment) : nullptr;
}

const char* CStreamedAnimationSegment::checkRelocations(const std::vector<uint8_t>& relocations,
                                                        const std::vector<uint8_t>& data) {
    // Positions in the record: the words first, then the data.
    const int64_t dataStart = static_cast<int64_t>(relocations.size());
    const int64_t dataEnd = dataStart + static_cast<int64_t>(data.size());
    for (std::size_t word = 0; word < relocations.size(); word += 4) {
        // With one word, the data starts at 4. A word of 12 names the field at 0 + 12 = 12, which
        // is byte 8 of the data; if that field holds 4, its target is 16, byte 12 of the data.
        const int64_t field = static_cast<int64_t>(word) + decodeLittleEndian<int32_t>(&relocations[word]);
        if (field < dataStart || field + 4 > dataEnd || (field - dataStart) % 4 != 0) {
            return "a relocation word names a field outside its data";
        }
        const auto fieldInData = static_cast<std::size_t>(field - dataStart);
        const int64_t target = field + decodeLittleEndian<int32_t>(&data[fieldInData]);
        if (target < dataStart || target >= dataEnd) {
            return "a relocated field points outside its data";
        }
    }
    return nullptr;
}

const char* CStreamedAnimationSegment::readKeyBuffers() {
    const uint64_t size = m_data.size();
    const uint32_t count = decodeLittleEndian<uint32_t>(m_data.data());
    // Tested before the resize, so a wild count cannot ask for a huge table; it also keeps every
    // entry read in the loop inside the data.
    if (4 + 8 * uint64_t{count} > size) {
        return "its key-buffer entries run past its data";
    }
    m_buffers.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = 4 + 8 * i;
        const uint32_t bytes = decodeLittleEndian<uint32_t>(&m_data[entry]);
        // The distance is counted from its own field, the entry's second word.
        const int64_t start = int64_t{entry} + 4 + decodeLittleEndian<int32_t>(&m_data[entry + 4]);
        // An empty buffer keeps its default slot, so later buffers keep their index; its distance
        // is not checked.
        if (bytes == 0) {
            continue;
        }
        if (start < 0 || static_cast<uint64_t>(start) + bytes > size) {
            return "a key buffer runs outside its data";
        }
        m_buffers[i] = {m_data.data() + start, bytes};
    }
    // The table points into m_buffers, whose entries point into m_data, so neither vector may be
    // resized from here on.
    m_table = {m_buffers.data(), count};
    return nullptr;
}

} // namespace vantor::collada
