#include "HUD/CStringTable.h"

#include "vantor/io/IReadFile.h"

#include <algorithm>
#include <cstring>

bool CStringTable::Load(vantor::io::IReadFile& texts, vantor::io::IReadFile& /*offsets*/,
                        vantor::io::IReadFile& /*keys*/) {
    m_sources.emplace_back(texts.getFileName());
    return true;
}

bool CStringTable::LoadAlt(vantor::io::IReadFile& texts, vantor::io::IReadFile& offsets, vantor::io::IReadFile& keys) {
    Unload();
    return Load(texts, offsets, keys);
}

const char* CStringTable::GetString(int /*index*/) const {
    return "";
}

void CStringTable::GetKeyName(int index, char* buffer, size_t size) const {
    if (buffer == nullptr || size == 0) {
        return;
    }
    const char* key = GetKey(index);
    const size_t length = key != nullptr ? std::min(std::strlen(key), size - 1) : 0;
    std::memcpy(buffer, key, length);
    buffer[length] = '\0';
    if (length > 0 && buffer[length - 1] == ' ') {
        buffer[length - 1] = '\0';
    }
}
