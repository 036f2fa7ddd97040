#include "vantor/io/CBkfWriteFile.h"

#include "vantor/io/CBkfChecksumWriteFile.h"

namespace vantor::io {

namespace {

// Appending opens an existing file for update and stays at its end. Its content is checked against
// the checksum registry first, because a checksum write file continues the registered checksum over
// what it appends. Truncating discards the content, so there is nothing to check: checking the
// emptied file would refuse every registered file, after it had already been emptied.
constexpr uint32_t kAppendFlags =
    bkf::FileStream::kWrite | bkf::FileStream::kAtEnd | bkf::FileStream::kVerifyChecksum; // 6 | 0x8000
constexpr uint32_t kTruncateFlags =
    bkf::FileStream::kWrite | bkf::FileStream::kTruncate | bkf::FileStream::kCreate; // 26

} // namespace

CBkfWriteFile::CBkfWriteFile(const char* name, bool append) : m_name(name != nullptr ? name : "") {
    if (!m_name.empty()) {
        m_open = m_stream.Open(m_name.c_str(), append ? kAppendFlags : kTruncateFlags);
    }
}

CBkfWriteFile::~CBkfWriteFile() {
    m_stream.Close();
}

int32_t CBkfWriteFile::write(const void* buffer, int32_t count) {
    return m_open ? m_stream.Write(buffer, count) : 0;
}

bool CBkfWriteFile::seek(int32_t position, bool relative) {
    if (!m_open) {
        return false;
    }
    return m_stream.Seek(position, relative ? bkf::StreamPosition::kCurrent : bkf::StreamPosition::kStart);
}

int32_t CBkfWriteFile::getPos() const {
    return m_open ? m_stream.Tell() : 0;
}

Ptr<IWriteFile> createWriteFile(const char* name, bool append, bool withChecksum) {
    Ptr<CBkfWriteFile> file(withChecksum ? new CBkfChecksumWriteFile(name, append) : new CBkfWriteFile(name, append));
    return file->isOpen() ? Ptr<IWriteFile>(file) : nullptr;
}

} // namespace vantor::io
