#pragma once

#include "bkf/RecursiveSpinLock.h"

#include <cstdint>
#include <vector>

namespace bkf {

class FileStream;

// Keeps at most kMaxOpenFiles streams' files open: adding one more suspends the least recently
// used open stream (closes its file), and a suspended stream is reopened on its next use. Part of
// the framework's global object. Its lists and counter change under its lock, which the holding
// thread may take again.
class FileStreamMgr {
public:
    static constexpr std::size_t kMaxOpenFiles = 224;

    FileStreamMgr() = default;
    FileStreamMgr(const FileStreamMgr&) = delete;
    FileStreamMgr& operator=(const FileStreamMgr&) = delete;

    // Opens the stream's file; on success the stream joins the open list and is stamped.
    bool Open(FileStream* stream, const char* path, uint32_t flags);
    // Makes room when kMaxOpenFiles are open, then appends the stream to the open list.
    void Add(FileStream* stream);
    // Reopens a suspended stream (printing "A: %d, I: %d" with the list sizes), then stamps it. A
    // stream whose file cannot be reopened ends closed.
    void Use(FileStream* stream);
    // Takes the stream off its list and marks it closed; a stream on neither list is left alone.
    void Remove(FileStream* stream);

    std::size_t GetOpenCount();
    std::size_t GetSuspendedCount();

private:
    void Touch(FileStream* stream);

    std::vector<FileStream*> m_open;
    std::vector<FileStream*> m_suspended;
    RecursiveSpinLock m_lock;
    uint64_t m_counter = 0;
};

} // namespace bkf
