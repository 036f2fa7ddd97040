#pragma once

#include "Data/PackDamage.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/io/CArchiveNameTable.h"
#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <memory>
#include <vector>

// One entry of a pack's directory. The name points into the reader's name table.
struct SCustomPakFileEntry {
    uint32_t offset = 0; // of the data from the start of the archive
    uint32_t size = 0;
    const char* name = "";
    uint32_t flags = 0; // kScrambled: the data is scrambled too
};

// Reads one of the game's pack archives (".bka"). All numbers are 32-bit big-endian:
//   header       word 0, word 1, word 2, entry count (word 1 - word 2 is the name table's length)
//   entries      16 bytes each: data offset, data size, name offset (in the name table), flags
//   name table   the names in entry order, each scrambled alone and followed by a zero byte
//   data         at the offsets the entries give
// The directory is read and checked once and kept in name order (see vantor/io/CArchiveNameTable.h).
// Entries are read at their offsets (readAt), so opens and plain entries may run on several threads.
class CCustomPakReader : public vantor::IReferenceCounted {
public:
    static constexpr int32_t kHeaderSize = 16;
    static constexpr int32_t kEntrySize = 16;
    static constexpr uint32_t kScrambled = 1;

    // Keeps a reference on the file and reads its directory from its current position (the start).
    // A null file, or a directory that does not fit the file, gives an empty reader. Own handles:
    // each plain entry reads through its own handle on the archive, else all share the archive's.
    CCustomPakReader(vantor::io::IReadFile* file, bool ignoreCase, bool ignorePaths, bool ownHandles);
    ~CCustomPakReader() override;

    // The index of the entry of that name (folded and stripped as the flags say), or -1.
    int32_t FindEntry(const char* name) const;
    // The entry as a read file named after it, or null. A scrambled entry is read and restored into
    // memory; a plain one is a window on the archive.
    vantor::Ptr<vantor::io::IReadFile> OpenEntry(int32_t index);
    vantor::Ptr<vantor::io::IReadFile> OpenFile(const char* name) { return OpenEntry(FindEntry(name)); }

    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    // Index within 0 .. GetEntryCount() - 1.
    const SCustomPakFileEntry& GetEntry(int32_t index) const { return m_entries[static_cast<std::size_t>(index)]; }
    vantor::io::IReadFile* GetArchiveFile() const { return m_file.get(); }
    // The four header words as read.
    const int32_t* GetHeader() const { return m_header; }
    // Why the pack cannot be read whole: a damaged header or directory leaves it without entries; a
    // directory with entries whose data lies beyond the file keeps the others.
    EPackDamage GetDamage() const { return m_damage; }

private:
    // Reads the directory; a header or directory that is not what the format allows gives its damage,
    // and the caller drops every entry.
    EPackDamage ReadDirectory();

    vantor::Ptr<vantor::io::IReadFile> m_file;
    int32_t m_header[4] = {};
    std::unique_ptr<char[]> m_nameTable;
    std::vector<SCustomPakFileEntry> m_entries; // in the order of the name table
    bool m_ignoreCase;
    bool m_ownHandles;
    EPackDamage m_damage = EPackDamage::None;
    vantor::io::CArchiveNameTable m_names;
};
