/*
 * Builds a pak archive as one string. The add calls and setters only store what they are given,
 * and the layout is worked out in a single pass when write runs, so they may come in any order
 * before it.
 */
#include "tools/vantor/PakArchiveWriter.h"

#include "tools/vantor/LittleEndianBytes.h"

#include <utility>

namespace tools {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kNameSize = 56;

} // namespace

PakArchiveWriter& PakArchiveWriter::add(const std::string& name, const std::string& content) {
    return add(Entry{name, content, std::nullopt, std::nullopt});
}

PakArchiveWriter& PakArchiveWriter::add(Entry entry) {
    m_entries.push_back(std::move(entry));
    return *this;
}

PakArchiveWriter& PakArchiveWriter::setTag(const std::string& tag) {
    m_tag = tag;
    // Cuts or zero-pads the tag to four bytes, which keeps the header at the 12 bytes the offsets
    // assume.
    m_tag.resize(4, '\0');
    return *this;
}

PakArchiveWriter& PakArchiveWriter::setDirectoryLength(uint32_t length) {
    m_directoryLength = length;
    return *this;
}

PakArchiveWriter& PakArchiveWriter::setDirectoryOffset(uint32_t offset) {
    m_directoryOffset = offset;
    return *this;
}

std::string PakArchiveWriter::write() const {
    std::string data;
    std::string directory;
    for (const Entry& entry : m_entries) {
        // Offsets count from the start of the archive: after a first entry of 5 bytes, the second
        // starts at 12 + 5 = 17.
        const auto offset = static_cast<uint32_t>(kHeaderSize + data.size());
        data += entry.content;
        std::string name = entry.name.substr(0, kNameSize);
        name.resize(kNameSize, '\0');
        directory += name;
        // An override changes only the number in the record; the content is still stored in full,
        // so later entries keep their true offsets.
        put32(directory, entry.offset.value_or(offset));
        put32(directory, entry.length.value_or(static_cast<uint32_t>(entry.content.size())));
    }
    std::string archive = m_tag;
    put32(archive, m_directoryOffset.value_or(static_cast<uint32_t>(kHeaderSize + data.size())));
    put32(archive, m_directoryLength.value_or(static_cast<uint32_t>(directory.size())));
    archive += data;
    archive += directory;
    return archive;
}

} // namespace tools
