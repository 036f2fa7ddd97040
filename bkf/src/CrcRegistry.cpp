/*
 * Keeps a process-wide table of file names with their expected CRC-32 values and checks data
 * against it. Lists loaded from text fill the table, Verify compares data with an entry, and
 * Append extends the checksum of a tracked entry and has Save rewrite the list. The table sits
 * behind one mutex, which is not recursive, so a function holding it must not call another that
 * takes it.
 */
#include "bkf/CrcRegistry.h"

#include "bkf/FileStream.h"

#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace bkf {

namespace {

struct Entry {
    uint32_t checksum = 0;
    // Tracked entries got their checksum from the list or Set, may grow through Append and are
    // written by Save.
    bool tracked = false;
};

// Callers of this table do not take a lock of their own on every path, so it keeps one.
struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries; // byte-wise name order
    std::string savePath;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The next white-space separated token of the text; empty at its end.
std::string_view NextToken(std::string_view& text) {
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    std::size_t end = start;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    // The token points into the caller's text, so it is valid only as long as that text. Advancing
    // the text lets repeated calls walk through it.
    const std::string_view token = text.substr(start, end - start);
    text.remove_prefix(end);
    return token;
}

} // namespace

// Accepts a 32-bit value in decimal, written unsigned or signed: "4294967295" and "-1" both give
// 0xFFFFFFFF. On failure the output is left alone.
bool CrcRegistry::ParseChecksum(std::string_view token, uint32_t& checksum) {
    const bool negative = !token.empty() && token.front() == '-';
    if (negative) {
        token.remove_prefix(1);
    }
    if (token.empty()) {
        return false;
    }
    uint64_t value = 0;
    for (const char c : token) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull) {
            return false; // also stops the value from growing past 64 bits
        }
    }
    // The lowest signed value, -2147483648, is still accepted and gives 0x80000000.
    if (negative && value > 0x80000000ull) {
        return false;
    }
    checksum = static_cast<uint32_t>(negative ? (0 - value) : value);
    return true;
}

// Passing an earlier result as start continues it, as if both pieces were one buffer; 0 starts
// afresh. With a length of 0, start comes back unchanged.
uint32_t CrcRegistry::Checksum(const void* data, std::size_t length, uint32_t start) {
    uLong crc = start;
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes the length as a 32-bit count: feed large buffers in slices.
    while (length > 0) {
        const uInt slice = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc = crc32(crc, bytes, slice);
        bytes += slice;
        length -= slice;
    }
    return static_cast<uint32_t>(crc);
}

bool CrcRegistry::Load(const char* listPath, bool tracked) {
    FileStream stream;
    if (!stream.Open(listPath, FileStream::kRead | Fs::kLocationDataSearch)) {
        return false;
    }
    std::vector<char> content(static_cast<std::size_t>(stream.GetSize()));
    if (!content.empty() &&
        stream.Read(content.data(), static_cast<int>(content.size())) != static_cast<int>(content.size())) {
        return false;
    }
    stream.Close();

    LoadText(std::string_view(content.data(), content.size()), tracked);
    return true;
}

// A tracked list holds pairs of name and checksum, an untracked one names alone. Untracked entries
// therefore start with checksum 0 until Set gives them another.
void CrcRegistry::LoadText(std::string_view text, bool tracked) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    for (std::string_view name = NextToken(text); !name.empty(); name = NextToken(text)) {
        Entry entry{0, tracked};
        if (tracked) {
            const std::string_view number = NextToken(text);
            if (number.empty()) {
                break; // a name without its checksum at the end of the text
            }
            if (!CrcRegistry::ParseChecksum(number, entry.checksum)) {
                // Both tokens are already consumed, so reading goes on with the next pair.
                continue;
            }
        }
        registry.entries.emplace(std::string(name), entry); // the first entry for a name wins
    }
}

// Changes existing entries only; an unknown name is not added.
void CrcRegistry::Set(const char* name, uint32_t checksum, bool tracked) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    const auto found = registry.entries.find(std::string_view(name != nullptr ? name : ""));
    if (found != registry.entries.end()) {
        found->second = Entry{checksum, tracked};
    }
}

bool CrcRegistry::IsRegistered(const char* name) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    return registry.entries.find(std::string_view(name != nullptr ? name : "")) != registry.entries.end();
}

// A name that is not in the table passes. The lock is released before the checksum is computed, so
// large data does not block other callers.
bool CrcRegistry::Verify(const char* name, const void* data, std::size_t length) {
    uint32_t expected = 0;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> hold(registry.mutex);
        const auto found = registry.entries.find(std::string_view(name != nullptr ? name : ""));
        if (found == registry.entries.end()) {
            return true;
        }
        expected = found->second.checksum;
    }
    return Checksum(data, length) == expected;
}

void CrcRegistry::Append(const char* name, const void* data, std::size_t length) {
    Registry& registry = TheRegistry();
    {
        std::lock_guard<std::mutex> hold(registry.mutex);
        const auto found = registry.entries.find(std::string_view(name != nullptr ? name : ""));
        if (found == registry.entries.end() || !found->second.tracked) {
            return;
        }
        // The stored checksum is the starting value, so the entry covers the old content plus the
        // new bytes without rereading the file.
        found->second.checksum = Checksum(data, length, found->second.checksum);
    }
    // Called after the lock is released, because Save takes the same mutex.
    Save();
}

void CrcRegistry::Save() {
    std::string path;
    std::string text;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> hold(registry.mutex);
        // An empty path means that saving is switched off.
        if (registry.savePath.empty()) {
            return;
        }
        path = registry.savePath;
        // Writes one "name checksum" line per tracked entry, the form LoadText reads back. The
        // text is built under the lock, but the file is written after it is released.
        for (const auto& [name, entry] : registry.entries) {
            if (entry.tracked) {
                text += name;
                text += ' ';
                text += std::to_string(entry.checksum);
                text += '\n';
            }
        }
    }
    FileStream stream;
    if (stream.Open(path.c_str(), FileStream::kWrite | FileStream::kTruncate) && stream.CanWrite()) {
        stream.Write(text.data(), static_cast<int>(text.size()));
    }
}

void CrcRegistry::SetSavePath(const std::string& path) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    registry.savePath = path;
}

// A result of 0 can be a real checksum or a missing name; IsRegistered tells them apart.
uint32_t CrcRegistry::GetChecksum(const char* name, bool* tracked) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    const auto found = registry.entries.find(std::string_view(name != nullptr ? name : ""));
    if (tracked != nullptr) {
        *tracked = found != registry.entries.end() && found->second.tracked;
    }
    return found != registry.entries.end() ? found->second.checksum : 0;
}

void CrcRegistry::Clear() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    registry.entries.clear();
    // Also drops the path, so nothing is saved until SetSavePath is called again.
    registry.savePath.clear();
}

} // namespace bkf
