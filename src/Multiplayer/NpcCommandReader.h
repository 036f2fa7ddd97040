#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Reads message 117's fields in place. A read past the end gives 0 and sets the overflow flag, which no later read
// clears: the stream stops there instead of reading zeros for ever.
class NpcCommandReader {
public:
    NpcCommandReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    uint8_t ReadByte() { return Fits(1) ? m_bytes[m_position++] : 0; }
    uint16_t ReadShort() {
        if (!Fits(2)) {
            return 0;
        }
        const uint16_t value = static_cast<uint16_t>(m_bytes[m_position] << 8 | m_bytes[m_position + 1]);
        m_position += 2;
        return value;
    }
    uint32_t ReadWord() {
        if (!Fits(4)) {
            return 0;
        }
        const uint32_t high = ReadShort();
        return high << 16 | ReadShort();
    }
    // Least significant byte first, as the packets' floats travel.
    float ReadFloat() {
        if (!Fits(4)) {
            return 0.0f;
        }
        uint32_t bits = 0;
        for (int i = 3; i >= 0; --i) {
            bits = bits << 8 | m_bytes[m_position + static_cast<size_t>(i)];
        }
        m_position += 4;
        return std::bit_cast<float>(bits);
    }

    bool HasOverflow() const { return m_overflow; }
    bool AtEnd() const { return m_position >= m_size; }
    size_t GetPosition() const { return m_position; }

private:
    bool Fits(size_t count) {
        if (m_overflow || m_size - m_position < count) {
            m_overflow = true;
            return false;
        }
        return true;
    }

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_position = 0;
    bool m_overflow = false;
};
