/*
 * Implements a file stream whose underlying file can be closed for a while and reopened later. The
 * work on the file is done by m_impl, while a global manager is told of opening, use and removal.
 * Suspend closes the file but keeps path, flags and position, from which Resume restores it;
 * MarkClosed drops path and position. Data read under the kScrambledHeader flag is unscrambled in
 * the caller's buffer according to its place in the file.
 */
#include "bkf/FileStream.h"

#include "bkf/FileStreamMgr.h"
#include "bkf/Globals.h"
#include "bkf/HeaderScramble.h"
#include "bkf/ReadASyncThread.h"

namespace bkf {

namespace {

FileStreamMgr& Manager() {
    return GetGlobals()->fileStreamMgr;
}

} // namespace

FileStream::~FileStream() {
    // The wait comes first: a pending asynchronous read may still use this stream, which must not
    // vanish beneath it.
    m_impl.WaitForAsyncReads(-1);
    Manager().Remove(this);
}

bool FileStream::Open(const char* path, uint32_t flags) {
    if (m_state != kStateClosed) {
        Close();
    }
    return Manager().Open(this, path, flags);
}

void FileStream::Close() {
    m_impl.WaitForAsyncReads(-1);
    Manager().Remove(this);
    m_cachedSize = 0;
}

bool FileStream::OpenFile(const char* path, uint32_t flags) {
    m_path = path != nullptr ? path : "";
    m_flags = flags;
    if (!m_impl.Open(m_path.c_str(), flags)) {
        m_lastError = m_impl.GetLastError();
        return false;
    }
    // The resolution may have added the scramble and checksum flags.
    m_flags = m_impl.GetFlags();
    m_lastError = 0;
    SetState(kStateOpen);
    return true;
}

// A suspended stream still counts as open, although its m_impl is closed.
void FileStream::SetState(State state) {
    m_state = state;
    m_open = state == kStateOpen || state == kStateSuspended;
}

void FileStream::Suspend() {
    if (m_state != kStateOpen) {
        return;
    }
    // The position must be taken while m_impl is still open.
    m_rememberedPosition = m_impl.Tell();
    m_impl.Close();
    SetState(kStateSuspended);
}

bool FileStream::Resume() {
    if (m_state != kStateSuspended) {
        return false;
    }
    SetState(kStateOpen);
    return m_impl.Open(m_path.c_str(), m_flags) && m_impl.Seek(m_rememberedPosition, StreamPosition::kStart);
}

void FileStream::MarkClosed() {
    SetState(kStateClosed);
    m_path.clear();
    m_rememberedPosition = 0;
    m_impl.Close();
}

int FileStream::Read(void* buffer, int count) {
    Manager().Use(this);
    // Taken before the read moves it: 4 bytes read at position 10 are unscrambled as bytes 10 to
    // 13.
    const int position = (m_flags & kScrambledHeader) != 0 ? m_impl.Tell() : 0;
    const int got = m_impl.Read(buffer, count);
    m_lastError = m_impl.GetLastError();
    if ((m_flags & kScrambledHeader) != 0 && got > 0) {
        HeaderScramble::UnscrambleAt(static_cast<uint8_t*>(buffer), got, position);
    }
    return got;
}

int FileStream::ReadWithOffset(void* buffer, int count, int offset) {
    Manager().Use(this);
    const int got = m_impl.ReadWithOffset(buffer, count, offset);
    if ((m_flags & kScrambledHeader) != 0 && got > 0) {
        HeaderScramble::UnscrambleAt(static_cast<uint8_t*>(buffer), got, offset);
    }
    return got;
}

int FileStream::Write(const void* data, int count) {
    Manager().Use(this);
    const int put = m_impl.Write(data, count);
    m_lastError = m_impl.GetLastError();
    return put;
}

bool FileStream::ReadASync(void* buffer, int count, int offset, ReadASyncCallback callback, void* userData) {
    return ReadASyncThread::GetInstance().Queue(this, buffer, count, offset, callback, userData);
}

bool FileStream::Seek(int offset, int origin) {
    Manager().Use(this);
    const bool moved = m_impl.Seek(offset, origin);
    m_lastError = m_impl.GetLastError();
    return moved;
}

int FileStream::Tell() {
    Manager().Use(this);
    return m_impl.Tell();
}

// Goes through Read, so the bytes come unscrambled; the way back uses m_impl directly, which keeps
// m_lastError as the read left it.
int FileStream::Peek(void* buffer, int count) {
    Manager().Use(this);
    const int position = m_impl.Tell();
    const int got = Read(buffer, count);
    m_impl.Seek(position, StreamPosition::kStart);
    return got;
}

// The location may be null when only the path is wanted.
const char* FileStream::GetLocation(uint32_t* location) const {
    if (location != nullptr) {
        *location = m_flags & Fs::kLocationMask;
    }
    return m_impl.GetResolvedPath();
}

} // namespace bkf
