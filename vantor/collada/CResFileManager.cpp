/*
 * Keeps loaded scene databases in a map keyed by normalised name and variant, and shares them by
 * reference count. A request looks in the map under the read lock, then again under the write
 * lock, and only then opens, reads and post-processes the file. Loading a file can load others, so
 * the write lock is taken repeatedly by one thread and m_loading records the names in progress.
 * Removal goes by the count: 1 means that only the map holds the file. An entry leaves the map
 * before its file is destroyed, because that destructor can call back into the cache.
 */
#include "vantor/collada/CResFileManager.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/io/CZipReader.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/os/Printer.h"

#include <algorithm>

namespace vantor::collada {

namespace {

// The manager built last is the current one; a destroyed manager clears this only if it still
// points to itself.
CResFileManager* g_instance = nullptr;

void reportMissingFile(const char* name) {
    bkf::Printf("- Error - File not found   -");
    bkf::Printf("%s", name);
    bkf::Printf("----------------------------");
}

// Pops the name of a file being loaded when its load ends.
class CLoadingName {
public:
    CLoadingName(std::vector<core::stringc>& loading, const core::stringc& name) : m_loading(loading) {
        m_loading.push_back(name);
    }
    ~CLoadingName() { m_loading.pop_back(); }
    // A copy would pop the list a second time and remove the name of an outer load.
    CLoadingName(const CLoadingName&) = delete;
    CLoadingName& operator=(const CLoadingName&) = delete;

private:
    std::vector<core::stringc>& m_loading;
};

} // namespace

CResFileManager::CResFileManager(CDevice* device) : m_device(device) {
    m_lock.Init();
    g_instance = this;
}

CResFileManager::~CResFileManager() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
    // Files still held elsewhere live on without the cache.
    FileMap files;
    // The map is emptied before the files are released. When this was the current instance, their
    // destructors find no manager and do not try to unload dependencies from a cache that is going
    // away.
    files.swap(m_files);
    files.clear();
}

CResFileManager* CResFileManager::getInstance() {
    return g_instance;
}

io::IFileSystem* CResFileManager::getFileSystem() const {
    return m_device != nullptr ? m_device->getFileSystem() : nullptr;
}

core::stringc CResFileManager::normalizeName(const char* name) const {
    if (name == nullptr) {
        return {};
    }
    io::IFileSystem* fileSystem = getFileSystem();
    return fileSystem != nullptr ? fileSystem->normalizePath(name) : core::stringc(name);
}

// The caller holds the lock, and the iterator is good only while it does. A negative variant tries
// 0 and then 1; any other is looked up exactly.
CResFileManager::FileMap::iterator CResFileManager::findEntry(const core::stringc& name, int32_t variant) {
    if (variant >= 0) {
        return m_files.find({name, variant});
    }
    const FileMap::iterator first = m_files.find({name, 0});
    return first != m_files.end() ? first : m_files.find({name, 1});
}

Ptr<CResFile> CResFileManager::find(const char* name, int32_t variant) {
    const core::stringc key = normalizeName(name);
    bkf::ScopedReadLock hold(m_lock);
    const FileMap::iterator found = findEntry(key, variant);
    return found != m_files.end() ? found->second : nullptr;
}

bool CResFileManager::isCached(const CResFile* file) {
    bkf::ScopedReadLock hold(m_lock);
    // Compares the object itself, not its name: a file forced out and loaded again under the same
    // name is a different one.
    return std::any_of(m_files.begin(), m_files.end(), [file](const auto& entry) { return entry.second == file; });
}

Ptr<CResFile> CResFileManager::loadFile(const char* name, bool loadIfMissing, int32_t variant) {
    const core::stringc key = normalizeName(name);
    {
        // Nested loads arrive here with the write lock already held by this thread, so the lock
        // has to grant its writer a read as well.
        bkf::ScopedReadLock hold(m_lock);
        const FileMap::iterator found = findEntry(key, variant);
        if (found != m_files.end()) {
            return found->second;
        }
    }
    bkf::ScopedWriteLock hold(m_lock);
    // Another thread may have loaded it meanwhile.
    if (const FileMap::iterator found = findEntry(key, variant); found != m_files.end()) {
        return found->second;
    }
    if (!loadIfMissing) {
        return nullptr;
    }
    // If A has parent B and B has parent A, the list holds A and B when A is asked for again, and
    // that request gets null. Names are listed without their variant, so reaching another variant
    // of a name still being loaded is refused too.
    if (std::find(m_loading.begin(), m_loading.end(), key) != m_loading.end()) {
        os::Printer::logf(ELL_ERROR, "Scene database \"%s\" leads back to itself through its parent or effect files",
                          key.c_str());
        return nullptr;
    }
    io::IFileSystem* fileSystem = getFileSystem();
    const Ptr<io::IReadFile> readFile = fileSystem != nullptr ? fileSystem->createAndOpenFile(key.c_str()) : nullptr;
    if (readFile == nullptr) {
        reportMissingFile(key.c_str());
        return nullptr;
    }

    Ptr<CResFile> file;
    {
        // The name stays listed during both reading and post-processing, as either can load
        // further files, and is popped at the end of this block.
        const CLoadingName loading(m_loading, key);
        file = new CResFile(key.c_str(), readFile.get(), false);
        // Post-processing runs only for a relocated image whose base is 0.
        if (file->isLoaded() && file->getImage().base == 0) {
            const Ptr<io::IReadFile> opened = openDatabaseFile(readFile.get());
            postLoadProcess(*file, opened.get());
        }
    }
    // A refused file never enters the map, so a later request tries to load it again.
    if (!file->isLoaded()) {
        if (file->getLoadError() == EResImageError::MissingDatabase) {
            reportMissingFile(key.c_str());
        } else {
            os::Printer::logf(ELL_ERROR, "Scene database \"%s\" refused: %s", key.c_str(),
                              describeResImageError(file->getLoadError()));
        }
        return nullptr;
    }
    // A file stored under the key before is dropped once the new one is in place.
    Ptr<CResFile>& slot = m_files[{key, std::max(variant, 0)}];
    const Ptr<CResFile> replaced = std::move(slot);
    slot = file;
    return file;
}

Ptr<CResFile> CResFileManager::load(const char* name, bool skip, int32_t variant) {
    return skip ? nullptr : loadFile(name, true, variant);
}

Ptr<CResFile> CResFileManager::loadRelative(const CColladaDatabase& referencing, const char* name, bool loadIfMissing,
                                            int32_t variant) {
    // Held across mounting, loading and unmounting, so that loads by other threads through this
    // cache cannot pick up names from the directory mounted for this call. loadFile takes the lock
    // again.
    bkf::ScopedWriteLock hold(m_lock);
    io::IFileSystem* fileSystem = getFileSystem();
    core::stringc directory;
    if (fileSystem != nullptr && referencing.getFile() != nullptr) {
        directory = fileSystem->getDirectoryPart(referencing.getFileName());
    }
    // The file system answers "." for a name without a directory.
    if (directory.empty() || directory == ".") {
        return loadFile(name, loadIfMissing, variant);
    }
    // A directory "levels" becomes "levels/", while one already ending in either slash is left
    // alone. The file system is not null from here on, since without one the directory is empty
    // and the function has returned.
    if (directory.back() != '/' && directory.back() != '\\') {
        directory += '/';
    }
    const bool added = fileSystem->addUnzippedArchive(directory.c_str(), true, true);
    Ptr<CResFile> file = loadFile(name, loadIfMissing, variant);
    // Only a directory that this call mounted is taken away again.
    if (added) {
        fileSystem->removeArchive(directory.c_str());
    }
    return file;
}

// Needs the write lock, and the iterator is dead after a removal. With a count of 2, an unforced
// call leaves the entry in place; a forced one erases it and the other holder keeps the file
// alive.
int32_t CResFileManager::removeEntry(FileMap::iterator entry, bool force) {
    int32_t result = ERFU_REMOVED;
    if (entry->second->getReferenceCount() >= 2) {
        if (!force) {
            return ERFU_KEPT_IN_USE;
        }
        result = ERFU_REMOVED_IN_USE;
    }
    // The file leaves the map before it is released: its destructor may unload its dependencies.
    const Ptr<CResFile> removed = std::move(entry->second);
    m_files.erase(entry);
    return result;
}

int32_t CResFileManager::unloadByRoot(const TResRef<SResRoot>& root, bool force) {
    bkf::ScopedWriteLock hold(m_lock);
    for (FileMap::iterator entry = m_files.begin(); entry != m_files.end(); ++entry) {
        if (entry->second->getRoot() == root) {
            // Returns at once, since the removal ends the iterator and the file's destructor may
            // have erased other entries.
            return removeEntry(entry, force);
        }
    }
    return ERFU_NOT_FOUND;
}

int32_t CResFileManager::unload(const char* name, bool force, int32_t variant) {
    const core::stringc key = normalizeName(name);
    bkf::ScopedWriteLock hold(m_lock);
    const FileMap::iterator found = findEntry(key, variant);
    return found != m_files.end() ? removeEntry(found, force) : ERFU_NOT_FOUND;
}

int32_t CResFileManager::unloadUnused() {
    bkf::ScopedWriteLock hold(m_lock);
    int32_t removed = 0;
    // Releasing a file can leave its parent and dependencies held only by the cache: repeat until
    // nothing more goes.
    for (;;) {
        // Files are collected here and destroyed at the end of each round, after the walk over the
        // map: their destructors can erase entries, which could break the iterator. Take a file
        // whose parent is otherwise held only by the cache. Round one sees counts 1 and 2 and
        // removes the file, round two sees the parent at 1 and removes it, and round three finds
        // nothing and returns 2.
        std::vector<Ptr<CResFile>> unused;
        for (FileMap::iterator entry = m_files.begin(); entry != m_files.end();) {
            if (entry->second->getReferenceCount() <= 1) {
                unused.push_back(std::move(entry->second));
                entry = m_files.erase(entry);
            } else {
                ++entry;
            }
        }
        if (unused.empty()) {
            return removed;
        }
        removed += static_cast<int32_t>(unused.size());
    }
}

Ptr<io::IReadFile> CResFileManager::openDatabaseFile(io::IReadFile* file) {
    if (file == nullptr) {
        return nullptr;
    }
    if (m_detectArchives && io::isZipFile(file)) {
        file->seek(0);
        const Ptr<io::CZipReader> archive(new io::CZipReader(file, true, true, 0));
        // The preference only sets the order: the other member is tried when the first is absent,
        // and the result is null when neither can be opened.
        const char* first = m_preferQuantized ? kQuantizedMember : kNotQuantizedMember;
        const char* second = m_preferQuantized ? kNotQuantizedMember : kQuantizedMember;
        Ptr<io::IReadFile> member = archive->openFile(first);
        return member != nullptr ? member : archive->openFile(second);
    }
    if (m_stopZipLookupAfterPlainFile) {
        // From then on every file is returned as it is, even one that starts like a ZIP archive.
        m_detectArchives = false;
    }
    return Ptr<io::IReadFile>(file);
}

} // namespace vantor::collada
