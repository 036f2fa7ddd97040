#pragma once

#include "vantor/io/CPakReader.h"
#include "vantor/io/CUnZipReader.h"
#include "vantor/io/CZipReader.h"
#include "vantor/io/IFileSystem.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace bkf {
class Fs;
class ReadWriteLock;
} // namespace bkf

namespace vantor::io {

// The engine's file system over the framework's file service. Mounted ZIP archives are searched
// first, then pak archives, then unzipped-archive directories, each in mount order, then the
// framework's data locations. Opening, mounting, unmounting, trimming and checksum lists take the
// process-wide file-system lock for writing, lookups take it for reading; its writer may take it
// again, so these operations may call each other. The working directory is process-wide too.
class CFileSystem : public IFileSystem {
public:
    // The working directory becomes empty.
    explicit CFileSystem(bkf::Fs& fs);
    ~CFileSystem() override;

    Ptr<IReadFile> createAndOpenFile(const char* fileName) override;
    Ptr<IReadFile> createMemoryReadFile(const void* memory, int32_t size, const char* fileName,
                                        bool deleteMemoryWhenDropped) override;
    Ptr<IWriteFile> createAndWriteFile(const char* fileName, bool append, bool withChecksum) override;
    Ptr<IReferenceCounted> createReservedObject() override { return nullptr; }
    bool addZipArchive(const char* fileName, bool ignoreCase, bool ignorePaths, int32_t poolSize) override;
    bool addUnzippedArchive(const char* directory, bool ignoreCase, bool ignorePaths) override;
    bool addPakArchive(const char* fileName, bool ignoreCase, bool ignorePaths) override;
    bool loadChecksumList(const char* listName, int32_t key) override;
    // One record of a checksum list: a text, the file's name and its checksum.
    struct SChecksumRecord {
        std::string_view text;
        std::string_view fileName;
        uint32_t checksum = 0;
    };
    // The records of a checksum list's bytes, unscrambled in place with the key; false when the list does not
    // end with its marker. Records whose checksum is no number are skipped; the texts point into the bytes.
    static bool readChecksumList(std::vector<uint8_t>& bytes, int32_t key, std::vector<SChecksumRecord>& records);
    bool removeArchive(const char* name) override;
    const char* getWorkingDirectory() override;
    // False, and the old directory kept, for a text longer than 1,023 characters.
    bool setWorkingDirectory(const char* directory) override;
    // Empty when the normalised name does not fit a path of 1,024 bytes.
    core::stringc resolvePath(const char* fileName) override;
    core::stringc normalizePath(const char* fileName) const override;
    core::stringc getDirectoryPart(const core::stringc& path) const override;
    core::stringc getBaseName(const core::stringc& path, bool keepExtension) const override;
    Ptr<IFileList> createFileList() override;
    Ptr<IFileList> createFileList(const char* directory) override;
    // A name found in an archive exists even when it cannot be opened; else the framework is asked.
    bool fileExists(const char* fileName) override;
    bool fileExists(const core::stringc& fileName) override;
    Ptr<IXMLReaderWide> createWideXMLReader(const char* fileName) override;
    Ptr<IXMLReaderWide> createWideXMLReader(IReadFile* file) override;
    Ptr<IXMLReaderChar> createCharXMLReader(const char* fileName) override;
    Ptr<IXMLReaderChar> createCharXMLReader(IReadFile* file) override;
    Ptr<IXMLWriter> createXMLWriter(const char* fileName) override;
    Ptr<IXMLWriter> createXMLWriter(IWriteFile* file) override;
    // An empty container that hands the driver (which may be null) to its texture and light attributes.
    Ptr<IAttributes> createAttributes(video::IVideoDriver* driver) override;
    void removeAllArchives() override;
    int32_t trimFilePools() override;
    int32_t trimFilePool(const char* archiveName) override;

    bkf::Fs& getFrameworkFs() const { return m_fs; }
    // The lock every file system of the process shares.
    static bkf::ReadWriteLock& getLock();

protected:
    std::vector<Ptr<CZipReader>> m_zipReaders;
    std::vector<Ptr<CPakReader>> m_pakReaders;
    std::vector<Ptr<CUnZipReader>> m_unzipReaders;
    bkf::Fs& m_fs;

private:
    // The framework's platform path for a normalised name in the data location.
    core::stringc resolveInFramework(const core::stringc& name) const;
};

} // namespace vantor::io
