/*
 * Finds and reads the index stored at an archive's end. The last 8 bytes are a 4-byte tag and a
 * 4-byte length that counts the index plus those 8 bytes. Open sorts the file into invalid,
 * without a trailer or indexed, and in the last case leaves the position at the first index byte;
 * the read methods then work forward from there and fail in the other states.
 */
#include "sonq/src/ArchiveIndexFile.h"

#include "sonq/src/FileSystem.h"
#include "sonq/src/LittleEndian.h"
#include "sonq/src/SonqLog.h"

#include <cstring>

namespace sonq {
namespace {

constexpr char kTrailerTag[4] = {'Z', 'E', 'T', '_'};
constexpr int kTrailerSize = 8;

} // namespace

void ArchiveIndexFile::Open(const char* path, int mode) {
    // The old file is closed before m_fileSystem is replaced, as Close uses that pointer.
    Close();
    m_mode = mode;
    m_state = kStateInvalid;
    m_fileSystem = GetFileSystem();
    if (mode == kModeRead && m_fileSystem != nullptr && path != nullptr) {
        m_file = m_fileSystem->OpenFileUnlocked(path, kOpenRead);
    }
    if (m_file == nullptr) {
        Log(kLogInfo, "Could not load file %s", path != nullptr ? path : "");
        return;
    }
    m_fileSize = m_file->Seek(0, 2) == 0 ? m_file->Tell() : -1;
    char tag[4] = {};
    if (m_fileSize < kTrailerSize || m_file->Seek(-kTrailerSize, 2) != 0 || m_file->Read(tag, 4, 1) != 1 ||
        std::memcmp(tag, kTrailerTag, sizeof tag) != 0) {
        m_state = m_fileSize >= 0 ? kStateNoTrailer : kStateInvalid;
        return;
    }
    uint8_t bytes[4] = {};
    if (m_file->Read(bytes, 4, 1) != 1) {
        return;
    }
    const int64_t length = ReadU32(bytes);
    if (length - kTrailerSize < 1) {
        return; // an empty or negative index marks the file invalid
    }
    // A length of 108 seeks 108 bytes back from the end and leaves 100 index bytes to read.
    if (length > m_fileSize || m_file->Seek(static_cast<int>(-length), 2) != 0) {
        Log(kLogError, "Archive index of %s claims %lld bytes, more than the file holds", path,
            static_cast<long long>(length));
        return;
    }
    m_indexLength = length - kTrailerSize;
    m_bytesRead = 0;
    m_state = kStateIndexed;
}

void ArchiveIndexFile::Close() {
    if (m_file != nullptr) {
        m_fileSystem->CloseFileUnlocked(m_file);
        m_file = nullptr;
    }
}

bool ArchiveIndexFile::ReadBytes(void* buffer, int length) {
    if (m_mode != kModeRead || m_state != kStateIndexed || m_file == nullptr || length < 0 || length > GetBytesLeft()) {
        return false;
    }
    // A zero length succeeds without a file read, and the count below moves only after a full
    // read.
    if (length > 0 && m_file->Read(buffer, length, 1) != 1) {
        return false;
    }
    m_bytesRead += length;
    return true;
}

bool ArchiveIndexFile::ReadUInt32(uint32_t* value) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) {
        return false;
    }
    *value = ReadU32(bytes);
    return true;
}

bool ArchiveIndexFile::ReadUInt16(uint16_t* value) {
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2)) {
        return false;
    }
    *value = ReadU16(bytes);
    return true;
}

const char* ArchiveIndexFile::GetName() const {
    return m_file != nullptr ? m_file->GetName() : "";
}

} // namespace sonq
