#pragma once

#include "bkf/Condition.h"
#include "bkf/Mutex.h"
#include "bkf/Stream.h"
#include "bkf/Thread.h"

#include <atomic>
#include <deque>

namespace bkf {

class FileStream;
class FileStreamImpl;

// One queued asynchronous read.
struct FileStreamImplCallback {
    FileStream* stream = nullptr;
    FileStreamImpl* impl = nullptr;
    ReadASyncCallback callback = nullptr;
    void* buffer = nullptr;
    int offset = 0;
    int count = 0;
    void* userData = nullptr;
};

// The one thread that serves every asynchronous file read, oldest first. It is made on first use
// and started by the first read; it never ends. A request is read in pieces of 16,384 bytes with a
// yield between them, then its callback runs on this thread.
class ReadASyncThread : public ThreadT<4096> {
public:
    static constexpr int kPieceSize = 16384;
    static constexpr int kPriority = 32;
    // How long the idle thread sleeps before looking at the queue again without being woken.
    static constexpr unsigned kIdleWaitMs = 1000;

    static ReadASyncThread& GetInstance();

    // Queues the read and wakes (or starts) the thread. False when the thread cannot be started:
    // the request is then dropped and no callback follows.
    bool Queue(FileStream* stream, void* buffer, int count, int offset, ReadASyncCallback callback, void* userData);
    // True once no queued request names the stream; a negative time-out waits without limit,
    // otherwise false after that many milliseconds. On the reader thread itself (a callback closing
    // its stream) the request being served no longer counts: only its callback remains.
    bool WaitForStream(const FileStreamImpl* impl, int timeoutMs);

    void Run() override;

private:
    ReadASyncThread();
    ~ReadASyncThread() override = default;

    // Reads the request in pieces: the bytes read; -1 when a piece fails or nothing could be read.
    static int Serve(const FileStreamImplCallback& request);
    bool IsReaderThread();
    // Caller holds the queue mutex.
    bool HasRequestFor(const FileStreamImpl* impl, bool ignoreServed) const;

    std::deque<FileStreamImplCallback*> m_queue;
    Mutex m_queueMutex;
    Condition m_finished; // a request left the queue; bound to the queue mutex
    Mutex m_wakeMutex;
    Condition m_wake;
    const FileStreamImplCallback* m_served = nullptr; // under the queue mutex
};

} // namespace bkf
