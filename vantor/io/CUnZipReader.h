#pragma once

#include "vantor/core/stringc.h"
#include "vantor/io/CZipReader.h"

namespace bkf {
class Fs;
}

namespace vantor::io {

// An archive reader over a directory that holds the members as plain files, found through the
// framework's data locations. Names are used as given: the case and path flags are kept but not
// applied.
class CUnZipReader : public CZipReader {
public:
    // The directory text gets a trailing "/" unless it ends in "/" or "\\" (or is empty: the data
    // directory itself).
    CUnZipReader(bkf::Fs& fs, const char* directory, bool ignoreCase, bool ignorePaths);

    // The directory's file of that name, reporting the name; null when it does not exist or open.
    Ptr<IReadFile> openFile(const char* fileName) override;
    // 1 when the directory holds the name, else -1.
    int32_t findFile(const char* fileName) const override;

    const core::stringc& getDirectory() const { return m_directory; }

private:
    bkf::Fs& m_fs;
    core::stringc m_directory;
};

} // namespace vantor::io
