#pragma once

#include "sonq/src/EngineAllocated.h"
#include "sonq/src/Mutex.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sonq {

class Archive;

// The six platform file operations the engine's files reach the disk through. Null until the default file
// system binds them; a replacement file system that reaches its data otherwise never needs them.
struct FileCallbacks {
    // Elements read (whole elements only); 0 for an element size or count below 1.
    int (*read)(void* buffer, int elementSize, int count, void* handle) = nullptr;
    int (*write)(const void* buffer, int elementSize, int count, void* handle) = nullptr;
    // Origin 1 from the current position, 2 from the end, any other from the start; 0 or -1.
    int (*seek)(void* handle, int offset, int origin) = nullptr;
    int (*tell)(void* handle) = nullptr;
    // A platform handle for the path opened in one of the engine's open modes, or null.
    void* (*open)(const char* path, int mode) = nullptr;
    int (*close)(void* handle) = nullptr;
};

// The one table of bound file operations.
FileCallbacks& GetFileCallbacks();

// Engine open modes (every caller reads with kOpenRead).
constexpr int kOpenRead = 6;
constexpr int kOpenReadWrite = 9;
constexpr int kOpenReadWriteCreate = 10;

// One open file of a file system: a plain file reached through the bound file operations. Operations
// without a handle or without their callback answer 0 (reads, writes) or -1 (seek, tell).
class FileInterface : public EngineAllocated {
public:
    FileInterface(std::string name, void* handle, int32_t inArchive = 0)
        : m_name(std::move(name)), m_handle(handle), m_inArchive(inArchive) {}
    FileInterface(const FileInterface&) = delete;
    FileInterface& operator=(const FileInterface&) = delete;
    virtual ~FileInterface() = default;

    // Elements read.
    virtual int Read(void* buffer, int elementSize, int count);
    // Origins 0 the start, 1 the current position, 2 the end; 0 on success.
    virtual int Seek(int offset, int origin);
    virtual int Tell();
    // Elements written.
    virtual int Write(const void* buffer, int elementSize, int count);
    // The resolved path (prefix and name) the file was opened under.
    virtual const char* GetName() { return m_name.c_str(); }
    virtual void* GetHandle() { return m_handle; }

    bool IsInArchive() const { return m_inArchive != 0; }

protected:
    std::string m_name;
    void* m_handle;
    int32_t m_inArchive;
};

// One member of an archive, read straight out of the archive file: the handle is on the whole archive
// file, opened for this member alone, and every read and seek stays inside the member.
class ArchiveFileInterface : public FileInterface {
public:
    ArchiveFileInterface(std::string name, void* handle, int32_t memberOffset, int32_t memberSize)
        : FileInterface(std::move(name), handle, 1), m_memberOffset(memberOffset), m_memberSize(memberSize) {}

    // Whole elements up to the member's end.
    int Read(void* buffer, int elementSize, int count) override;
    // Targets outside 0..size fail: past the end leaves the position at the size, before the start
    // leaves it unknown (-1) until the next successful seek.
    int Seek(int offset, int origin) override;
    int Tell() override { return m_position; }
    int Write(const void* /*buffer*/, int /*elementSize*/, int /*count*/) override { return 0; }

    int32_t GetMemberOffset() const { return m_memberOffset; }
    int32_t GetMemberSize() const { return m_memberSize; }

private:
    friend class FileSystem;

    int32_t m_memberOffset;
    int32_t m_memberSize;
    int32_t m_position = 0;
};

// The engine's replaceable file access: names are resolved against the most recently pushed path
// prefix and searched in plain files and in a list of archives, before or after the plain files. One
// mutex serialises the opens and closes, which come from the game thread and the update thread; reads on
// one open file are its owner's alone.
class FileSystem : public EngineAllocated {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem();

    // An open file, or null. A file must be closed through the file system that opened it.
    virtual FileInterface* OpenFile(const char* name, int mode);
    // -1 for null, else 0.
    virtual int CloseFile(FileInterface* file);
    // Drops every archive, then adds this one. 0 when the archive is valid (kept), else -1.
    virtual int SetArchive(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst);
    // Appends an archive to the search order; archivesFirst is taken in any case. 0 when kept, else -1.
    virtual int AddArchive(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst);
    // -1 for null, else 0. A prefix carries its own trailing slash: it is glued to names as it is.
    virtual int PushDirectory(const char* prefix);
    virtual void PopDirectory();
    // The same without the mutex, for callers already under a lock of their own (the archive reader).
    virtual FileInterface* OpenFileUnlocked(const char* name, int mode);
    virtual int CloseFileUnlocked(FileInterface* file);

protected:
    // The archive member of the full path, opened through the first archive that has it; null when none.
    FileInterface* OpenFromArchives(const std::string& fullPath, int mode);
    int AddArchiveUnlocked(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst);

    uint8_t m_archivesFirst = 0;
    std::vector<Archive*> m_archives; // owned, in search order
    std::vector<std::string> m_directories;
    Mutex m_mutex;
};

// The engine's file system: the installed one, or a default file system made on the first call. Not
// locked: the game installs its own before the engine starts, on the thread that then starts the engine.
FileSystem* GetFileSystem();
// Installs a file system made with the engine allocator (sonq::New) when none is there yet; true when it
// was installed. The engine owns it from then on.
bool InstallFileSystem(FileSystem* fileSystem);
// Destroys the file system, whatever its class, and empties the slot.
void DestroyFileSystem();

} // namespace sonq
