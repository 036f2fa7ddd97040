/*
 * Loads a bank of reverb presets from a big-endian chunk file and finds them by name. Load empties
 * the old bank, checks the header and its program count against the file's size, allocates the
 * array and fills it one program at a time. A failure at any of these steps leaves the bank empty,
 * never half filled. A lookup that finds nothing still fills the caller's preset, with defaults.
 */
#include "sonq/src/HQReverbBank.h"

#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqLog.h"
#include "vantor/memory/PoolAlloc.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace sonq {

namespace {

constexpr char kChunkMagic[4] = {'C', 'c', 'n', 'K'};
constexpr char kBankMagic[4] = {'F', 'x', 'B', 'k'};
constexpr char kProgramMagic[4] = {'F', 'x', 'C', 'k'};
constexpr char kPluginId[4] = {'h', 'r', '1', 'V'};
constexpr uint32_t kHighestBankVersion = 2;
constexpr uint32_t kPluginVersion = 1;
constexpr int kReservedBytes = 128;
constexpr int kChunkHeaderSize = 28;

// Built byte by byte, so the result does not depend on the processor's byte order: 00 00 01 02
// gives 258.
uint32_t BigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

bool HasMagic(const uint8_t* bytes, const char (&magic)[4]) {
    return std::memcmp(bytes, magic, 4) == 0;
}

// The file's size in bytes with the position put back; -1 when it cannot be told.
int64_t FileSize(FileInterface& file) {
    const int position = file.Tell();
    if (position < 0 || file.Seek(0, 2) != 0) {
        return -1;
    }
    const int size = file.Tell();
    // Load calls this after reading the 28 header bytes and then skips onward from the current
    // position, so it must be back at 28.
    if (file.Seek(position, 0) != 0) {
        return -1;
    }
    return size;
}

// The header's program count when it is one the file can hold; -1 otherwise.
int32_t CheckedProgramCount(const uint8_t (&header)[kChunkHeaderSize], int64_t fileSize) {
    if (!HasMagic(header, kChunkMagic) || !HasMagic(header + 8, kBankMagic) ||
        BigEndian32(header + 12) > kHighestBankVersion) {
        return -1;
    }
    // A stored count above the signed range turns negative here and fails the test for less than
    // 1.
    const int32_t count = static_cast<int32_t>(BigEndian32(header + 24));
    // A count the file cannot hold would have the whole array allocated before the first short read.
    const int64_t room =
        fileSize >= HQReverbBank::kHeaderSize ? (fileSize - HQReverbBank::kHeaderSize) / HQReverbBank::kProgramSize : 0;
    // Room is rounded down to whole programs: with space for three and a half, a count of 3 passes
    // and 4 is refused. A file size of -1 gives a room of 0, which refuses every count.
    if (count < 1 || count > room) {
        return -1;
    }
    return count;
}

} // namespace

bool HQReverbBank::Load(const char* path) {
    // The old presets go first, so even a path that cannot be opened leaves the bank empty.
    Clear();
    FileSystem* files = GetFileSystem();
    FileInterface* file = files != nullptr && path != nullptr ? files->OpenFile(path, kOpenRead) : nullptr;
    if (file == nullptr) {
        Log(kLogInfo, "Could not open HQReverb bank file %s", path != nullptr ? path : "");
        return false;
    }
    uint8_t header[kChunkHeaderSize];
    const int32_t count =
        file->Read(header, 1, kChunkHeaderSize) == kChunkHeaderSize ? CheckedProgramCount(header, FileSize(*file)) : -1;
    if (count < 0) {
        Log(kLogInfo, "HQReverb fxb bank read error!");
        files->CloseFile(file);
        return false;
    }
    // Counted from the end of the header, this lands on byte 28 + 128 = 156, where the first
    // program is read.
    file->Seek(kReservedBytes, 1);
    void* memory = PoolAlloc(sizeof(HQReverbPreset) * static_cast<size_t>(count));
    if (memory == nullptr) {
        Log(kLogInfo, "Cannot allocate HQReverb Bank (out of ram!)");
        files->CloseFile(file);
        return false;
    }
    m_presets = static_cast<HQReverbPreset*>(memory);
    m_count = count;
    for (int32_t i = 0; i < count; ++i) {
        // The pool gives raw memory, so each preset is constructed in place before ReadProgram
        // assigns to it.
        new (&m_presets[i]) HQReverbPreset();
    }
    const bool read = ReadPrograms(*file);
    files->CloseFile(file);
    return read;
}

bool HQReverbBank::ReadPrograms(FileInterface& file) {
    for (int32_t i = 0; i < m_count; ++i) {
        if (!ReadProgram(m_presets[i], file)) {
            // Programs are counted from 0, as they are indexed.
            Log(kLogInfo, "HQReverb patch %d invalid! Aborting bank load", i);
            // One bad program discards those already read as well; m_count falls to 0 with the
            // array.
            Clear();
            return false;
        }
    }
    return true;
}

// Checks the marks at bytes 0, 8 and 16 and the numbers at 20 and 24; bytes 4 to 7 and 12 to 15
// are not looked at. The preset is written only after the name and all values have been read.
bool HQReverbBank::ReadProgram(HQReverbPreset& preset, FileInterface& file) {
    uint8_t header[kChunkHeaderSize];
    if (file.Read(header, 1, kChunkHeaderSize) != kChunkHeaderSize || !HasMagic(header, kChunkMagic) ||
        !HasMagic(header + 8, kProgramMagic) || !HasMagic(header + 16, kPluginId) ||
        BigEndian32(header + 20) != kPluginVersion ||
        BigEndian32(header + 24) != static_cast<uint32_t>(HQReverbPreset::kParameterCount)) {
        return false;
    }
    char name[HQReverbPreset::kNameLength];
    uint8_t bytes[HQReverbPreset::kParameterCount][4];
    if (file.Read(name, 1, HQReverbPreset::kNameLength) != HQReverbPreset::kNameLength ||
        file.Read(bytes, 4, HQReverbPreset::kParameterCount) != HQReverbPreset::kParameterCount) {
        return false;
    }
    float values[HQReverbPreset::kParameterCount];
    for (int i = 0; i < HQReverbPreset::kParameterCount; ++i) {
        const uint32_t bits = BigEndian32(bytes[i]);
        // Copies the bit pattern instead of converting the number: the bytes 3F 80 00 00 become
        // 1.0, not 1065353216.0.
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    preset = HQReverbPreset::FromNormalised(values, name);
    return true;
}

bool HQReverbBank::FindPreset(const char* name, HQReverbPreset& preset) const {
    if (m_presets == nullptr) {
        preset.SetDefaults();
        Log(kLogBadCall, "HQReverb bank invalid, cannot change patch by name");
        return false;
    }
    // A null name skips the loop and ends in the defaults below. Case is ignored, and of several
    // presets with the same name the first in the file wins.
    for (int32_t i = 0; name != nullptr && i < m_count; ++i) {
        if (strcasecmp(m_presets[i].name, name) == 0) {
            preset = m_presets[i];
            return true;
        }
    }
    preset.SetDefaults();
    Log(kLogBadCall, "HQReverb: cannot find preset with the name %s", name != nullptr ? name : "");
    return false;
}

void HQReverbBank::Clear() {
    if (m_presets != nullptr) {
        PoolFree(m_presets);
    }
    // The null pointer makes FindPreset report an invalid bank and lets Clear run again without a
    // second free.
    m_presets = nullptr;
    m_count = 0;
}

} // namespace sonq
