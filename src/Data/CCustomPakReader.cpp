#include "Data/CCustomPakReader.h"

#include "Data/CDataStream.h"
#include "Data/DescrambleBytes.h"
#include "Data/PackScrambleKey.h"
#include "vantor/io/ArchiveMemberData.h"
#include "vantor/io/CLimitReadFile.h"
#include "vantor/os/Printer.h"

using vantor::Ptr;
using vantor::io::IReadFile;

namespace {

struct SRawEntry {
    uint32_t offset;
    uint32_t size;
    uint32_t nameOffset;
    uint32_t flags;
};

bool ReadExactly(IReadFile& file, void* buffer, int64_t count) {
    return count == 0 || file.read(buffer, static_cast<int32_t>(count)) == count;
}

} // namespace

CCustomPakReader::CCustomPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths, bool ownHandles)
    : m_file(file), m_ignoreCase(ignoreCase), m_ownHandles(ownHandles),
      m_names(ignoreCase, ignorePaths) {
    if (m_file == nullptr) {
        return;
    }
    // A damaged header or directory adds no entry; the name table goes with the last of them.
    m_damage = ReadDirectory();
    if (m_entries.empty()) {
        m_nameTable.reset();
        return;
    }
    // Stored names carry no folder: the whole (folded) name is the key.
    for (const SCustomPakFileEntry& entry : m_entries) {
        m_names.add(entry.name);
    }
    m_entries = vantor::io::CArchiveNameTable::inTableOrder(std::move(m_entries), m_names.sort());
}

CCustomPakReader::~CCustomPakReader() = default;

EPackDamage CCustomPakReader::ReadDirectory() {
    char header[kHeaderSize];
    if (!ReadExactly(*m_file, header, kHeaderSize)) {
        return EPackDamage::DamagedHeader;
    }
    CDataStream headerStream(header, kHeaderSize, false);
    for (int32_t& word : m_header) {
        word = headerStream.ReadInt();
    }
    const int32_t count = m_header[3];
    if (count < 1) {
        return EPackDamage::DamagedHeader;
    }

    // Every count, length and offset is checked against the bytes the file holds before it is used.
    const int64_t fileSize = m_file->getSize();
    const int64_t available = fileSize - m_file->getPos();
    const int64_t tableBytes = int64_t{count} * kEntrySize;
    const int64_t nameTableLength = int64_t{m_header[1]} - m_header[2];
    if (nameTableLength < 1) {
        return EPackDamage::DamagedHeader;
    }
    if (tableBytes > available || nameTableLength > available - tableBytes) {
        return EPackDamage::DamagedDirectory;
    }

    std::vector<char> table(static_cast<std::size_t>(tableBytes));
    if (!ReadExactly(*m_file, table.data(), tableBytes)) {
        return EPackDamage::DamagedDirectory;
    }
    // One byte more than the table, so that the last name ends whatever the file holds.
    m_nameTable.reset(new char[static_cast<std::size_t>(nameTableLength) + 1]);
    if (!ReadExactly(*m_file, m_nameTable.get(), nameTableLength)) {
        return EPackDamage::DamagedDirectory;
    }
    m_nameTable[static_cast<std::size_t>(nameTableLength)] = '\0';

    std::vector<SRawEntry> raw(static_cast<std::size_t>(count));
    CDataStream entries(table.data(), static_cast<int>(tableBytes), false);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i].offset = static_cast<uint32_t>(entries.ReadInt());
        raw[i].size = static_cast<uint32_t>(entries.ReadInt());
        raw[i].nameOffset = static_cast<uint32_t>(entries.ReadInt());
        raw[i].flags = static_cast<uint32_t>(entries.ReadInt());
        // Names follow each other in entry order, each at least its terminator long.
        if (raw[i].nameOffset >= nameTableLength || (i > 0 && raw[i].nameOffset <= raw[i - 1].nameOffset)) {
            return EPackDamage::DamagedDirectory;
        }
    }

    // Each name runs up to one byte before the next name (the last one up to one byte before the end
    // of the table); that byte is its terminator, written here whatever the file holds there.
    char* names = m_nameTable.get();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const uint32_t end = i + 1 < raw.size() ? raw[i + 1].nameOffset : static_cast<uint32_t>(nameTableLength);
        const uint32_t length = end - raw[i].nameOffset - 1;
        DescrambleBytes(names + raw[i].nameOffset, length, names + raw[i].nameOffset, PackScramble::kSeed);
        names[end - 1] = '\0';
    }
    if (m_ignoreCase) {
        vantor::io::CArchiveNameTable::foldCase(names, static_cast<std::size_t>(nameTableLength));
    }

    // An entry whose data does not lie within the file is left out: no open may read past the end.
    m_entries.reserve(raw.size());
    for (const SRawEntry& entry : raw) {
        if (int64_t{entry.offset} + entry.size > fileSize) {
            continue;
        }
        m_entries.push_back({entry.offset, entry.size, names + entry.nameOffset, entry.flags});
    }
    return m_entries.size() == raw.size() ? EPackDamage::None : EPackDamage::DamagedDirectory;
}

int32_t CCustomPakReader::FindEntry(const char* name) const {
    return m_names.find(name);
}

Ptr<IReadFile> CCustomPakReader::OpenEntry(int32_t index) {
    if (index < 0 || index >= GetEntryCount()) {
        return nullptr;
    }
    const SCustomPakFileEntry& entry = m_entries[static_cast<std::size_t>(index)];
    if ((entry.flags & kScrambled) == 0) {
        // A window read at its own offset: without own handles every plain entry shares the archive's.
        return Ptr<IReadFile>(new vantor::io::CLimitReadFile(m_file.get(), static_cast<int32_t>(entry.offset),
                                                             static_cast<int32_t>(entry.size), entry.name, nullptr,
                                                             m_ownHandles));
    }
    vantor::io::SMemberData data = vantor::io::readStoredMember(*m_file, entry.offset, entry.size);
    if (data.result != vantor::io::EMemberData::Read) {
        vantor::os::Printer::logHint(data.result == vantor::io::EMemberData::OutOfMemory
                                         ? "Not enough memory for a pack member"
                                         : "Pack member cannot be read",
                                     entry.name, vantor::ELL_ERROR);
        return nullptr;
    }
    DescrambleBytes(data.bytes.get(), entry.size, data.bytes.get(), PackScramble::kSeed);
    return vantor::io::createMemberFile(std::move(data.bytes), entry.size, entry.name);
}
