/*
 * Finds files by name in the mounted archive readers and falls back on the framework. Opening,
 * resolving and existence tests walk the three reader lists in the same order, which has to stay
 * the same in all of them for their answers to agree. Mounting a ZIP or pak archive and loading a
 * checksum list open their file through that search too, so it may itself lie in an archive
 * mounted earlier. The reader lists belong to one object, while the lock, the working directory
 * and the checksum texts are shared by the process.
 */
#include "vantor/io/CFileSystem.h"

#include "bkf/CrcRegistry.h"
#include "bkf/FileStream.h"
#include "bkf/Fs.h"
#include "bkf/ReadWriteLock.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CBkfFileList.h"
#include "vantor/io/CBkfReadFile.h"
#include "vantor/io/CBkfWriteFile.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/ChecksumListScramble.h"

#include <cstring>
#include <map>
#include <string_view>

namespace vantor::io {

namespace {

// Read, in the data directory after the search prefixes.
constexpr uint32_t kDataReadFlags = bkf::FileStream::kRead | bkf::Fs::kLocationDataSearch; // 2049

constexpr std::size_t kWorkingDirectorySize = 1024;
char g_workingDirectory[kWorkingDirectorySize] = {};

// What checksum files said about each file name (kept; the engine does not read it back).
std::map<core::stringc, core::stringc>& checksumListTexts() {
    // Built at the first call; the map has no lock of its own and is filled while loadChecksumList
    // holds the file-system lock.
    static std::map<core::stringc, core::stringc> texts;
    return texts;
}

using bkf::ScopedReadLock;
using bkf::ScopedWriteLock;

// "\\" becomes "/", then the framework normalises; empty when the result does not fit a path.
core::stringc normalisePath(const char* name) {
    core::stringc slashed = name != nullptr ? name : "";
    for (char& c : slashed) {
        if (c == '\\') {
            c = '/';
        }
    }
    char normalised[bkf::Fs::kPathSize];
    if (bkf::Fs::NormalizePath(normalised, sizeof normalised, slashed.c_str()) > static_cast<int>(sizeof normalised)) {
        return {};
    }
    return normalised;
}

// The next token of white-space separated text; empty at the end.
std::string_view nextToken(std::string_view& text) {
    std::size_t start = 0;
    // strchr also matches the terminator of its list, so a zero byte would count as white space;
    // readChecksumList cuts its text at the first zero byte beforehand.
    while (start < text.size() && std::strchr(" \t\r\n\f\v", text[start]) != nullptr) {
        ++start;
    }
    std::size_t end = start;
    while (end < text.size() && std::strchr(" \t\r\n\f\v", text[end]) == nullptr) {
        ++end;
    }
    const std::string_view token = text.substr(start, end - start);
    // Moves the caller's view past the token, so repeated calls walk the text: "ab cd" gives "ab"
    // and leaves " cd". The token still points into the caller's bytes.
    text.remove_prefix(end);
    return token;
}

// Separators: the later of the last "/" and the last "\\", or npos.
std::size_t lastSeparator(const core::stringc& path) {
    return path.find_last_of("/\\");
}

} // namespace

bkf::ReadWriteLock& CFileSystem::getLock() {
    // The wrapper's constructor makes Init run exactly once, when the static is first reached,
    // before a caller can get the lock.
    struct SLock {
        SLock() { lock.Init(); }
        bkf::ReadWriteLock lock;
    };
    static SLock fileSystemLock;
    return fileSystemLock.lock;
}

CFileSystem::CFileSystem(bkf::Fs& fs) : m_fs(fs) {
    // The buffer is shared, so constructing another file system also empties the directory set
    // through an earlier one.
    g_workingDirectory[0] = '\0';
    // Makes sure the lock is initialised by now instead of at the first operation.
    getLock();
}

CFileSystem::~CFileSystem() = default;

Ptr<IReadFile> CFileSystem::createAndOpenFile(const char* fileName) {
    // The first reader to return a file wins. A null result only moves the search on, so a name
    // that one archive fails to open can still come from a later one or from createReadFile. The
    // mounting methods call this with the lock already held, which relies on the writer being able
    // to take it again.
    ScopedWriteLock hold(getLock());
    for (const Ptr<CZipReader>& reader : m_zipReaders) {
        if (Ptr<IReadFile> file = reader->openFile(fileName)) {
            return file;
        }
    }
    for (const Ptr<CPakReader>& reader : m_pakReaders) {
        if (Ptr<IReadFile> file = reader->openFile(fileName)) {
            return file;
        }
    }
    for (const Ptr<CUnZipReader>& reader : m_unzipReaders) {
        if (Ptr<IReadFile> file = reader->openFile(fileName)) {
            return file;
        }
    }
    return createReadFile(fileName);
}

Ptr<IReadFile> CFileSystem::createMemoryReadFile(const void* memory, int32_t size, const char* fileName,
                                                 bool deleteMemoryWhenDropped) {
    return io::createMemoryReadFile(memory, size, fileName, deleteMemoryWhenDropped);
}

Ptr<IWriteFile> CFileSystem::createAndWriteFile(const char* fileName, bool append, bool withChecksum) {
    return createWriteFile(fileName, append, withChecksum);
}

bool CFileSystem::addZipArchive(const char* fileName, bool ignoreCase, bool ignorePaths, int32_t poolSize) {
    ScopedWriteLock hold(getLock());
    Ptr<IReadFile> file = createAndOpenFile(fileName);
    if (file == nullptr) {
        return false;
    }
    // The local reference ends at return, yet removeArchive later asks the reader for its archive
    // file, so the reader has to keep hold of one itself. Mounting the same name twice adds a
    // second reader.
    m_zipReaders.emplace_back(new CZipReader(file.get(), ignoreCase, ignorePaths, poolSize));
    return true;
}

bool CFileSystem::addUnzippedArchive(const char* directory, bool ignoreCase, bool ignorePaths) {
    ScopedWriteLock hold(getLock());
    // The directory is not tested here, so true says only that a reader was added.
    m_unzipReaders.emplace_back(new CUnZipReader(m_fs, directory, ignoreCase, ignorePaths));
    return true;
}

bool CFileSystem::addPakArchive(const char* fileName, bool ignoreCase, bool ignorePaths) {
    ScopedWriteLock hold(getLock());
    Ptr<IReadFile> file = createAndOpenFile(fileName);
    if (file == nullptr) {
        return false;
    }
    m_pakReaders.emplace_back(new CPakReader(file.get(), ignoreCase, ignorePaths));
    return true;
}

bool CFileSystem::loadChecksumList(const char* listName, int32_t key) {
    if (listName == nullptr) {
        return false;
    }
    ScopedWriteLock hold(getLock());
    const core::stringc name = listName;
    // For "files" these are "files.crc" and "files.dyn.crc". Their results are not looked at, and
    // they are requested even when the list itself then cannot be opened and false is answered.
    bkf::CrcRegistry::Load((name + ".crc").c_str(), false);
    bkf::CrcRegistry::Load((name + ".dyn.crc").c_str(), true);

    Ptr<IReadFile> file = createAndOpenFile(listName);
    if (file == nullptr) {
        return false;
    }
    const int32_t size = file->getSize();
    // A negative size becomes an empty buffer instead of a huge unsigned one. The records hold
    // views into these bytes, so the buffer must outlive them and must not be resized.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size > 0 ? size : 0), 0);
    std::vector<SChecksumRecord> records;
    // The order matters: an empty file is refused before the read, and a short read before
    // anything is unscrambled.
    if (size <= 0 || file->read(bytes.data(), size) != size || !readChecksumList(bytes, key, records)) {
        return false;
    }
    for (const SChecksumRecord& record : records) {
        // The views have no terminator, so the name is copied before it is passed on as a C
        // string. When a name occurs twice, the later text replaces the earlier one in the map.
        const core::stringc fileName(record.fileName);
        checksumListTexts()[fileName] = core::stringc(record.text);
        bkf::CrcRegistry::Set(fileName.c_str(), record.checksum, false);
    }
    return true;
}

bool CFileSystem::readChecksumList(std::vector<uint8_t>& bytes, int32_t key, std::vector<SChecksumRecord>& records) {
    // The marker can only be compared after unscrambling, so the bytes are changed even when false
    // is answered.
    scrambleChecksumList(bytes.data(), bytes.size(), key);
    const std::size_t length = bytes.size();
    // The length is tested first, as the subtraction below would wrap round for a list shorter
    // than the marker.
    if (length < kChecksumListMarkerSize ||
        std::memcmp(&bytes[length - kChecksumListMarkerSize], kChecksumListMarker, kChecksumListMarkerSize) != 0) {
        return false;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), length - kChecksumListMarkerSize);
    // A zero byte ends the text as it would a C string.
    text = text.substr(0, text.find('\0'));

    // Records of three tokens: a text, the file name and its checksum.
    for (;;) {
        SChecksumRecord record;
        record.text = nextToken(text);
        record.fileName = nextToken(text);
        const std::string_view checksumText = nextToken(text);
        // A missing third token ends the list, so an incomplete last record is dropped: five
        // tokens give at most one record. A list with the marker and no records still answers
        // true.
        if (checksumText.empty()) {
            break;
        }
        // A skipped record has already used up its three tokens, so the next one still starts at
        // the right place.
        if (bkf::CrcRegistry::ParseChecksum(checksumText, record.checksum)) {
            records.push_back(record);
        }
    }
    return true;
}

bool CFileSystem::removeArchive(const char* name) {
    if (name == nullptr) {
        return false;
    }
    // Names are compared exactly, case included, with the archive file's own name or the reader's
    // directory. Only the first match goes, so an archive mounted twice needs two calls; returning
    // straight after erase also avoids using the invalidated iterator.
    ScopedWriteLock hold(getLock());
    for (auto it = m_zipReaders.begin(); it != m_zipReaders.end(); ++it) {
        if (std::strcmp((*it)->getArchiveFile()->getFileName(), name) == 0) {
            m_zipReaders.erase(it);
            return true;
        }
    }
    for (auto it = m_pakReaders.begin(); it != m_pakReaders.end(); ++it) {
        if (std::strcmp((*it)->getArchiveFile()->getFileName(), name) == 0) {
            m_pakReaders.erase(it);
            return true;
        }
    }
    for (auto it = m_unzipReaders.begin(); it != m_unzipReaders.end(); ++it) {
        if ((*it)->getDirectory() == name) {
            m_unzipReaders.erase(it);
            return true;
        }
    }
    return false;
}

const char* CFileSystem::getWorkingDirectory() {
    // Points into the shared buffer, so a later setWorkingDirectory changes the text the caller
    // sees; copy it to keep the old value.
    return g_workingDirectory;
}

bool CFileSystem::setWorkingDirectory(const char* directory) {
    const char* text = directory != nullptr ? directory : "";
    const std::size_t length = std::strlen(text);
    // A cut text would name another directory.
    if (length >= kWorkingDirectorySize) {
        return false;
    }
    // The extra byte copies the terminator; the length test above leaves room for it.
    std::memcpy(g_workingDirectory, text, length + 1);
    return true;
}

core::stringc CFileSystem::resolveInFramework(const core::stringc& name) const {
    char resolved[bkf::Fs::kPathSize];
    const uint32_t flags = m_fs.ResolvePath(name.c_str(), kDataReadFlags, resolved);
    // The flags are looked at before the path: with this one set the name goes back unchanged,
    // whatever path was written. Otherwise an empty path means an empty answer.
    if ((flags & bkf::FileStream::kScrambledHeader) != 0) {
        return name;
    }
    if (resolved[0] == '\0') {
        return {};
    }
    return normalisePath(resolved);
}

core::stringc CFileSystem::resolvePath(const char* fileName) {
    ScopedReadLock hold(getLock());
    const core::stringc name = normalisePath(fileName);
    if (name.empty()) {
        return {};
    }
    for (const Ptr<CZipReader>& reader : m_zipReaders) {
        // findFile's result goes straight to getEntry, which must answer null for a miss. A hit
        // yields the name stored in the archive, not a platform path.
        if (const SZipFileEntry* entry = reader->getEntry(reader->findFile(name.c_str()))) {
            return entry->simpleFileName;
        }
    }
    for (const Ptr<CPakReader>& reader : m_pakReaders) {
        if (const SPakFileEntry* entry = reader->getEntry(reader->findFile(name.c_str()))) {
            return entry->simpleFileName;
        }
    }
    for (const Ptr<CUnZipReader>& reader : m_unzipReaders) {
        if (reader->findFile(name.c_str()) >= 0) {
            // No separator is added in the join, so the reader's directory has to end with one:
            // "data/" and "a.txt" give "data/a.txt".
            return resolveInFramework(reader->getDirectory() + name);
        }
    }
    return resolveInFramework(name);
}

core::stringc CFileSystem::normalizePath(const char* fileName) const {
    return normalisePath(fileName);
}

core::stringc CFileSystem::getDirectoryPart(const core::stringc& path) const {
    // "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives the empty text.
    const std::size_t separator = lastSeparator(path);
    if (separator == core::stringc::npos) {
        return ".";
    }
    return path.substr(0, separator);
}

core::stringc CFileSystem::getBaseName(const core::stringc& path, bool keepExtension) const {
    const std::size_t separator = lastSeparator(path);
    const std::size_t start = separator == core::stringc::npos ? 0 : separator + 1;
    core::stringc base = path.substr(start);
    if (!keepExtension) {
        // The dot is sought after the directory has been cut off, so "v1.2/readme" stays "readme".
        // Only the last extension goes: "c.tar.gz" becomes "c.tar", and ".cfg" becomes empty.
        const std::size_t dot = base.rfind('.');
        if (dot != core::stringc::npos) {
            base.erase(dot);
        }
    }
    return base;
}

Ptr<IFileList> CFileSystem::createFileList() {
    return createFileList(g_workingDirectory);
}

Ptr<IFileList> CFileSystem::createFileList(const char* directory) {
    return Ptr<IFileList>(new CBkfFileList(m_fs, directory));
}

bool CFileSystem::fileExists(const char* fileName) {
    if (fileName == nullptr) {
        return false;
    }
    ScopedReadLock hold(getLock());
    for (const Ptr<CZipReader>& reader : m_zipReaders) {
        // The name is handed over as given, where resolvePath normalises it first; any folding of
        // separators is left to the readers and the framework.
        if (reader->findFile(fileName) >= 0) {
            return true;
        }
    }
    for (const Ptr<CPakReader>& reader : m_pakReaders) {
        if (reader->findFile(fileName) >= 0) {
            return true;
        }
    }
    for (const Ptr<CUnZipReader>& reader : m_unzipReaders) {
        if (reader->findFile(fileName) >= 0) {
            return true;
        }
    }
    return m_fs.Exists(fileName, kDataReadFlags);
}

bool CFileSystem::fileExists(const core::stringc& fileName) {
    return fileExists(fileName.c_str());
}

Ptr<IXMLReaderWide> CFileSystem::createWideXMLReader(const char* fileName) {
    // The lock is held only inside createAndOpenFile; the XML reader is built after it has been
    // released.
    Ptr<IReadFile> file = createAndOpenFile(fileName);
    if (file == nullptr) {
        return nullptr;
    }
    return createWideXMLReader(file.get());
}

Ptr<IXMLReaderWide> CFileSystem::createWideXMLReader(IReadFile* file) {
    if (file == nullptr) {
        return nullptr;
    }
    return io::createWideXMLReader(file);
}

Ptr<IXMLReaderChar> CFileSystem::createCharXMLReader(const char* fileName) {
    Ptr<IReadFile> file = createAndOpenFile(fileName);
    if (file == nullptr) {
        return nullptr;
    }
    return io::createCharXMLReader(file.get());
}

Ptr<IXMLReaderChar> CFileSystem::createCharXMLReader(IReadFile* file) {
    if (file == nullptr) {
        return nullptr;
    }
    return io::createCharXMLReader(file);
}

Ptr<IXMLWriter> CFileSystem::createXMLWriter(const char* fileName) {
    // Opened neither for appending nor with a checksum.
    Ptr<IWriteFile> file = createAndWriteFile(fileName, false, false);
    return createXMLWriter(file.get());
}

Ptr<IXMLWriter> CFileSystem::createXMLWriter(IWriteFile* file) {
    return io::createXMLWriter(file);
}

Ptr<IAttributes> CFileSystem::createAttributes(video::IVideoDriver* driver) {
    return Ptr<IAttributes>(new CAttributes(driver));
}

void CFileSystem::removeAllArchives() {
    m_zipReaders.clear();
    m_pakReaders.clear();
    m_unzipReaders.clear();
}

int32_t CFileSystem::trimFilePools() {
    ScopedWriteLock hold(getLock());
    int32_t released = 0;
    // Only ZIP readers are given a pool size when mounted, and only they are asked; the answer is
    // the sum of theirs.
    for (const Ptr<CZipReader>& reader : m_zipReaders) {
        released += reader->trimPool();
    }
    return released;
}

int32_t CFileSystem::trimFilePool(const char* archiveName) {
    if (archiveName == nullptr) {
        return 0;
    }
    for (const Ptr<CZipReader>& reader : m_zipReaders) {
        // Only the first ZIP reader with exactly this name is trimmed. A 0 can mean an unknown
        // name as well as a trim that answered 0.
        if (std::strcmp(reader->getArchiveFile()->getFileName(), archiveName) == 0) {
            return reader->trimPool();
        }
    }
    return 0;
}

} // namespace vantor::io
