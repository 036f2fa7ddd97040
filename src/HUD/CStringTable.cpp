#include "HUD/CStringTable.h"

#include "bkf/DebugOutput.h"
#include "vantor/io/IReadFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Texts files this large cannot be addressed by the 16-bit offsets: their texts are found by their 0 bytes.
constexpr size_t kAddressableTextSize = 0xFFFF;
constexpr char kKeyPrefix[] = "STR_";
constexpr size_t kKeyPrefixLength = sizeof(kKeyPrefix) - 1;

bool ReadInt16(vantor::io::IReadFile& file, int16_t& value) {
    uint8_t bytes[2];
    if (file.read(bytes, 2) != 2) {
        return false;
    }
    value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    return true;
}

// The start of each of the count texts by their 0 bytes: the first at 0, each next one just after the
// previous one's 0 byte. False when the texts end first.
bool WalkTexts(const std::vector<char>& texts, size_t count, std::vector<uint32_t>& starts) {
    size_t position = 0;
    for (size_t k = 0; k < count; ++k) {
        if (k > 0) {
            const auto end = std::find(texts.begin() + static_cast<std::ptrdiff_t>(position), texts.end(), '\0');
            if (end == texts.end()) {
                return false;
            }
            position = static_cast<size_t>(end - texts.begin()) + 1;
        }
        if (position > texts.size()) {
            return false;
        }
        starts[k] = static_cast<uint32_t>(position);
    }
    return true;
}

// Logs why the file set is refused; -1, the result of a refused load.
int Refuse(const vantor::io::IReadFile& file, const char* fault) {
    bkf::Printf("string table %s: %s", file.getFileName(), fault);
    return -1;
}

// The keys of the keys file; an empty file or a count of 0 or less gives none.
bool ReadKeys(vantor::io::IReadFile& file, std::vector<std::string>& keys) {
    int16_t count = 0;
    if (!ReadInt16(file, count) || count <= 0) {
        return true;
    }
    keys.reserve(static_cast<size_t>(count));
    for (int16_t k = 0; k < count; ++k) {
        int16_t length = 0;
        if (!ReadInt16(file, length)) {
            Refuse(file, "the keys are cut");
            return false;
        }
        if (length < 0) {
            Refuse(file, "a key length is negative");
            return false;
        }
        std::string key(static_cast<size_t>(length), '\0');
        if (length > 0 && file.read(key.data(), length) != length) {
            Refuse(file, "a key passes the end of the file");
            return false;
        }
        keys.push_back(std::move(key));
    }
    return true;
}

} // namespace

int CStringTable::Load(vantor::io::IReadFile& texts, vantor::io::IReadFile& offsets, vantor::io::IReadFile& keys) {
    // Everything is read aside first and joined only once every file proved sound.
    int16_t count = 0;
    if (!ReadInt16(offsets, count) || count <= 0) {
        return Refuse(offsets, "no text count");
    }
    const int32_t size = texts.getSize();
    if (size < 0 || static_cast<size_t>(size) > std::numeric_limits<uint32_t>::max() - m_textSize - 1) {
        return Refuse(texts, "its size cannot be held");
    }
    const auto textSize = static_cast<size_t>(size);
    std::vector<uint32_t> starts(static_cast<size_t>(count), 0);
    for (size_t k = 1; k <= starts.size(); ++k) {
        int16_t value = 0;
        if (!ReadInt16(offsets, value)) {
            return Refuse(offsets, "the offsets are cut");
        }
        // The last value is not used (the last text ends at its 0 byte): whatever it holds, it is not checked.
        if (k == starts.size()) {
            continue;
        }
        const auto position = static_cast<uint16_t>(value);
        if (textSize < kAddressableTextSize && position > textSize) {
            return Refuse(offsets, "an offset passes the texts");
        }
        starts[k] = position;
    }
    std::vector<char> added(textSize);
    if (!texts.seek(0, false) || (textSize > 0 && texts.read(added.data(), size) != size)) {
        return Refuse(texts, "the texts cannot be read");
    }
    if (textSize >= kAddressableTextSize && !WalkTexts(added, starts.size(), starts)) {
        return Refuse(texts, "fewer texts than counted");
    }
    std::vector<std::string> addedKeys;
    if (!ReadKeys(keys, addedKeys)) {
        return -1;
    }

    const size_t base = m_textSize;
    m_texts.resize(base + textSize + 1);
    std::copy(added.begin(), added.end(), m_texts.begin() + static_cast<std::ptrdiff_t>(base));
    m_texts.back() = '\0';
    m_textSize = base + textSize;
    for (const uint32_t start : starts) {
        m_offsets.push_back(static_cast<uint32_t>(base) + start);
    }
    for (std::string& key : addedKeys) {
        // A key seen before keeps its first index; a key is compared up to its first 0 byte.
        m_keyIndex.Add(key.c_str(), static_cast<int>(m_keys.size()));
        m_keys.push_back(std::move(key));
    }
    return 0;
}

int CStringTable::Reload(vantor::io::IReadFile& texts, vantor::io::IReadFile& offsets, vantor::io::IReadFile& keys) {
    Clear();
    return Load(texts, offsets, keys);
}

void CStringTable::Clear() {
    m_texts.assign(1, '\0');
    m_textSize = 0;
    m_offsets.clear();
    m_keys.clear();
    m_keyIndex.Clear();
}

const char* CStringTable::GetString(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_offsets.size()) {
        return "";
    }
    return m_texts.data() + m_offsets[static_cast<size_t>(index)];
}

int CStringTable::GetIndexByKey(const char* key) const {
    if (key == nullptr) {
        return -1;
    }
    std::string prefixed;
    std::string_view searched = key;
    if (std::strncmp(key, kKeyPrefix, kKeyPrefixLength) != 0) {
        prefixed = std::string(kKeyPrefix) + key;
        searched = prefixed;
    }
    return m_keyIndex.Find(searched);
}

void CStringTable::GetKeyName(int index, char* buffer, size_t size) const {
    if (buffer == nullptr || size == 0) {
        return;
    }
    const std::string* key =
        index >= 0 && static_cast<size_t>(index) < m_keys.size() ? &m_keys[static_cast<size_t>(index)] : nullptr;
    // A key is copied up to its first 0 byte, as a 0-terminated copy would be.
    const size_t keyLength = key != nullptr ? std::strlen(key->c_str()) : 0;
    const size_t length = std::min(keyLength, size - 1);
    if (length > 0) {
        std::memcpy(buffer, key->data(), length);
    }
    buffer[length] = '\0';
    if (length > 0 && buffer[length - 1] == ' ') {
        buffer[length - 1] = '\0';
    }
}
