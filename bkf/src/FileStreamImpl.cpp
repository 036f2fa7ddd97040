/*
 * Opens a named file through POSIX descriptors and keeps a record of its size and position for the
 * stream layer. FileStreamImpl::Open resolves the path through Fs, tries the search prefixes, then
 * the resolved path itself, and finally checks the content against the CRC registry. The nested
 * Impl owns the descriptor and repeats partial transfers, while FileStreamImpl limits reads to the
 * recorded size and updates m_position after a sequential transfer or a seek. Opening again closes
 * the earlier file first. No lock is taken here, so threads that share the descriptor's position
 * need ordering from outside.
 */
#include "bkf/FileStreamImpl.h"

#include "bkf/CrcRegistry.h"
#include "bkf/DebugOutput.h"
#include "bkf/FileStream.h"
#include "bkf/FileStreamAllocator.h"
#include "bkf/ReadASyncThread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace bkf {

namespace {

// The search prefixes tried, in order, before the data directory (location 0x800). Only entry 0 is
// set; empty entries are skipped.
struct SearchPrefixes {
    char entries[FileStreamImpl::kSearchPrefixCount][FileStreamImpl::kSearchPrefixSize] = {{'.'}};
    bool enabled = true;
};

const SearchPrefixes g_searchPrefixes;

// Writing without kTruncate opens for reading too, which VerifyChecksum relies on to read the old
// content. That mode has no O_CREAT, so Impl::Open creates a missing file in a step of its own.
int OpenMode(uint32_t flags) {
    if ((flags & FileStream::kWrite) == 0) {
        return O_RDONLY;
    }
    return (flags & FileStream::kTruncate) != 0 ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDWR;
}

// Repeats a platform transfer (given the bytes done so far) until the count has moved, the end is
// reached or it fails: the bytes moved, or -1 when it failed before moving any.
template <class Transfer> int TransferAll(int count, Transfer transfer) {
    int done = 0;
    while (done < count) {
        const ssize_t moved = transfer(done);
        // A signal that arrives before any byte has moved is not a failure, so the same request is
        // repeated.
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            // An error after some progress is reported as a short count: if 60 of 100 bytes move
            // and the next call fails, the result is 60. Callers that need the full amount must
            // compare counts.
            return moved < 0 && done == 0 ? -1 : done;
        }
        done += static_cast<int>(moved);
    }
    return done;
}

} // namespace

// The platform file.

FileStreamImpl::Impl::~Impl() {
    Close();
}

// Returns the file's size, or -1 with no descriptor held.
int64_t FileStreamImpl::Impl::Open(const char* path, uint32_t flags) {
    Close();
    if ((flags & (FileStream::kRead | FileStream::kWrite)) == 0 || path == nullptr || path[0] == '\0') {
        return -1;
    }
    if ((flags & FileStream::kCreate) != 0) {
        // Without O_TRUNC this creates a missing file but leaves the content of an existing one
        // alone. The real open follows with its own access mode.
        const int created = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (created < 0) {
            return -1;
        }
        ::close(created);
    }
    const int descriptor = ::open(path, OpenMode(flags) | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    // Seeking to the end measures the file and already leaves the position where kAtEnd wants it;
    // without that flag the condition below rewinds to 0.
    const off_t end = ::lseek(descriptor, 0, SEEK_END);
    // Sizes and positions are 32-bit: a directory or a file of 2 GiB or more is not opened.
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) || end < 0 || end > INT32_MAX ||
        ((flags & FileStream::kAtEnd) == 0 && ::lseek(descriptor, 0, SEEK_SET) != 0)) {
        ::close(descriptor);
        return -1;
    }
    // Stored after the checks have passed, so a refused file leaves m_descriptor at -1.
    m_descriptor = descriptor;
    return end;
}

void FileStreamImpl::Impl::Close() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        // Makes a second Close do nothing; the system may have given the old number to another
        // file by then.
        m_descriptor = -1;
    }
}

int64_t FileStreamImpl::Impl::Seek(int64_t offset, int origin) {
    if (m_descriptor < 0) {
        return -1;
    }
    // Origin 0 counts from the start and 2 from the end; any other value counts from the current
    // position.
    const int whence = origin == 0 ? SEEK_SET : origin == 2 ? SEEK_END : SEEK_CUR;
    return ::lseek(m_descriptor, static_cast<off_t>(offset), whence);
}

int64_t FileStreamImpl::Impl::Tell() const {
    return m_descriptor >= 0 ? ::lseek(m_descriptor, 0, SEEK_CUR) : -1;
}

int FileStreamImpl::Impl::Read(void* buffer, int count) {
    char* const bytes = static_cast<char*>(buffer);
    return m_descriptor < 0 ? -1 : TransferAll(count, [&](int done) {
        return ::read(m_descriptor, bytes + done, static_cast<size_t>(count - done));
    });
}

// pread does not move the descriptor's position, so the next sequential Read or Write starts where
// it would have anyway.
int FileStreamImpl::Impl::ReadAt(void* buffer, int count, int64_t offset) const {
    if (m_descriptor < 0) {
        // No system call has run to set errno, and ReadWithOffset prints it after a failure.
        errno = EBADF;
        return -1;
    }
    char* const bytes = static_cast<char*>(buffer);
    return TransferAll(count, [&](int done) {
        return ::pread(m_descriptor, bytes + done, static_cast<size_t>(count - done),
                       static_cast<off_t>(offset + done));
    });
}

int FileStreamImpl::Impl::Write(const void* data, int count) {
    const char* const bytes = static_cast<const char*>(data);
    return m_descriptor < 0 ? -1 : TransferAll(count, [&](int done) {
        return ::write(m_descriptor, bytes + done, static_cast<size_t>(count - done));
    });
}

// The stream's open file.

FileStreamImpl::~FileStreamImpl() {
    Close();
}

bool FileStreamImpl::OpenPlatformFile(const char* path) {
    const int64_t size = m_impl.Open(path, m_flags);
    if (size < 0) {
        return false;
    }
    // The narrowing keeps the value, because Impl::Open refuses sizes above INT32_MAX.
    m_position.SetSize(static_cast<int32_t>(size));
    m_position.Seek((m_flags & FileStream::kAtEnd) != 0 ? static_cast<int32_t>(size) : 0, StreamPosition::kStart);
    m_open = true;
    m_lastError = kErrorNone;
    return true;
}

bool FileStreamImpl::Open(const char* path, uint32_t flags) {
    Close();
    m_flags = flags;
    const uint32_t resolvedFlags = Fs::Resolve(path, m_flags, m_resolvedPath);
    m_flags |= resolvedFlags & (FileStream::kScrambledHeader | FileStream::kVerifyChecksum);
    // An empty result means the path was null or empty, or did not fit in the buffer.
    if (m_resolvedPath[0] == '\0') {
        return false;
    }

    bool opened = false;
    if ((m_flags & Fs::kLocationMask) == Fs::kLocationDataSearch && g_searchPrefixes.enabled) {
        // The first prefix that opens wins. With prefix "." the resolved path "data/a.bin" is
        // tried as "./data/a.bin"; a joined path that does not fit is skipped, since its cut form
        // would name a different file.
        for (const auto& prefix : g_searchPrefixes.entries) {
            char prefixed[Fs::kPathSize];
            if (prefix[0] == '\0' ||
                JoinPath(prefixed, sizeof(prefixed), {prefix, m_resolvedPath}) > static_cast<int>(sizeof(prefixed))) {
                continue;
            }
            if (OpenPlatformFile(prefixed)) {
                opened = true;
                break;
            }
        }
    }
    if (!opened && !OpenPlatformFile(m_resolvedPath)) {
        return false;
    }
    // A truncating open has emptied the file: there is no old content to check, and refusing now would
    // only lose the file. The writer's new content is checked when the file is next read.
    if ((m_flags & FileStream::kTruncate) == 0 && !VerifyChecksum(path)) {
        Printf("Corrupted file : %s", path);
        Close();
        // Close leaves m_lastError alone, so the caller can still tell a checksum failure from a
        // file that did not open.
        m_lastError = kErrorChecksum;
        return false;
    }
    return true;
}

// Files that did not ask for the check, or that the registry does not list, pass. The lookup uses
// the caller's path, not the resolved one, so the result does not depend on the directory or
// prefix that supplied the file.
bool FileStreamImpl::VerifyChecksum(const char* path) {
    if ((m_flags & FileStream::kVerifyChecksum) == 0 || !CrcRegistry::IsRegistered(path)) {
        return true;
    }
    const int size = m_position.GetSize();
    FileStreamAllocator::Block scratch(static_cast<std::size_t>(size));
    // ReadAt keeps the position that OpenPlatformFile has just set, which matters for kAtEnd.
    if (scratch.Get() == nullptr || m_impl.ReadAt(scratch.Get(), size, 0) != size) {
        return false; // content that cannot be read cannot be shown to match
    }
    return CrcRegistry::Verify(path, scratch.Get(), static_cast<std::size_t>(size));
}

// The flags, resolved path and last error survive a close; the descriptor, open mark and position
// record do not.
void FileStreamImpl::Close() {
    m_impl.Close();
    m_open = false;
    m_position = StreamPosition();
}

int FileStreamImpl::Read(void* buffer, int count) {
    const int64_t position = m_impl.Tell();
    if (buffer == nullptr || count <= 0 || position < 0) {
        return 0;
    }
    const int64_t left = m_position.GetSize() - position;
    // Clamps to the recorded size: at position 90 of 100 a request for 20 becomes 10, and a
    // position past the end gives 0.
    const int wanted = left < count ? static_cast<int>(left > 0 ? left : 0) : count;
    const int got = wanted > 0 ? m_impl.Read(buffer, wanted) : 0;
    if (got < 0) {
        return 0;
    }
    m_position.Advance(got);
    m_lastError = kErrorNone;
    return got;
}

// Reads at an absolute offset without touching m_position. Unlike Read, which answers 0 for a
// failed transfer, this passes the negative result on.
int FileStreamImpl::ReadWithOffset(void* buffer, int count, int offset) {
    if (buffer == nullptr || count <= 0 || offset < 0) {
        return 0;
    }
    const int64_t left = static_cast<int64_t>(m_position.GetSize()) - offset;
    const int wanted = left < count ? static_cast<int>(left > 0 ? left : 0) : count;
    if (wanted == 0) {
        return 0;
    }
    const int got = m_impl.ReadAt(buffer, wanted, offset);
    if (got < 0) {
        DebugPrintf("ReadWithOffset error: %d\n", errno);
        return got;
    }
    return got;
}

int FileStreamImpl::Write(const void* data, int count) {
    if (data == nullptr || count <= 0) {
        return 0;
    }
    // May be less than count when the transfer stops early; the position record then moves by the
    // bytes really written.
    const int put = m_impl.Write(data, count);
    if (put <= 0) {
        return 0;
    }
    m_position.AdvanceAndGrow(put);
    m_lastError = kErrorNone;
    return put;
}

bool FileStreamImpl::Seek(int offset, int origin) {
    const int64_t moved = m_impl.Seek(offset, origin);
    if (moved < 0 || moved > INT32_MAX) {
        return false;
    }
    // The system has already turned the offset into an absolute position, so it is recorded from
    // the start whatever the origin was.
    m_position.Seek(static_cast<int32_t>(moved), StreamPosition::kStart);
    m_lastError = kErrorNone;
    return true;
}

int FileStreamImpl::Tell() {
    const int64_t position = m_impl.Tell();
    // A closed file answers 0, the same as a file at its start.
    return position < 0 || position > INT32_MAX ? 0 : static_cast<int>(position);
}

bool FileStreamImpl::WaitForAsyncReads(int timeoutMs) {
    return ReadASyncThread::GetInstance().WaitForStream(this, timeoutMs);
}

} // namespace bkf
