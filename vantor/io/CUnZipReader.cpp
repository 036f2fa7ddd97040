/*
 * Serves archive members from plain files: each name is appended to a directory text fixed at
 * construction, and the result is looked up in the file system. The base gets a null archive file.
 */
#include "vantor/io/CUnZipReader.h"

#include "bkf/Fs.h"
#include "vantor/io/CUnzipReadFile.h"

namespace vantor::io {

CUnZipReader::CUnZipReader(bkf::Fs& fs, const char* directory, bool ignoreCase, bool ignorePaths)
    : CZipReader(nullptr, ignoreCase, ignorePaths, 0), m_fs(fs), m_directory(directory != nullptr ? directory : "") {
    // An empty text stays empty: a lone "/" would send every name to the root of the file system.
    if (!m_directory.empty() && m_directory.back() != '/' && m_directory.back() != '\\') {
        m_directory += '/';
    }
}

// There is no table here, so 1 only means "exists" and is no entry index.
int32_t CUnZipReader::findFile(const char* fileName) const {
    const core::stringc path = m_directory + (fileName != nullptr ? fileName : "");
    return m_fs.Exists(path.c_str(), bkf::Fs::kLocationDataSearch) ? 1 : -1;
}

Ptr<IReadFile> CUnZipReader::openFile(const char* fileName) {
    // Null is refused first because findFile would take it as an empty name.
    if (fileName == nullptr || findFile(fileName) < 0) {
        return nullptr;
    }
    const core::stringc path = m_directory + fileName;
    Ptr<CUnzipReadFile> file(new CUnzipReadFile(path.c_str(), fileName));
    if (!file->isOpen()) {
        return nullptr;
    }
    return file;
}

} // namespace vantor::io
