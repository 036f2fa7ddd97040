/*
 * Serves the audio engine's file requests from a list of pack readers. AddArchive opens a pack and
 * appends its reader, and OpenFile asks the readers in that order and wraps the first match for
 * the engine. One mutex guards the list while files are opened, closed and added, so packs must be
 * added before their members are requested.
 */
#include "Sound/CustomSonqFileSystem.h"

#include "Data/CGameFileSystem.h"
#include "GameThread/GameThreadState.h"
#include "Sound/CustomSonqFileInterface.h"

#include "sonq/src/SonqMemory.h"
#include "vantor/CDevice.h"

CustomSonqFileSystem::CustomSonqFileSystem(CGameFileSystem* gameFileSystem) : m_gameFileSystem(gameFileSystem) {}

CustomSonqFileSystem::~CustomSonqFileSystem() {
    sonq::MutexLock lock(m_mutex);
    m_readers.clear();
}

sonq::FileInterface* CustomSonqFileSystem::OpenFile(const char* name, int /*mode*/) {
    sonq::MutexLock lock(m_mutex);
    if (name == nullptr) {
        return nullptr;
    }
    for (const vantor::Ptr<CCustomPakReader>& reader : m_readers) {
        if (vantor::Ptr<vantor::io::IReadFile> member = reader->OpenFile(name)) {
            return sonq::New<CustomSonqFileInterface>(std::move(member));
        }
    }
    return nullptr;
}

int CustomSonqFileSystem::CloseFile(sonq::FileInterface* file) {
    sonq::MutexLock lock(m_mutex);
    // Pairs with the sonq::New in OpenFile; both use the engine's allocator.
    sonq::Delete(file);
    return 0;
}

int CustomSonqFileSystem::SetArchive(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst) {
    return AddArchive(path, ignoreCase, ignorePaths, archivesFirst);
}

int CustomSonqFileSystem::AddArchive(const char* path, bool ignoreCase, bool ignorePaths, bool /*archivesFirst*/) {
    sonq::MutexLock lock(m_mutex);
    CGameFileSystem* gameFileSystem = m_gameFileSystem;
    if (gameFileSystem == nullptr) {
        // Looked up on each call and not stored, so a device created after this object is still
        // found.
        vantor::CDevice* device = GetEngineDevice();
        gameFileSystem = device != nullptr ? dynamic_cast<CGameFileSystem*>(device->getFileSystem()) : nullptr;
    }
    if (gameFileSystem == nullptr || path == nullptr) {
        return 1;
    }
    vantor::Ptr<vantor::io::IReadFile> file = gameFileSystem->OpenFile(path);
    if (file == nullptr) {
        return 1;
    }
    m_readers.emplace_back(new CCustomPakReader(file.get(), ignoreCase, ignorePaths, true));
    return 0;
}

bool InstallCustomSonqFileSystem() {
    CustomSonqFileSystem* fileSystem = sonq::New<CustomSonqFileSystem>();
    if (fileSystem == nullptr || !sonq::InstallFileSystem(fileSystem)) {
        // The engine takes ownership only on success, so a refused file system is deleted here.
        sonq::Delete(fileSystem);
        return false;
    }
    return true;
}
