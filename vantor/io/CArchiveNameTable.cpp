/*
 * Stores archive names in one character block and finds them through a hash index built over their
 * sorted order. Keys are added first and sort() then rebuilds the block, the offsets and the slots
 * together, so find works only after it. Stored keys are taken as they come, while find folds the
 * requested name by the table's flags, so the reader must add keys folded in the same way.
 */
#include "vantor/io/CArchiveNameTable.h"

#include <algorithm>
#include <cstring>

namespace vantor::io {

namespace {

// A 64-bit multiply-and-shift mix over eight bytes at a time: names are short, and this costs a few
// cycles a word where a byte-wise hash costs a few a byte.
uint32_t hashKey(const char* key, std::size_t length) {
    constexpr uint64_t kMultiplier = 0xBF58476D1CE4E5B9ull;
    // The length goes into the seed because the last partial word is padded with zeroes: keys that
    // differ only in trailing zero bytes would otherwise hash alike.
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    while (length >= 8) {
        uint64_t word;
        // memcpy reads the word without needing the key to be aligned.
        std::memcpy(&word, key, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 31;
        key += 8;
        length -= 8;
    }
    if (length > 0) {
        uint64_t word = 0;
        std::memcpy(&word, key, length);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 31;
    }
    // Slots are chosen by the low bits, so the high half is folded down into them at the end.
    hash *= 0x94D049BB133111EBull;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

char foldedChar(char c) {
    // One comparison tests the whole range: anything below "A" wraps to a large unsigned value, so
    // "@" gives 255 and "[" gives 26, and neither is folded.
    return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

CArchiveNameTable::CArchiveNameTable(bool ignoreCase, bool ignorePaths)
    : m_ignoreCase(ignoreCase), m_ignorePaths(ignorePaths) {}

void CArchiveNameTable::reserve(std::size_t count, std::size_t bytes) {
    // One offset more than there are keys marks the end of the last, and each key takes one extra
    // byte for its zero.
    m_offsets.reserve(count + 1);
    m_names.reserve(bytes + count);
}

// Adding "ab" and "c" gives the offsets 0, 3, 5. The slots are not touched, so a key added after
// sort() is not found until sort() runs again.
void CArchiveNameTable::add(std::string_view key) {
    if (m_offsets.empty()) {
        m_offsets.push_back(0);
    }
    m_names.insert(m_names.end(), key.begin(), key.end());
    m_names.push_back('\0');
    m_offsets.push_back(static_cast<uint32_t>(m_names.size()));
}

std::string_view CArchiveNameTable::key(int32_t index) const {
    const auto at = static_cast<std::size_t>(index);
    return {m_names.data() + m_offsets[at], m_offsets[at + 1] - m_offsets[at] - 1};
}

std::vector<uint32_t> CArchiveNameTable::sort() {
    const auto count = static_cast<uint32_t>(size());
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) {
        order[i] = i;
    }
    // std::sort is not stable, so equal keys may end up in another order than they were added in.
    std::sort(order.begin(), order.end(),
              [this](uint32_t a, uint32_t b) { return key(static_cast<int32_t>(a)) < key(static_cast<int32_t>(b)); });

    // The block again, in sorted order.
    std::vector<char> names;
    std::vector<uint32_t> offsets;
    names.reserve(m_names.size());
    offsets.reserve(m_offsets.size());
    offsets.push_back(0);
    for (const uint32_t from : order) {
        const std::string_view name = key(static_cast<int32_t>(from));
        names.insert(names.end(), name.begin(), name.end());
        names.push_back('\0');
        offsets.push_back(static_cast<uint32_t>(names.size()));
    }
    // The old block is replaced only now, because key() was still reading from it in the loop
    // above.
    m_names = std::move(names);
    m_offsets = std::move(offsets);

    // At least twice the number of keys, rounded up to a power of two: 9 keys need 18 and get 32
    // slots. The power of two lets a mask replace the division, and the empty slots end the
    // probing in findKey.
    std::size_t capacity = 16;
    while (capacity < 2 * static_cast<std::size_t>(count)) {
        capacity *= 2;
    }
    m_slots.assign(count != 0 ? capacity : 0, SSlot{0, 0});
    const std::size_t mask = capacity - 1;
    for (uint32_t position = 0; position < count; ++position) {
        const std::string_view name = key(static_cast<int32_t>(position));
        // Equal keys sort next to each other: only the first of them is indexed.
        if (position > 0 && name == key(static_cast<int32_t>(position - 1))) {
            continue;
        }
        const uint32_t hash = hashKey(name.data(), name.size());
        std::size_t slot = hash & mask;
        while (m_slots[slot].position != 0) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = SSlot{hash, position + 1};
    }
    return order;
}

int32_t CArchiveNameTable::findKey(const char* key, std::size_t length) const {
    // Without this test an empty table would wrap the mask and read a slot that does not exist.
    if (m_slots.empty()) {
        return -1;
    }
    const uint32_t hash = hashKey(key, length);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const SSlot& candidate = m_slots[slot];
        if (candidate.position == 0) {
            return -1;
        }
        // Comparing the stored hash first avoids touching the name block for most keys that merely
        // share a probe run.
        if (candidate.hash == hash) {
            const uint32_t position = candidate.position - 1;
            const uint32_t begin = m_offsets[position];
            if (m_offsets[position + 1] - begin - 1 == length &&
                std::memcmp(m_names.data() + begin, key, length) == 0) {
                return static_cast<int32_t>(position);
            }
        }
    }
}

int32_t CArchiveNameTable::find(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    const char* end = name + std::strlen(name);
    const char* begin = name;
    if (m_ignorePaths) {
        for (const char* at = end; at != name; --at) {
            if (at[-1] == '/' || at[-1] == '\\') {
                begin = at;
                break;
            }
        }
    }
    const auto length = static_cast<std::size_t>(end - begin);
    if (!m_ignoreCase) {
        return findKey(begin, length);
    }
    char local[256];
    core::stringc storage;
    char* folded = local;
    // Names of up to 256 characters are folded on the stack without an allocation. No terminator
    // is needed, since findKey takes the length.
    if (length > sizeof local) {
        storage.resize(length);
        folded = storage.data();
    }
    for (std::size_t i = 0; i < length; ++i) {
        folded[i] = foldedChar(begin[i]);
    }
    return findKey(folded, length);
}

void CArchiveNameTable::foldCase(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = foldedChar(text[i]);
    }
}

std::string_view CArchiveNameTable::afterLastSeparator(std::string_view name) {
    for (std::size_t at = name.size(); at != 0; --at) {
        if (name[at - 1] == '/' || name[at - 1] == '\\') {
            return name.substr(at);
        }
    }
    return name;
}

void CArchiveNameTable::splitStoredName(const core::stringc& name, bool ignorePaths, core::stringc& simpleName,
                                        core::stringc& path) {
    const std::size_t slash = name.rfind('/');
    if (slash == core::stringc::npos) {
        path.clear();
    } else {
        path.assign(name, 0, slash + 1);
    }
    if (!ignorePaths || slash == core::stringc::npos) {
        simpleName = name;
    } else {
        simpleName.assign(name, slash + 1);
    }
}

// Must cut and fold exactly as find does, or a key made here would not match the table's answer.
core::stringc CArchiveNameTable::lookupKey(std::string_view name, bool ignoreCase, bool ignorePaths) {
    core::stringc key(ignorePaths ? afterLastSeparator(name) : name);
    if (ignoreCase) {
        foldCase(key);
    }
    return key;
}

} // namespace vantor::io
