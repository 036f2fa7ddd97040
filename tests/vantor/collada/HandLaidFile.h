#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tests {

// A file of one data block after the header (60 bytes) and the relocation table: records are placed in the block
// one after another (4-byte aligned), words written at byte offsets of a record, and pointer fields listed for
// relocation. Offsets in the file are the file positions (base 0).
class HandLaidFile {
public:
    // A zeroed record of that many bytes; its position in the block.
    uint32_t place(uint32_t size) {
        const auto at = static_cast<uint32_t>(m_block.size());
        m_block.resize(m_block.size() + ((size + 3) & ~3u), '\0');
        return at;
    }
    // A text as the format keeps it: its length with the terminating zero, then its characters; the position of
    // the characters.
    uint32_t text(const std::string& characters) {
        const uint32_t at = place(4 + static_cast<uint32_t>(characters.size()) + 1);
        word(at, static_cast<uint32_t>(characters.size()) + 1);
        std::memcpy(m_block.data() + at + 4, characters.data(), characters.size());
        return at + 4;
    }
    void word(uint32_t at, uint32_t value) {
        for (uint32_t i = 0; i < 4; ++i) {
            m_block[at + i] = static_cast<char>(value >> (8 * i));
        }
    }
    void half(uint32_t at, uint16_t value) {
        m_block[at] = static_cast<char>(value);
        m_block[at + 1] = static_cast<char>(value >> 8);
    }
    void byte(uint32_t at, uint8_t value) { m_block[at] = static_cast<char>(value); }
    void pointer(uint32_t at, uint32_t target) {
        m_pointers.push_back(at);
        m_targets.push_back(target);
    }

    // Header, relocation table (the header's table field and root pointer first), an empty parent name, the
    // version text, then the block; the root record is the block's first.
    std::string write(uint32_t root) {
        const auto relocations = static_cast<uint32_t>(2 + m_pointers.size());
        const uint32_t strings = 60 + 4 * relocations;
        const uint32_t blockStart = strings + 8;
        std::string block = m_block;
        const auto put = [&](std::string& bytes, uint32_t at, uint32_t value) {
            for (uint32_t i = 0; i < 4; ++i) {
                bytes[at + i] = static_cast<char>(value >> (8 * i));
            }
        };
        for (std::size_t i = 0; i < m_pointers.size(); ++i) {
            put(block, m_pointers[i], blockStart + m_targets[i]);
        }
        const auto total = static_cast<uint32_t>(blockStart + block.size());
        std::string file(60, '\0');
        std::memcpy(file.data(), "BRES", 4);
        const uint32_t header[] = {0,       60, total, relocations, 0, 60, strings, blockStart + root,
                                   strings, 0,  0,     0,           0, 0};
        for (uint32_t i = 0; i < 14; ++i) {
            put(file, 4 + 4 * i, header[i]);
        }
        std::string table(4 * relocations, '\0');
        put(table, 0, 24);
        put(table, 4, 32);
        for (std::size_t i = 0; i < m_pointers.size(); ++i) {
            put(table, 8 + 4 * static_cast<uint32_t>(i), blockStart + m_pointers[i]);
        }
        std::string parent(8, '\0');
        put(parent, 0, 1);
        return file + table + parent + block;
    }

private:
    std::string m_block;
    std::vector<uint32_t> m_pointers;
    std::vector<uint32_t> m_targets;
};

// The bits of a float, for laying out float fields as words.
inline uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace tests
