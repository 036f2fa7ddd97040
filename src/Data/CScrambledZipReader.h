#pragma once

#include "Data/PackDamage.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/io/CArchiveNameTable.h"
#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <vector>

// One member of a scrambled ZIP archive.
struct SCustomScrambledZipEntry {
    uint32_t dataOffset = 0; // of the member's data in the archive
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0; // kDeflated set when the data is raw deflate
    vantor::core::stringc name;  // prepared for lookups (folded, folder cut) as the flags say
};

// True when the named file (opened from disk) starts with 'S', 'B' or with "SEND".
bool IsScrambledZipFile(const char* fileName);

// Reads an archive of members laid out like ZIP local headers whose header blocks are scrambled:
//   'S' 'B', a 16-bit little-endian header length n, n scrambled header bytes, then the data.
// Restored, the header block is a ZIP local file header without its signature (version, flags,
// method, time, date, CRC-32, compressed size, uncompressed size, name length, extra length, name,
// extra field, and with flag bit 3 a 12-byte descriptor holding the CRC and sizes). Byte i of the
// block is combined by exclusive or with byte i mod K of the archive's file name without its folder.
// Members are scanned once and kept in name order (see vantor/io/CArchiveNameTable.h); every open reads
// the whole member into memory at its offset (readAt), inflating deflated ones, so opens may run on
// several threads at once.
class CScrambledZipReader : public vantor::IReferenceCounted {
public:
    static constexpr uint32_t kIgnoreCase = 2;
    static constexpr uint32_t kIgnorePaths = 4;
    static constexpr uint32_t kThirdFlag = 8; // kept, with no effect
    static constexpr uint32_t kDeflated = 0x80000000u;
    static constexpr int32_t kFixedHeaderLength = 26;
    static constexpr int32_t kDescriptorLength = 12;
    static constexpr int32_t kMaxHeaderLength = 1088;
    static constexpr int32_t kMaxNameLength = 1023;
    static constexpr uint16_t kFlagDescriptor = 8;
    static constexpr uint16_t kMethodDeflated = 8;

    // Keeps a reference on the file and scans its members from its current position (the start). A
    // null file gives an empty reader.
    CScrambledZipReader(vantor::io::IReadFile* file, bool ignoreCase, bool ignorePaths, bool thirdFlag);
    ~CScrambledZipReader() override;

    // FindEntry, then OpenEntry.
    virtual vantor::Ptr<vantor::io::IReadFile> OpenFile(const char* name);
    // The index of the member of that name, or -1.
    int32_t FindEntry(const char* name) const;
    // The whole member as a memory file named after it, or null (logged) when it cannot be read or
    // does not inflate to its stated size. Opens may run on several threads at once.
    vantor::Ptr<vantor::io::IReadFile> OpenEntry(int32_t index);

    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    // Index within 0 .. GetEntryCount() - 1.
    const SCustomScrambledZipEntry& GetEntry(int32_t index) const { return m_entries[static_cast<std::size_t>(index)]; }
    vantor::io::IReadFile* GetArchiveFile() const { return m_file.get(); }
    // The archive's file name without its folder: the scrambling key.
    const vantor::core::stringc& GetArchiveName() const { return m_archiveName; }
    // Why the scan stopped early: a damaged first member header (no entries), or a damaged later one
    // (the members before it are kept).
    EPackDamage GetDamage() const { return m_damage; }

private:
    // Reads the member at the file's position; false at the end of the members, or (logged) when
    // the member is damaged.
    bool ReadMember();

    vantor::Ptr<vantor::io::IReadFile> m_file;
    uint32_t m_flags;
    std::vector<SCustomScrambledZipEntry> m_entries; // in the order of the name table
    vantor::core::stringc m_archiveName;
    EPackDamage m_damage = EPackDamage::None;
    vantor::io::CArchiveNameTable m_names;
};
