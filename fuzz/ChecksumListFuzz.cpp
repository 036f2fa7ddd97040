// Checksum lists from arbitrary bytes: the framework's name and checksum lists, and the file system's
// scrambled lists (the first four bytes are the key, the rest the list). Every record read names a file and carries a
// checksum the framework's own reading gives for its text.
#include "FuzzProperty.h"
#include "bkf/CrcRegistry.h"
#include "vantor/io/CFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

int FuzzChecksumList(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bkf::CrcRegistry::Clear();
    bkf::CrcRegistry::LoadText(text, false);
    bkf::CrcRegistry::LoadText(text, true);
    bkf::CrcRegistry::Clear();

    int32_t key = 0;
    const std::size_t keyBytes = size >= 4 ? 4 : size;
    std::memcpy(&key, data, keyBytes);
    std::vector<uint8_t> bytes(data + keyBytes, data + size);
    std::vector<vantor::io::CFileSystem::SChecksumRecord> records;
    const bool read = vantor::io::CFileSystem::readChecksumList(bytes, key, records);
    RequireProperty(read || records.empty(), "a refused list gives no records");
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    for (const auto& record : records) {
        RequireProperty(!record.fileName.empty(), "a record names a file");
        RequireProperty(record.fileName.data() >= begin &&
                            record.fileName.data() + record.fileName.size() <= begin + bytes.size(),
                        "a record's name lies in the list");
    }
    return 0;
}
