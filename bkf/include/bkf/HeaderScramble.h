#pragma once

#include <cstdint>

namespace bkf {

// Files opened with the header-scramble flag keep their first four bytes scrambled: each stored
// byte is the plain byte minus its position's addend (modulo 256), and reading adds it back. The
// writers of such files (tools) use these same addends.
struct HeaderScramble {
    static constexpr int kLength = 4;
    static constexpr uint8_t kAddends[kLength] = {0x3B, 0xA7, 0x5E, 0xC1};

    static uint8_t Scramble(uint8_t plain, int position) { return static_cast<uint8_t>(plain - kAddends[position]); }
    static uint8_t Unscramble(uint8_t stored, int position) {
        return static_cast<uint8_t>(stored + kAddends[position]);
    }

    // Corrects (or scrambles) the bytes of a buffer that came from (or go to) the file position;
    // only the part that falls in the first four bytes of the file changes.
    static void UnscrambleAt(uint8_t* bytes, int count, int64_t filePosition) { Apply(bytes, count, filePosition, 1); }
    static void ScrambleAt(uint8_t* bytes, int count, int64_t filePosition) { Apply(bytes, count, filePosition, -1); }

private:
    static void Apply(uint8_t* bytes, int count, int64_t filePosition, int sign) {
        for (int64_t k = filePosition < 0 ? 0 : filePosition; k < kLength && k < filePosition + count; ++k) {
            const int position = static_cast<int>(k);
            uint8_t& byte = bytes[k - filePosition];
            byte = sign > 0 ? Unscramble(byte, position) : Scramble(byte, position);
        }
    }
};

} // namespace bkf
