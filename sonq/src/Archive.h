#pragma once

#include <cstdint>
#include <string>

namespace sonq {

// An archive of stored sound files that the file system searches by name. Its directory reader comes with
// the archive format; until then an archive reads no directory, is never valid and finds nothing.
class Archive {
public:
    Archive(const char* path, bool ignoreCase, bool ignorePaths);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    virtual ~Archive() = default;

    // The member's data offset and size in the archive file; false when the archive has no such member.
    virtual bool Lookup(const char* name, int* dataOffset, int* size);

    bool IsValid() const { return m_valid != 0; }
    // The path the archive file was opened under; member opens reopen it.
    const char* GetName() const { return m_name.c_str(); }

protected:
    std::string m_name;
    uint8_t m_ignoreCase;
    uint8_t m_ignorePaths;
    uint8_t m_valid = 0;
};

} // namespace sonq
