#pragma once

#include "bkf/ReadWriteLock.h"
#include "vantor/IReferenceCounted.h"
#include "vantor/collada/TResRef.h"
#include "vantor/core/stringc.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vantor {
class CDevice;
}
namespace vantor::io {
class IFileSystem;
class IReadFile;
} // namespace vantor::io

namespace vantor::collada {

class CColladaDatabase;
class CResFile;
struct SResRoot;

// Results of the unload operations.
enum E_RES_FILE_UNLOAD : int32_t {
    ERFU_REMOVED = 0,        // only the cache held the file
    ERFU_REMOVED_IN_USE = 1, // forced out while still held; it lives on until its last holder lets go
    ERFU_KEPT_IN_USE = 2,
    ERFU_NOT_FOUND = 3,
};

// The process-wide cache of loaded scene database files, one per engine device: a file is loaded
// once per name and variant, shared, and dropped when only the cache still holds it. Lookups take
// the cache lock for reading; loading and every removal take it for writing, and a load holds it
// until the file is read, relocated and post-processed, so no other thread sees a file before it is
// complete. The loading thread takes it again for parent and effect files.
class CResFileManager {
public:
    struct FileMapKey {
        core::stringc name; // normalised by the file system
        int32_t variant;    // 0 or 1
        bool operator<(const FileMapKey& other) const {
            return name != other.name ? name < other.name : variant < other.variant;
        }
    };

    static constexpr const char* kNotQuantizedMember = "little_endian_not_quantized.bdae";
    static constexpr const char* kQuantizedMember = "little_endian_quantized.bdae";

    explicit CResFileManager(CDevice* device);
    ~CResFileManager();
    CResFileManager(const CResFileManager&) = delete;
    CResFileManager& operator=(const CResFileManager&) = delete;

    // The manager of the engine device that exists; null without one.
    static CResFileManager* getInstance();

    CDevice* getDevice() const { return m_device; }
    // Set by the device once its driver exists: the driver is a fixed-function (OpenGL ES 1.1) one.
    void setFixedFunctionDriver(bool fixedFunction) { m_fixedFunctionDriver = fixedFunction; }
    bool isFixedFunctionDriver() const { return m_fixedFunctionDriver; }
    // With the ZIP lookup on, stops looking inside ZIP-held databases after the first plain file.
    void setStopZipLookupAfterPlainFile(bool stop) { m_stopZipLookupAfterPlainFile = stop; }
    bool stopsZipLookupAfterPlainFile() const { return m_stopZipLookupAfterPlainFile; }
    // Whether a file that starts like a ZIP archive is opened as one.
    bool detectsArchives() const { return m_detectArchives; }

    // The cached file of that name and variant (-1: 0, then 1), loading it when missing and asked
    // to; null when it cannot be found or is refused. A file loaded with variant -1 is stored as 0.
    Ptr<CResFile> loadFile(const char* name, bool loadIfMissing, int32_t variant);
    // loadFile that loads when missing; with skip, null without looking.
    Ptr<CResFile> load(const char* name, bool skip, int32_t variant);
    // loadFile with the referencing database's directory mounted for the call, so that the name is
    // found next to that database.
    Ptr<CResFile> loadRelative(const CColladaDatabase& referencing, const char* name, bool loadIfMissing,
                               int32_t variant);
    // The cached file, without loading.
    Ptr<CResFile> find(const char* name, int32_t variant);

    // Removes every file that only the cache holds; answers how many.
    int32_t unloadUnused();
    // The E_RES_FILE_UNLOAD result for the cached file with that root block.
    int32_t unloadByRoot(const TResRef<SResRoot>& root, bool force);
    // The same for the file of that name and variant (-1: 0, then 1).
    int32_t unload(const char* name, bool force, int32_t variant);
    // Whether the cache holds the file now.
    bool isCached(const CResFile* file);

    // The database inside the file: a ZIP archive's database member, or the file itself.
    Ptr<io::IReadFile> openDatabaseFile(io::IReadFile* file);
    // Once per file: the version check and the resolution of what the image stores as indices.
    void postLoadProcess(CResFile& file, io::IReadFile* opened);

    // The cache lock (its writer may take it again).
    bkf::ReadWriteLock& getLock() { return m_lock; }
    // The name as the cache keys it.
    core::stringc normalizeName(const char* name) const;
    // The engine device's file system, or null without a device.
    io::IFileSystem* getFileSystem() const;

private:
    using FileMap = std::map<FileMapKey, Ptr<CResFile>>;

    FileMap::iterator findEntry(const core::stringc& name, int32_t variant);
    int32_t removeEntry(FileMap::iterator entry, bool force);

    // Post-processing steps (CResFileManagerPostLoad.cpp).
    void checkVersion(const CResFile& file);
    void resolveAnimationTracks(CResFile& file);
    void resolveMaterials(CResFile& file, const CColladaDatabase& database);
    void resolveEffectSamplers(CResFile& file);
    void resolveMorphTargets(CResFile& file);
    void resolveParticleNodes(CResFile& file, const CColladaDatabase& database);

    FileMap m_files;
    CDevice* m_device;
    bool m_detectArchives = true;
    bool m_stopZipLookupAfterPlainFile = true;
    bool m_preferQuantized = false;
    bool m_fixedFunctionDriver = false;
    bkf::ReadWriteLock m_lock;
    // Names being loaded by the thread that holds the write lock, innermost last: a file whose parent
    // or effect files lead back to one of them is refused instead of loading forever.
    std::vector<core::stringc> m_loading;
};

} // namespace vantor::collada
