#pragma once

#include "vantor/collada/SKeyBufferTable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::io {
class IReadFile;
}

namespace vantor::collada {

class CAnimationTrackTable;

// The key data of one animation segment read from a stream file into a block of its own. The record in the file
// is n relocation words, then the data: relocation word i, at byte 4 x i of the record, is the distance from
// itself to a 32-bit field of the data, and that field holds the distance from itself to a byte of the data. The
// data starts with the key buffers: a count, then one entry {byte size, distance from the entry's distance field
// to the buffer's first byte} per buffer. Nothing is turned into an address inside the block: every relocation
// word, the field it names, that field's target and every key buffer are checked against the block when it is
// read, and the key buffers are then reached through the table built beside it.
class CStreamedAnimationSegment {
public:
    CStreamedAnimationSegment(const CStreamedAnimationSegment&) = delete;
    CStreamedAnimationSegment& operator=(const CStreamedAnimationSegment&) = delete;

    // Reads the record at the stream offset (relocationCount words, then size bytes of data) and checks it, and
    // every track of the table against its key buffers. Null when the record does not lie in the file, the read
    // falls short, or something in it points outside the data; fault then says why.
    static std::unique_ptr<CStreamedAnimationSegment> load(io::IReadFile& file, uint32_t streamOffset,
                                                           uint32_t relocationCount, uint32_t size,
                                                           const CAnimationTrackTable& tracks, const char*& fault);

    const SKeyBufferTable& getKeyBuffers() const { return m_table; }
    uint32_t getSize() const { return static_cast<uint32_t>(m_data.size()); }

private:
    CStreamedAnimationSegment() = default;

    // Why the relocation words or the key buffers do not fit the data; null when they do.
    static const char* checkRelocations(const std::vector<uint8_t>& relocations, const std::vector<uint8_t>& data);
    const char* readKeyBuffers();

    std::vector<uint8_t> m_data;
    std::vector<SKeyBuffer> m_buffers;
    SKeyBufferTable m_table;
};

} // namespace vantor::collada
