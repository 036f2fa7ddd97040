/*
 * Serves file reads in the background, one at a time in the order they were queued. Queue appends
 * a request and starts the thread on first use; Run reads it through Serve, calls the callback on
 * the reader thread, and only then takes it off the queue. WaitForStream relies on that: a request
 * stays visible until its callback has returned.
 */
#include "bkf/ReadASyncThread.h"

#include "bkf/FileStream.h"

#include <algorithm>
#include <chrono>

namespace bkf {

ReadASyncThread& ReadASyncThread::GetInstance() {
    // Never destroyed: the thread may still wait on the queue's condition while the process exits.
    static ReadASyncThread* const instance = new ReadASyncThread();
    return *instance;
}

ReadASyncThread::ReadASyncThread() {
    m_queueMutex.Init(0);
    m_finished.Init(&m_queueMutex);
    m_wakeMutex.Init(0);
    m_wake.Init(&m_wakeMutex);
}

bool ReadASyncThread::Queue(FileStream* stream, void* buffer, int count, int offset, ReadASyncCallback callback,
                            void* userData) {
    auto* request = new FileStreamImplCallback{stream, &stream->GetImpl(), callback, buffer, offset, count, userData};
    request->impl->AddPendingRead();
    m_queueMutex.Lock();
    m_queue.push_back(request);
    // The queue mutex is still held, so two callers cannot both start the thread, and the last
    // entry is surely this request when a failed start takes it back.
    if (GetState() == kStopped && !Start(kPriority)) {
        m_queue.pop_back();
        m_queueMutex.Unlock();
        request->impl->RemovePendingRead();
        delete request;
        return false;
    }
    m_queueMutex.Unlock();
    // Under the wake mutex, so that the thread is either before its look at the queue or waiting.
    m_wakeMutex.Lock();
    m_wake.Signal();
    m_wakeMutex.Unlock();
    return true;
}

void ReadASyncThread::Run() {
    for (;;) {
        m_queueMutex.Lock();
        FileStreamImplCallback* request = m_queue.empty() ? nullptr : m_queue.front();
        m_served = request;
        m_queueMutex.Unlock();

        if (request == nullptr) {
            // Looks again under the wake mutex, so a request queued since the first look is not
            // slept over. The queue mutex is nested inside it here, so Queue must release that one
            // before it signals.
            m_wakeMutex.Lock();
            m_queueMutex.Lock();
            const bool empty = m_queue.empty();
            m_queueMutex.Unlock();
            if (empty) {
                m_wake.Wait(kIdleWaitMs);
            }
            m_wakeMutex.Unlock();
            continue;
        }

        const int result = Serve(*request);
        // Counted down before the callback: the callback may close or destroy the stream.
        request->impl->RemovePendingRead();
        // Runs with no mutex held, so a callback may queue further reads.
        if (request->callback != nullptr) {
            request->callback(result, request->stream, request->userData);
        }
        m_queueMutex.Lock();
        m_queue.pop_front();
        m_served = nullptr;
        m_finished.Broadcast();
        m_queueMutex.Unlock();
        delete request;
    }
}

// Returns the bytes read, or -1 on an error or if the first piece already finds the end. With 4
// bytes left in the file, a request for 10 returns 4.
int ReadASyncThread::Serve(const FileStreamImplCallback& request) {
    char* const buffer = static_cast<char*>(request.buffer);
    int done = 0;
    while (done < request.count) {
        const int piece = std::min(kPieceSize, request.count - done);
        const int got = request.stream->ReadWithOffset(buffer + done, piece, request.offset + done);
        if (got < 0 || (got == 0 && done == 0)) {
            return -1;
        }
        if (got == 0) {
            break; // the end of the file: a short read
        }
        done += got;
        if (done < request.count) {
            Thread::Yield();
        }
    }
    return done;
}

bool ReadASyncThread::IsReaderThread() {
    return IsCurrentThread();
}

// Needs the queue mutex held. Compares addresses only, since a callback may already have destroyed
// the stream.
bool ReadASyncThread::HasRequestFor(const FileStreamImpl* impl, bool ignoreServed) const {
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const FileStreamImplCallback* request) {
        return request->impl == impl && !(ignoreServed && request == m_served);
    });
}

// A negative timeout waits without limit, and 0 only asks. Returns false if requests remain.
bool ReadASyncThread::WaitForStream(const FileStreamImpl* impl, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // A callback waiting on the reader thread must skip its own request, which leaves the queue
    // only after the callback returns.
    const bool ignoreServed = IsReaderThread();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    m_queueMutex.Lock();
    bool idle = true;
    while (HasRequestFor(impl, ignoreServed)) {
        if (timeoutMs < 0) {
            m_finished.Wait(0);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            idle = false;
            break;
        }
        m_finished.Wait(static_cast<unsigned>(left));
    }
    m_queueMutex.Unlock();
    return idle;
}

} // namespace bkf
