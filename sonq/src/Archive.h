#pragma once

#include "sonq/src/ArchiveEntry.h"
#include "sonq/src/EngineAllocated.h"

#include <cstdint>
#include <map>
#include <string>

namespace sonq {

class ArchiveIndexFile;
class FileInterface;
class FileSystem;

// An archive of stored sound files that the file system searches by name: the local entries of a ZIP
// file ("PK\3\4", or "QL\4\5"), whose directory comes from the index at the file's end ("ZET_" trailer)
// or, without one, from a scan of the local entries from the start. Members are found by name, folding
// A-Z and dropping directories when the archive was made so; only stored members can be read.
class Archive : public EngineAllocated {
public:
    // Names of this many bytes or more end the scan or the index.
    static constexpr int kMaxNameLength = 1024;
    // The smallest index entry: name length, offset, flags, method, two sizes and extra length.
    static constexpr int kMinIndexEntrySize = 22;

    // Reads the directory at once; the archive is valid when one could be read.
    Archive(const char* path, bool ignoreCase, bool ignorePaths);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    virtual ~Archive();

    // The member's data offset and size in the archive file; false when the archive has no such member
    // or it is compressed (logged).
    virtual bool Lookup(const char* name, int* dataOffset, int* size);

    bool IsValid() const { return m_valid != 0; }
    bool IsIndexed() const { return m_indexed != 0; }
    // The path the archive file was opened under; member opens reopen it.
    const char* GetName() const { return m_name.c_str(); }
    const std::map<std::string, ArchiveEntry>& GetEntries() const { return m_entries; }

protected:
    // Reads the local entries from the start of the open file until one is not an entry.
    void ScanLocalEntries();
    // One local entry at the file's position; false at the end of the scan.
    bool ReadLocalEntry(int64_t fileSize);
    // The entries of the index; false when the index is damaged (the archive is then refused).
    bool ReadIndex(ArchiveIndexFile& index);
    // Fills the full, key and directory names of an entry from its stored name.
    void NormaliseName(ArchiveEntry& entry) const;
    void Store(ArchiveEntry&& entry);

    FileSystem* m_fileSystem;        // the engine's file system, which opened the archive file
    FileInterface* m_file = nullptr; // open for the archive's life when its directory came from a scan
    std::string m_name;
    uint8_t m_ignoreCase;
    uint8_t m_ignorePaths;
    std::map<std::string, ArchiveEntry> m_entries; // by key name, ordered by bytes
    uint8_t m_valid = 0;
    uint8_t m_indexed = 0;
};

} // namespace sonq
