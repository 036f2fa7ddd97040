#pragma once

#include "bkf/FileStreamImpl.h"
#include "bkf/IOStream.h"

#include <cstdint>
#include <string>

namespace bkf {

// The framework's file: opened with a set of open flags, read, written, seeked, read at an offset
// and read asynchronously on the reader thread. Every stream is known to the file-stream manager,
// which keeps at most 224 files open by closing the least recently used streams and reopening them
// on their next use, transparently.
class FileStream : public IOStream {
public:
    // Open flags.
    static constexpr uint32_t kRead = 0x1;
    static constexpr uint32_t kWrite = 0x2;
    static constexpr uint32_t kAtEnd = 0x4;    // stay at the end after opening
    static constexpr uint32_t kTruncate = 0x8; // with kWrite: create or truncate; without: update in place
    static constexpr uint32_t kCreate = 0x10;  // create a missing file before opening
    static constexpr uint32_t kScrambledHeader = 0x4000;
    static constexpr uint32_t kVerifyChecksum = 0x8000;

    enum State : int { kStateOpen = 1, kStateClosed = 2, kStateSuspended = 3 };

    FileStream() = default;
    FileStream(const char* path, uint32_t flags) { Open(path, flags); }
    // Waits for the stream's queued asynchronous reads, then closes.
    ~FileStream() override;

    // A stream that is open is closed first. On success the size is the file's size.
    bool Open(const char* path, uint32_t flags);
    // Waits for every queued asynchronous read of this stream (their callbacks included), then
    // closes the file; the size becomes 0.
    void Close() override;

    // At most count bytes, never past the end. With the header-scramble flag the bytes from the
    // first four file positions are corrected.
    int Read(void* buffer, int count) override;
    // A positional read that does not move the position, clipped to the end; corrected like Read.
    // A platform failure answers a negative value.
    int ReadWithOffset(void* buffer, int count, int offset) override;
    int Write(const void* data, int count) override;
    // Queues a read of count bytes at the file offset and answers at once; the callback runs on the
    // reader thread with the bytes read, or -1 when any piece of the read failed. False (and no
    // callback) when the reader thread cannot be started.
    bool ReadASync(void* buffer, int count, int offset, ReadASyncCallback callback, void* userData) override;

    bool CanWrite() const override { return (m_flags & kWrite) != 0; }
    bool CanRead() const override { return (m_flags & kRead) != 0; }
    // The size measured when the stream opened (writes do not change it).
    int GetSize() const override { return m_cachedSize; }
    bool CanSeek() const override { return true; }
    bool Seek(int offset, int origin) override;
    int Tell() override;
    // Reads like Read, then moves back to where it was.
    int Peek(void* buffer, int count) override;

    // The resolved path; the location bits (0x3C00) of the open flags go to *location.
    const char* GetLocation(uint32_t* location = nullptr) const;
    const std::string& GetPath() const { return m_path; }
    uint32_t GetFlags() const { return m_flags; }
    int GetState() const { return m_state; }
    uint64_t GetUseStamp() const { return m_useStamp; }
    FileStreamImpl& GetImpl() { return m_impl; }

private:
    friend class FileStreamMgr;

    // Records the path and flags and opens the file; state open on success.
    bool OpenFile(const char* path, uint32_t flags);
    void Touch(uint64_t stamp) { m_useStamp = stamp; }
    // Open -> suspended: the position is remembered and the file closed.
    void Suspend();
    // Suspended -> open: reopened with the recorded path and flags at the remembered position.
    bool Resume();
    // -> closed: path cleared, file closed.
    void MarkClosed();
    void SetState(State state);

    FileStreamImpl m_impl;
    int m_cachedSize = 0;
    std::string m_path;
    uint32_t m_flags = 0;
    int m_rememberedPosition = 0;
    uint64_t m_useStamp = 0;
    State m_state = kStateClosed;
};

} // namespace bkf
