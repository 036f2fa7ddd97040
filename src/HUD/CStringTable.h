#pragma once

#include "vantor/core/stringc.h"

#include <cstddef>
#include <vector>

namespace vantor::io {
class IReadFile;
}

// One table of localised texts, loaded from three files: the texts, their offsets and their keys. So
// far it records which texts files it holds; the texts themselves come with the text renderer.
class CStringTable {
public:
    CStringTable() = default;
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;
    virtual ~CStringTable() = default;

    // Appends the table of the three files (the first load form).
    virtual bool Load(vantor::io::IReadFile& texts, vantor::io::IReadFile& offsets, vantor::io::IReadFile& keys);
    // Replaces what the table holds by the table of the three files (the second load form).
    virtual bool LoadAlt(vantor::io::IReadFile& texts, vantor::io::IReadFile& offsets, vantor::io::IReadFile& keys);
    // The text of the index; empty when the table has none.
    virtual const char* GetString(int index) const;
    // The index of a "STR_" key (the prefix is added when absent), -1 when the table has none. The keys
    // come with the table's loader; so far none is known.
    virtual int GetIndexByKey(const char* /*key*/) const { return -1; }
    // The "STR_" key of the index; empty when the table has none. So far none is known.
    virtual const char* GetKey(int /*index*/) const { return ""; }
    // Copies the key of the index (its name, not its text) into the buffer: at most size bytes with the
    // terminating zero, and a trailing blank of the copy removed. Empty for an index the table does not hold;
    // nothing is written for a size of 0.
    void GetKeyName(int index, char* buffer, size_t size) const;
    virtual void Unload() { m_sources.clear(); }

    // The names of the texts files the table holds, in load order.
    const std::vector<vantor::core::stringc>& GetSources() const { return m_sources; }

private:
    std::vector<vantor::core::stringc> m_sources;
};
