/*
 * Forwards file operations to the framework's stream object, which the constructor allocates and
 * the destructor closes and deletes. Open translates the library's flags first. Reading, writing,
 * seeking and the position and size queries check IsOpen, so without an open stream they answer a
 * fixed value.
 */
#include "bkwebtools/source/IOStream.h"
#include "bkwebtools/source/Memory.h"

#include "bkf/FileStream.h"
#include "bkf/Fs.h"
#include "bkf/StreamPosition.h"

namespace bkwt {

IOStream::IOStream() : m_stream(New<bkf::FileStream>("IOStream", SourcePosition::Here())) {}

IOStream::~IOStream() {
    // Inside a destructor virtual calls resolve to this class, so an override of Close in a
    // derived class does not run here.
    Close();
    Delete(m_stream);
}

unsigned IOStream::FrameworkFlags(unsigned flags) {
    unsigned framework = 0;
    if ((flags & kRead) != 0) {
        framework |= bkf::FileStream::kRead;
    }
    if ((flags & kWrite) != 0) {
        // Truncation comes with kWrite, so kRead | kWrite empties an existing file too.
        framework |= bkf::FileStream::kWrite | bkf::FileStream::kTruncate | bkf::FileStream::kCreate;
    }
    // The data search path wins when both location bits are set; with neither, no location flag is
    // passed.
    if ((flags & kDataSearchPath) != 0) {
        framework |= bkf::Fs::kLocationDataSearch;
    } else if ((flags & kSavePath) != 0) {
        framework |= bkf::Fs::kLocationSave;
    }
    return framework;
}

bool IOStream::Open(const char* path, unsigned flags) {
    if (path == nullptr || m_stream == nullptr) {
        return false;
    }
    return m_stream->Open(path, FrameworkFlags(flags));
}

bool IOStream::Close() {
    if (!IsOpen()) {
        return false;
    }
    m_stream->Close();
    return true;
}

bool IOStream::IsOpen() const {
    return m_stream != nullptr && m_stream->IsOpen();
}

int IOStream::Read(void* buffer, int length) {
    return IsOpen() ? m_stream->Read(buffer, length) : 0;
}

int IOStream::Write(const void* buffer, int length) {
    return IsOpen() ? m_stream->Write(buffer, length) : 0;
}

int IOStream::Seek(int offset, int origin) {
    if (!IsOpen()) {
        return -1;
    }
    bkf::StreamPosition::Origin from;
    switch (origin) {
    case kFromCurrent:
        from = bkf::StreamPosition::kCurrent;
        break;
    case kFromEnd:
        from = bkf::StreamPosition::kEnd;
        break;
    case kFromStart:
        from = bkf::StreamPosition::kStart;
        break;
    default:
        return -1;
    }
    return m_stream->Seek(offset, from) ? 0 : -1;
}

int IOStream::Tell() {
    // -1 marks a closed stream, since 0 is a valid position.
    return IsOpen() ? m_stream->Tell() : -1;
}

int IOStream::GetSize() const {
    return IsOpen() ? m_stream->GetSize() : 0;
}

} // namespace bkwt
