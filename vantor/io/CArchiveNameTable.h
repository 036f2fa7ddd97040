#pragma once

#include "vantor/core/stringc.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vantor::io {

// The names by which an archive's members are looked up, sorted byte by byte (a shorter name that
// agrees over its length first), with a hash index beside the sorted order: a lookup costs one hash
// and, mostly, one comparison. The names lie one after another in one block. Every archive reader
// keeps its entries in the order of its table, so a table position is an entry index.
//
// Folding: with ignoreCase, A to Z become a to z and no other byte changes; with ignorePaths a looked-up
// name keeps only what follows its last "/" or "\\".
class CArchiveNameTable {
public:
    explicit CArchiveNameTable(bool ignoreCase = false, bool ignorePaths = false);

    // Building: each entry's key in the archive's order, then sort().
    void reserve(std::size_t count, std::size_t bytes);
    void add(std::string_view key);
    // Sorts the keys and builds the index. The answer gives, for each sorted position, the position
    // at which its key was added: the reader puts its entries in that order (inTableOrder).
    std::vector<uint32_t> sort();

    // The sorted position of the name, folded as the table's flags say, or -1. Among equal keys the
    // first in sorted order answers.
    int32_t find(const char* name) const;
    int32_t size() const { return static_cast<int32_t>(m_offsets.empty() ? 0 : m_offsets.size() - 1); }
    std::string_view key(int32_t index) const;
    bool ignoresCase() const { return m_ignoreCase; }
    bool ignoresPaths() const { return m_ignorePaths; }

    // The entries moved into the sorted order that sort() answered.
    template <class T>
    static std::vector<T> inTableOrder(std::vector<T>&& entries, const std::vector<uint32_t>& order) {
        std::vector<T> sorted;
        sorted.reserve(order.size());
        for (const uint32_t from : order) {
            sorted.push_back(std::move(entries[from]));
        }
        return sorted;
    }

    // --- The folded forms of names ---------------------------------------------------------------------

    // A to Z become a to z, in place.
    static void foldCase(char* text, std::size_t length);
    static void foldCase(core::stringc& text) { foldCase(text.data(), text.size()); }
    // What follows the last "/" or "\\" of the name; the whole name without one.
    static std::string_view afterLastSeparator(std::string_view name);
    // A stored name (already folded) split at its last "/": the path keeps everything up to and
    // including it, the simple name what follows; without "/", the path is empty. Without ignorePaths
    // the simple name is the whole name.
    static void splitStoredName(const core::stringc& name, bool ignorePaths, core::stringc& simpleName,
                                core::stringc& path);
    // The key a looked-up name is compared by: folded with ignoreCase, cut after its last separator
    // with ignorePaths.
    static core::stringc lookupKey(std::string_view name, bool ignoreCase, bool ignorePaths);

private:
    struct SSlot {
        uint32_t hash;
        uint32_t position; // sorted position + 1; 0 for an empty slot
    };

    int32_t findKey(const char* key, std::size_t length) const;

    bool m_ignoreCase;
    bool m_ignorePaths;
    std::vector<char> m_names;       // every key followed by a zero byte, in sorted order once sorted
    std::vector<uint32_t> m_offsets; // where each key begins, and one past the last
    std::vector<SSlot> m_slots;      // open addressing, a power of two at most half full
};

} // namespace vantor::io
