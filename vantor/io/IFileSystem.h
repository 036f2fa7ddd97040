#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/io/IAttributes.h"
#include "vantor/io/IFileList.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/io/IXMLReader.h"
#include "vantor/io/IXMLWriter.h"

#include <cstdint>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::io {

// The engine's one entry point for files: read files by name from the mounted archives or the
// framework's data locations, write files, memory files, file lists, XML readers and writers, and the
// checksum lists that let the framework detect damaged data files. A subclass may replace any
// operation: every operation that needs another one calls it through this interface.
class IFileSystem : public IReferenceCounted {
public:
    // The name from the mounted ZIP archives, then the pak archives, then the unzipped-archive
    // directories, each in mount order, else through the framework. Null when nothing supplies it.
    virtual Ptr<IReadFile> createAndOpenFile(const char* fileName) = 0;
    // Null when the memory is null. With deleteMemoryWhenDropped the file takes the block.
    virtual Ptr<IReadFile> createMemoryReadFile(const void* memory, int32_t size, const char* fileName,
                                                bool deleteMemoryWhenDropped) = 0;
    virtual Ptr<IWriteFile> createAndWriteFile(const char* fileName, bool append, bool withChecksum) = 0;
    // A product this engine does not make: always null.
    virtual Ptr<IReferenceCounted> createReservedObject() = 0;
    // True when a reader was mounted over the file, whatever the file holds.
    virtual bool addZipArchive(const char* fileName, bool ignoreCase, bool ignorePaths, int32_t poolSize) = 0;
    // Always true: the directory is not looked at until a file is asked for.
    virtual bool addUnzippedArchive(const char* directory, bool ignoreCase, bool ignorePaths) = 0;
    virtual bool addPakArchive(const char* fileName, bool ignoreCase, bool ignorePaths) = 0;
    // Loads the checksum lists beside the checksum file and the checksums the file holds (scrambled
    // with the key). False when the file does not open or is not a checksum file.
    virtual bool loadChecksumList(const char* listName, int32_t key) = 0;
    // Unmounts the first archive whose file name, or directory, equals the text. False for none.
    virtual bool removeArchive(const char* name) = 0;
    virtual const char* getWorkingDirectory() = 0;
    virtual bool setWorkingDirectory(const char* directory) = 0;
    // The name as the archive that holds it knows it, else the platform path it resolves to.
    virtual core::stringc resolvePath(const char* fileName) = 0;
    // The name as every lookup normalises it: "\\" turned into "/", "." segments and repeated
    // separators dropped, ".." folded; empty when the result does not fit a path.
    virtual core::stringc normalizePath(const char* fileName) const = 0;
    // The text before the last separator ("/" or "\\"): "." without one.
    virtual core::stringc getDirectoryPart(const core::stringc& path) const = 0;
    // The text after the last separator, without its extension unless keepExtension.
    virtual core::stringc getBaseName(const core::stringc& path, bool keepExtension) const = 0;
    // The working directory's entries.
    virtual Ptr<IFileList> createFileList() = 0;
    // The entries of the directory (relative to the data directory unless absolute); the working directory
    // stays as it is.
    virtual Ptr<IFileList> createFileList(const char* directory) = 0;
    virtual bool fileExists(const char* fileName) = 0;
    virtual bool fileExists(const core::stringc& fileName) = 0;
    virtual Ptr<IXMLReaderWide> createWideXMLReader(const char* fileName) = 0;
    virtual Ptr<IXMLReaderWide> createWideXMLReader(IReadFile* file) = 0;
    virtual Ptr<IXMLReaderChar> createCharXMLReader(const char* fileName) = 0;
    virtual Ptr<IXMLReaderChar> createCharXMLReader(IReadFile* file) = 0;
    // Always a writer; one over a file that could not be created writes nothing.
    virtual Ptr<IXMLWriter> createXMLWriter(const char* fileName) = 0;
    virtual Ptr<IXMLWriter> createXMLWriter(IWriteFile* file) = 0;
    virtual Ptr<IAttributes> createAttributes(video::IVideoDriver* driver) = 0;
    virtual void removeAllArchives() = 0;
    // Releases the unused pooled handles of every ZIP archive; answers their number.
    virtual int32_t trimFilePools() = 0;
    // The same for the ZIP archive of that file name; 0 when none is mounted.
    virtual int32_t trimFilePool(const char* archiveName) = 0;
};

} // namespace vantor::io
