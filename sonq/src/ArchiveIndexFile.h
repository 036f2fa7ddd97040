#pragma once

#include <cstdint>

namespace sonq {

class FileInterface;
class FileSystem;

// The index some archives carry at their end: the index block, then the trailer "ZET_" and the block's
// length + 8, all little-endian. Only reading is built: Open examines the trailer and, when an index is
// there, leaves the file at the block's start; the reads then stay inside the block.
class ArchiveIndexFile {
public:
    static constexpr int kModeRead = 0;
    static constexpr int kStateInvalid = -1;
    static constexpr int kStateIndexed = 0;
    static constexpr int kStateNoTrailer = 1;

    ArchiveIndexFile() = default;
    ArchiveIndexFile(const ArchiveIndexFile&) = delete;
    ArchiveIndexFile& operator=(const ArchiveIndexFile&) = delete;
    ~ArchiveIndexFile() { Close(); }

    // Opens the file through the engine's file system (unlocked: the caller holds its lock). Modes other
    // than reading open nothing. Logs when it ends without a file.
    void Open(const char* path, int mode);
    void Close();

    // Each read succeeds only when the whole value arrives from inside the index block (then counted).
    bool ReadBytes(void* buffer, int length);
    bool ReadUInt32(uint32_t* value);
    bool ReadUInt16(uint16_t* value);

    int GetState() const { return m_state; }
    const char* GetName() const;
    // The size of the whole archive file and the bytes of the index block not read yet.
    int64_t GetFileSize() const { return m_fileSize; }
    int64_t GetBytesLeft() const { return m_indexLength - m_bytesRead; }

private:
    FileSystem* m_fileSystem = nullptr; // the one that opened the file
    FileInterface* m_file = nullptr;
    int m_mode = kModeRead;
    int64_t m_indexLength = 0;
    int64_t m_bytesRead = 0;
    int m_state = kStateInvalid;
    int64_t m_fileSize = 0;
};

} // namespace sonq
