/*
 * Limits how many streams hold a platform file at once by suspending the least recently used one
 * when room is needed. A stream that opens or resumes enters m_open through Add, which may move
 * another to m_suspended; Use brings a suspended stream back before it is accessed, and Remove
 * takes a stream out of whichever list holds it. Both lists and the use counter are shared under
 * m_lock, which must be recursive because Open and Use call Add while holding it.
 */
#include "bkf/FileStreamMgr.h"

#include "bkf/DebugOutput.h"
#include "bkf/FileStream.h"
#include "bkf/SpinLock.h"

#include <algorithm>

namespace bkf {

namespace {

// The result tells the caller whether the stream was listed, which Use and Remove take as
// permission to change its state.
bool TakeOut(std::vector<FileStream*>& list, FileStream* stream) {
    const auto found = std::find(list.begin(), list.end(), stream);
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

} // namespace

bool FileStreamMgr::Open(FileStream* stream, const char* path, uint32_t flags) {
    // The file opens (and its checksum is read) outside the lock.
    if (!stream->OpenFile(path, flags)) {
        return false;
    }
    ScopedLock<RecursiveSpinLock> hold(m_lock);
    Add(stream);
    Touch(stream);
    stream->m_cachedSize = stream->m_impl.GetSize();
    return true;
}

void FileStreamMgr::Add(FileStream* stream) {
    ScopedLock<RecursiveSpinLock> hold(m_lock);
    if (m_open.size() >= kMaxOpenFiles) {
        // The least recently used stream gives its file up until its next use.
        const auto oldest =
            std::min_element(m_open.begin(), m_open.end(), [](const FileStream* a, const FileStream* b) {
                // Stamps come from a rising counter, so the smallest marks the stream unused for
                // longest.
                return a->GetUseStamp() < b->GetUseStamp();
            });
        FileStream* suspended = *oldest;
        m_open.erase(oldest);
        suspended->Suspend();
        m_suspended.push_back(suspended);
    }
    // Added after the eviction, so the new stream, whose stamp may still be old, cannot be chosen
    // as the victim.
    m_open.push_back(stream);
}

void FileStreamMgr::Use(FileStream* stream) {
    ScopedLock<RecursiveSpinLock> hold(m_lock);
    if (stream->GetState() == FileStream::kStateSuspended && TakeOut(m_suspended, stream)) {
        // Room is made before Resume reopens the file, so the stream being given up releases its
        // file first.
        Add(stream);
        if (!stream->Resume()) {
            // A file that cannot be reopened must not keep a place in m_open, where it would push
            // out working streams.
            TakeOut(m_open, stream);
            stream->MarkClosed();
        }
        DebugPrintf("A: %d, I: %d\n", static_cast<int>(m_open.size()), static_cast<int>(m_suspended.size()));
    }
    Touch(stream);
}

void FileStreamMgr::Remove(FileStream* stream) {
    ScopedLock<RecursiveSpinLock> hold(m_lock);
    // A stream in neither list is left as it is, so removing one twice has no further effect.
    if (TakeOut(m_open, stream) || TakeOut(m_suspended, stream)) {
        stream->MarkClosed();
    }
}

void FileStreamMgr::Touch(FileStream* stream) {
    stream->Touch(m_counter++);
}

std::size_t FileStreamMgr::GetOpenCount() {
    ScopedLock<RecursiveSpinLock> hold(m_lock);
    return m_open.size();
}

std::size_t FileStreamMgr::GetSuspendedCount() {
    ScopedLock<RecursiveSpinLock> hold(m_lock);
    return m_suspended.size();
}

} // namespace bkf
