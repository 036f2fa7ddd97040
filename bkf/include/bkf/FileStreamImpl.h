#pragma once

#include "bkf/Fs.h"
#include "bkf/IOStream.h"

#include <atomic>
#include <cstdint>

namespace bkf {

// The open file behind a FileStream: the resolution of its path, the platform file, the tracked
// size and position, the checksum test at open and the count of its queued asynchronous reads.
class FileStreamImpl : public IOStream {
public:
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorChecksum = 1;

    static constexpr int kSearchPrefixCount = 8;
    static constexpr int kSearchPrefixSize = 64;

    // The platform file.
    class Impl {
    public:
        Impl() = default;
        virtual ~Impl();
        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;

        // Opens the platform path in the mode the open flags give (see FileStream); answers the size
        // at open, or -1 when the file cannot be opened.
        virtual int64_t Open(const char* path, uint32_t flags);
        virtual void Close();
        // Origin 0 start, 1 current, 2 end; the new position, or -1.
        virtual int64_t Seek(int64_t offset, int origin);
        virtual int64_t Tell() const;
        // Bytes transferred; -1 on a platform failure.
        virtual int Read(void* buffer, int count);
        virtual int ReadAt(void* buffer, int count, int64_t offset) const;
        virtual int Write(const void* data, int count);

        bool IsOpen() const { return m_descriptor >= 0; }

    private:
        int m_descriptor = -1;
    };

    FileStreamImpl() = default;
    ~FileStreamImpl() override;

    // Closes what was open, resolves the path with the flags and opens it (under the search prefixes
    // first for the location 0x800), then tests the checksum when the flags ask for it.
    bool Open(const char* path, uint32_t flags);
    void Close() override;

    // Reads at the platform position, never past the tracked size.
    int Read(void* buffer, int count) override;
    // A positional read clipped to the tracked size; the position does not move. A platform failure
    // prints "ReadWithOffset error: %d" and answers a negative value.
    int ReadWithOffset(void* buffer, int count, int offset) override;
    int Write(const void* data, int count) override;
    bool Seek(int offset, int origin) override;
    int Tell() override;

    bool CanWrite() const override { return (m_flags & 0x2) != 0; }
    bool CanRead() const override { return (m_flags & 0x1) != 0; }
    int GetSize() const override { return m_position.GetSize(); }
    bool CanSeek() const override { return true; }

    // True once no queued asynchronous read names this stream; a negative time-out waits without
    // limit, otherwise false after that many milliseconds.
    bool WaitForAsyncReads(int timeoutMs);

    const char* GetResolvedPath() const { return m_resolvedPath; }
    uint32_t GetFlags() const { return m_flags; }
    int GetPendingCount() const { return m_pendingReads.load(std::memory_order_acquire); }
    void AddPendingRead() { m_pendingReads.fetch_add(1, std::memory_order_acq_rel); }
    void RemovePendingRead() { m_pendingReads.fetch_sub(1, std::memory_order_acq_rel); }

private:
    bool OpenPlatformFile(const char* path);
    bool VerifyChecksum(const char* path);

    char m_resolvedPath[Fs::kPathSize] = {};
    uint32_t m_flags = 0;
    std::atomic<int> m_pendingReads{0};
    Impl m_impl;
};

} // namespace bkf
