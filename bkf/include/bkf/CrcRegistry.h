#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bkf {

// The process-wide table from file name to the CRC-32 (zlib's) of the file's content. A stream
// opened with the checksum flag is refused when its content does not match its entry. Tracked
// entries follow later writes and are the ones Save writes.
class CrcRegistry {
public:
    // Reads the list file (opened for reading under the data location): a name list (names
    // separated by white space, each added with checksum 0, not tracked) or, when tracked, a
    // checksum list (pairs of a name and a decimal 32-bit checksum, signed or unsigned, added
    // tracked). An existing entry is never replaced. A pair whose checksum is no 32-bit number is
    // skipped. False when the file cannot be opened or read.
    static bool Load(const char* listPath, bool tracked);
    // The same from the list's text.
    static void LoadText(std::string_view text, bool tracked);
    // Replaces the checksum and tracked flag of a registered name; others are ignored.
    static void Set(const char* name, uint32_t checksum, bool tracked);
    static bool IsRegistered(const char* name);
    // True for an unregistered name, else whether the data's CRC-32 equals the entry's checksum.
    static bool Verify(const char* name, const void* data, std::size_t length);
    // For a registered, tracked name: the checksum continues over the data, then the registry is
    // saved.
    static void Append(const char* name, const void* data, std::size_t length);
    // Writes one line "name checksum" (unsigned decimal) per tracked entry, in name order, to the
    // save path; nothing while the save path is empty.
    static void Save();

    // The file Save writes (data location); empty at start-up, and this system never sets it.
    static void SetSavePath(const std::string& path);
    // The entry's checksum, or 0 for an unregistered name; *tracked receives its flag.
    static uint32_t GetChecksum(const char* name, bool* tracked = nullptr);
    // Empties the table and the save path (tests).
    static void Clear();

    static uint32_t Checksum(const void* data, std::size_t length, uint32_t start = 0);
    // A checksum as checksum lists write it: decimal digits, with a leading "-" for the signed form
    // (checksums of 2^31 and above are negative there), from -2^31 to 2^32 - 1, taken modulo 2^32.
    // False for anything else (a "+", spaces, other characters, a number out of range). Every reader
    // of checksum lists reads numbers through it, so one list never reads two ways.
    static bool ParseChecksum(std::string_view token, uint32_t& checksum);
};

} // namespace bkf
