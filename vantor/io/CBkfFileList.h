#pragma once

#include "vantor/core/stringc.h"
#include "vantor/io/IFileList.h"

#include <cstdint>
#include <vector>

namespace bkf {
class Fs;
}

namespace vantor::io {

// The entries of one directory as the framework lists them ("." and ".." never), directories first,
// then by name with ASCII case folded.
class CBkfFileList : public IFileList {
public:
    struct SFileEntry {
        core::stringc name;
        core::stringc fullName;
        uint32_t size = 0;
        bool isDirectory = false;
    };

    // Lists the directory (relative to the data directory unless absolute).
    CBkfFileList(const bkf::Fs& fs, const char* directory);

    int32_t getFileCount() const override { return static_cast<int32_t>(m_files.size()); }
    const char* getFileName(int32_t index) const override;
    // The full name the listing reported; the entry's name when that text is the shorter one.
    const char* getFullFileName(int32_t index) const override;
    bool isDirectory(int32_t index) const override;

private:
    const SFileEntry* entry(int32_t index) const;

    std::vector<SFileEntry> m_files;
};

} // namespace vantor::io
