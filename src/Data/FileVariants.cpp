/*
 * Passes the request to the game file system's archive listing; without a device, or with another
 * kind of file system, names stays as it was.
 */
#include "Data/FileVariants.h"

#include "Data/CGameFileSystem.h"
#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"

void ListFileVariants(const char* fileName, std::vector<vantor::core::stringc>& names) {
    vantor::CDevice* device = GetEngineDevice();
    const auto* fileSystem =
        device != nullptr ? dynamic_cast<const CGameFileSystem*>(device->getFileSystem()) : nullptr;
    if (fileSystem != nullptr) {
        fileSystem->ListArchivedFiles(fileName, names);
    }
}
