#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BKBaseLib {

// The growable bytes the transport hands between its layers: writes append at the write position and
// grow the store; reads take from the read position. A read past the stored bytes is refused (false)
// and moves nothing.
class ByteBuffer {
public:
    static constexpr size_t kReservedBytes = 4096;

    ByteBuffer() { m_bytes.reserve(kReservedBytes); }
    virtual ~ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = default;
    ByteBuffer& operator=(const ByteBuffer&) = default;

    // False, nothing read, when fewer than length bytes follow the read position.
    bool Read(void* destination, uint32_t length);
    // Null data or length 0 writes nothing.
    void Write(const void* data, uint32_t length);
    // Appends length bytes of source from position (from the source's read position when position is
    // outside its bytes); false, nothing appended, when the source holds too few.
    bool AppendFrom(const ByteBuffer& source, int64_t position, uint32_t length);

    uint32_t readPosition() const { return m_readPosition; }
    uint32_t writePosition() const { return m_writePosition; }
    size_t size() const { return m_bytes.size(); }
    const uint8_t* data() const { return m_bytes.data(); }

private:
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
    std::vector<uint8_t> m_bytes;
};

} // namespace BKBaseLib
