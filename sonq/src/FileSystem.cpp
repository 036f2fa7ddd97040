/*
 * Opens, reads, seeks and closes files through a table of platform callbacks, either plain files
 * or members inside archives. An open joins the name to the latest pushed prefix, then tries the
 * archives before or after the plain file, as the last archive call chose. The public operations
 * take the mutex and hand over to unlocked versions. One atomic pointer holds the file system in
 * use, which is made on first request when none was installed.
 */
#include "sonq/src/FileSystem.h"

#include "sonq/src/Archive.h"
#include "sonq/src/DefaultFileSystem.h"
#include "sonq/src/SonqMemory.h"

#include <atomic>
#include <climits>

namespace sonq {
namespace {

FileCallbacks s_fileCallbacks;
std::atomic<FileSystem*> s_fileSystem{nullptr};

} // namespace

FileCallbacks& GetFileCallbacks() {
    return s_fileCallbacks;
}

int FileInterface::Read(void* buffer, int elementSize, int count) {
    const FileCallbacks& callbacks = GetFileCallbacks();
    if (m_handle == nullptr || buffer == nullptr || callbacks.read == nullptr) {
        return 0;
    }
    return callbacks.read(buffer, elementSize, count, m_handle);
}

int FileInterface::Seek(int offset, int origin) {
    const FileCallbacks& callbacks = GetFileCallbacks();
    if (m_handle == nullptr || callbacks.seek == nullptr) {
        return -1;
    }
    return callbacks.seek(m_handle, offset, origin);
}

int FileInterface::Tell() {
    const FileCallbacks& callbacks = GetFileCallbacks();
    if (m_handle == nullptr || callbacks.tell == nullptr) {
        return -1;
    }
    return callbacks.tell(m_handle);
}

int FileInterface::Write(const void* buffer, int elementSize, int count) {
    const FileCallbacks& callbacks = GetFileCallbacks();
    if (m_handle == nullptr || buffer == nullptr || callbacks.write == nullptr) {
        return 0;
    }
    return callbacks.write(buffer, elementSize, count, m_handle);
}

int ArchiveFileInterface::Read(void* buffer, int elementSize, int count) {
    const FileCallbacks& callbacks = GetFileCallbacks();
    // After a seek before the start the position is unknown: nothing is read from wherever the handle is.
    if (m_handle == nullptr || buffer == nullptr || callbacks.read == nullptr || elementSize < 1 || m_position < 0) {
        return 0;
    }
    // Computed in 64 bits so that a large request cannot wrap past the check. In a member of 100
    // bytes at position 90, asking for 5 elements of 4 bytes gives 110, so count becomes 10 / 4 =
    // 2 and the last 2 bytes stay unread.
    if (int64_t{m_position} + int64_t{elementSize} * count > m_memberSize) {
        count = (m_memberSize - m_position) / elementSize;
    }
    if (count < 1) {
        return 0;
    }
    const int elements = callbacks.read(buffer, elementSize, count, m_handle);
    // Moves on by what was really read, so a short read keeps m_position in step with the platform
    // handle.
    if (elements > 0) {
        m_position += elements * elementSize;
    }
    return elements;
}

// Works out a target inside the member first, then adds the member's offset, so the platform is
// asked for a position from the start of the archive file whatever the origin was.
int ArchiveFileInterface::Seek(int offset, int origin) {
    int64_t target = 0;
    if (origin == 0 || origin == 1) {
        if (origin == 1 && m_position < 0) {
            return -1; // no known position to count from
        }
        target = int64_t{offset} + (origin == 1 ? m_position : 0);
        if (target > m_memberSize) {
            // The platform handle is not moved here. That does no harm, since Read finds no room
            // at this position and returns before it reaches the callback.
            m_position = m_memberSize;
            return -1;
        }
        if (target < 0) {
            m_position = -1;
            return -1;
        }
    } else if (origin == 2) {
        // With a size of 100, offset -10 gives 90 and offset 0 gives 100, which is a valid place
        // to stand; offset 1 is already past the end.
        target = int64_t{m_memberSize} + offset;
        if (target < 0) {
            m_position = -1;
            return -1;
        }
        if (offset >= 1) {
            m_position = m_memberSize;
            return -1;
        }
    } else {
        return -1;
    }
    const FileCallbacks& callbacks = GetFileCallbacks();
    const int64_t fileOffset = m_memberOffset + target;
    // The callback takes an int, so a sum beyond that range is refused before the cast below, with
    // m_position unchanged.
    if (m_handle == nullptr || callbacks.seek == nullptr || fileOffset > INT32_MAX) {
        return -1;
    }
    const int result = callbacks.seek(m_handle, static_cast<int>(fileOffset), 0);
    // A failed platform seek leaves the old position in force.
    if (result == 0) {
        m_position = static_cast<int32_t>(target);
    }
    return result;
}

FileSystem::~FileSystem() {
    for (Archive* archive : m_archives) {
        Delete(archive);
    }
}

FileInterface* FileSystem::OpenFile(const char* name, int mode) {
    MutexLock lock(m_mutex);
    return OpenFileUnlocked(name, mode);
}

int FileSystem::CloseFile(FileInterface* file) {
    MutexLock lock(m_mutex);
    return CloseFileUnlocked(file);
}

// The old archives are gone before the new one is tried, so a failure leaves the list empty.
int FileSystem::SetArchive(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst) {
    MutexLock lock(m_mutex);
    for (Archive* archive : m_archives) {
        Delete(archive);
    }
    m_archives.clear();
    return AddArchiveUnlocked(path, ignoreCase, ignorePaths, archivesFirst);
}

int FileSystem::AddArchive(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst) {
    MutexLock lock(m_mutex);
    return AddArchiveUnlocked(path, ignoreCase, ignorePaths, archivesFirst);
}

int FileSystem::AddArchiveUnlocked(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst) {
    // One flag serves the whole list: the latest call decides the order for the archives added
    // earlier too.
    m_archivesFirst = archivesFirst ? 1 : 0;
    Archive* archive = New<Archive>(path, ignoreCase, ignorePaths);
    if (archive == nullptr || !archive->IsValid()) {
        Delete(archive);
        return -1;
    }
    m_archives.push_back(archive);
    return 0;
}

int FileSystem::PushDirectory(const char* prefix) {
    MutexLock lock(m_mutex);
    if (prefix == nullptr) {
        return -1;
    }
    m_directories.emplace_back(prefix);
    return 0;
}

void FileSystem::PopDirectory() {
    MutexLock lock(m_mutex);
    if (!m_directories.empty()) {
        m_directories.pop_back();
    }
}

FileInterface* FileSystem::OpenFileUnlocked(const char* name, int mode) {
    const FileCallbacks& callbacks = GetFileCallbacks();
    if (name == nullptr || callbacks.open == nullptr) {
        return nullptr;
    }
    // Only the last prefix counts; prefixes do not nest. After pushing "a/" and then "b/", the
    // name "x" resolves to "b/x", not "a/b/x", and a pop brings back "a/x".
    const std::string fullPath = m_directories.empty() ? std::string(name) : m_directories.back() + name;
    FileInterface* file = nullptr;
    if (!m_archives.empty() && m_archivesFirst != 0) {
        file = OpenFromArchives(fullPath, mode);
    }
    if (file == nullptr) {
        if (void* handle = callbacks.open(fullPath.c_str(), mode)) {
            file = New<FileInterface>(fullPath, handle, 0);
            if (file == nullptr) {
                callbacks.close(handle);
            }
        }
    }
    if (file == nullptr && !m_archives.empty() && m_archivesFirst == 0) {
        file = OpenFromArchives(fullPath, mode);
    }
    return file;
}

// Each opened member gets a platform handle of its own on the archive file, so members open at the
// same time do not move each other's position. An archive that has the member but cannot be opened
// is passed over for the next one.
FileInterface* FileSystem::OpenFromArchives(const std::string& fullPath, int mode) {
    const FileCallbacks& callbacks = GetFileCallbacks();
    for (Archive* archive : m_archives) {
        int dataOffset = 0;
        int size = 0;
        // A member outside the archive file's 32-bit range is refused like a missing one.
        if (!archive->Lookup(fullPath.c_str(), &dataOffset, &size) || dataOffset < 0 || size < 0) {
            continue;
        }
        void* handle = callbacks.open(archive->GetName(), mode);
        if (handle == nullptr) {
            continue;
        }
        auto* member = New<ArchiveFileInterface>(fullPath, handle, dataOffset, size);
        if (member == nullptr) {
            callbacks.close(handle);
            continue;
        }
        // The new member's m_position is 0, which stands for its first byte, so the handle has to
        // be moved there from the start of the archive file.
        if (callbacks.seek != nullptr) {
            callbacks.seek(handle, dataOffset, 0);
        }
        return member;
    }
    return nullptr;
}

// The platform handle is closed here because the file object's destructor does not do it. The
// object is deleted even when it has no handle, so the pointer is dead after any call that returns
// 0.
int FileSystem::CloseFileUnlocked(FileInterface* file) {
    if (file == nullptr) {
        return -1;
    }
    const FileCallbacks& callbacks = GetFileCallbacks();
    if (file->GetHandle() != nullptr && callbacks.close != nullptr) {
        callbacks.close(file->GetHandle());
    }
    Delete(file);
    return 0;
}

FileSystem* GetFileSystem() {
    if (FileSystem* fileSystem = s_fileSystem.load(std::memory_order_acquire)) {
        return fileSystem;
    }
    FileSystem* fileSystem = CreateDefaultFileSystem();
    FileSystem* expected = nullptr;
    // Two threads can both get here with a new file system. The exchange lets one in; for the
    // other it fails and fills expected with the winner, which is returned after its own copy is
    // deleted.
    if (fileSystem != nullptr && !s_fileSystem.compare_exchange_strong(expected, fileSystem)) {
        Delete(fileSystem); // another thread installed one first
        return expected;
    }
    return fileSystem;
}

// On false the slot is unchanged and the object still belongs to the caller.
bool InstallFileSystem(FileSystem* fileSystem) {
    FileSystem* expected = nullptr;
    return s_fileSystem.compare_exchange_strong(expected, fileSystem);
}

void DestroyFileSystem() {
    // The slot is emptied before the object is destroyed, so a later GetFileSystem makes a new
    // default one.
    Delete(s_fileSystem.exchange(nullptr));
}

} // namespace sonq
