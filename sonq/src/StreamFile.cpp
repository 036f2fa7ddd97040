/*
 * Reads a named file through cursors that share the stream's name, size and file system but each
 * hold an open file of their own. Init opens the file only to measure it and closes it again;
 * cursors take their bounds from that stored size. Each cursor caches its position, with -1
 * meaning that the file must be asked. The stream has to outlive its cursors, which reach the size
 * and file system through it.
 */
#include "sonq/src/StreamFile.h"

#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"

namespace sonq {

StreamFile::StreamFile(const char* name) {
    if (name != nullptr) {
        m_name = name;
        Init();
    }
}

void StreamFile::Init() {
    // Reset first, so that each early return below leaves a stream that makes no cursor.
    m_size = 0;
    m_fileSystem = sonq::GetFileSystem();
    if (m_name.empty() || m_fileSystem == nullptr) {
        return;
    }
    FileInterface* file = m_fileSystem->OpenFile(m_name.c_str(), kOpenRead);
    if (file == nullptr) {
        Log(kLogError, "%s could not access %s", "Init", m_name.c_str());
        return;
    }
    // A file that cannot seek to its end counts as empty.
    const int size = file->Seek(0, 2) == 0 ? file->Tell() : 0;
    m_size = size > 0 ? size : 0;
    m_fileSystem->CloseFile(file);
}

StreamCursor* StreamFile::CreateCursor() {
    if (m_size < 1) {
        return nullptr;
    }
    StreamFileCursor* cursor = NewPooled<StreamFileCursor>(this);
    if (cursor != nullptr) {
        cursor->OpenFile();
    }
    return cursor;
}

void StreamFile::DestroyCursor(StreamCursor* cursor) {
    Delete(cursor);
}

StreamFileCursor::~StreamFileCursor() {
    if (m_file != nullptr) {
        if (FileSystem* fileSystem = OwningFileSystem()) {
            fileSystem->CloseFile(m_file);
        }
    }
}

// OpenFile takes the file from the stream's file system, so closing goes through the same one.
FileSystem* StreamFileCursor::OwningFileSystem() const {
    return m_stream != nullptr ? m_stream->GetFileSystem() : sonq::GetFileSystem();
}

void StreamFileCursor::OpenFile() {
    FileSystem* fileSystem = m_stream->GetFileSystem();
    m_file = fileSystem != nullptr ? fileSystem->OpenFile(m_stream->GetName().c_str(), kOpenRead) : nullptr;
    if (m_file == nullptr) {
        Log(kLogInfo, "Could not load file %s", m_stream->GetName().c_str());
    }
}

void StreamFileCursor::Open() {
    if (m_file == nullptr && m_stream != nullptr) {
        OpenFile();
        m_cachedPosition = -1;
    }
}

void StreamFileCursor::Close() {
    if (m_file == nullptr) {
        return;
    }
    if (FileSystem* fileSystem = OwningFileSystem()) {
        fileSystem->CloseFile(m_file);
    }
    m_file = nullptr;
    m_cachedPosition = -1;
}

int StreamFileCursor::Tell() {
    if (m_file == nullptr) {
        return -1;
    }
    if (m_cachedPosition == -1) {
        m_cachedPosition = m_file->Tell();
    }
    return m_cachedPosition;
}

int StreamFileCursor::Seek(int offset, int origin) {
    if (m_file == nullptr) {
        return -1;
    }
    // Held in 64 bits so that adding an offset cannot overflow.
    const int64_t size = m_stream != nullptr ? m_stream->GetSize() : 0;
    int64_t target = 0;
    if (origin == 0) {
        target = offset;
    } else if (origin == 2) {
        target = size + offset; // from the end, as fseek counts
    } else {
        // An origin other than 0, 1 or 2 also lands here and keeps the current position.
        target = Tell();
        if (target < 0) {
            return -1;
        }
        if (origin == 1) {
            target += offset;
        }
    }
    // The end itself is a valid target: with size 100, Seek(0, 2) gives 100 and passes, while
    // Seek(1, 2) gives 101 and fails before the file is touched.
    if (target < 0 || target > size) {
        m_cachedPosition = -1; // fetched from the file again on the next use
        return -1;
    }
    const int result = m_file->Seek(static_cast<int>(target), 0);
    m_cachedPosition = result == 0 ? static_cast<int32_t>(target) : -1;
    return result;
}

int StreamFileCursor::Read(void* buffer, int count) {
    if (m_file == nullptr || count < 1) {
        return 0;
    }
    // Also fills the cache, which the addition below needs: adding to -1 would give a wrong
    // position.
    if (Tell() < 0) {
        return 0;
    }
    const int read = m_file->Read(buffer, 1, count);
    if (read > 0) {
        m_cachedPosition += read;
    }
    return read > 0 ? read : 0;
}

int StreamFileCursor::ReadDirect(void** buffer, int count) {
    return buffer != nullptr ? Read(*buffer, count) : 0;
}

bool StreamFileCursor::IsEndOfStream() {
    if (m_file == nullptr) {
        return true;
    }
    return Tell() >= (m_stream != nullptr ? m_stream->GetSize() : 0);
}

Stream* FileStreamFactory(const void* params) {
    return New<StreamFile>(static_cast<const char*>(params));
}

} // namespace sonq
