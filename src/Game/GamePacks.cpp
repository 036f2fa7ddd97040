#include "Game/GamePacks.h"

#include "Game/SaveFileContainer.h"

#include "vantor/io/IFileSystem.h"

#include <string>

namespace {

// The texture format whose packs the device reads (0 until the device profile picks PVR textures).
constexpr int kTextureFormat = 0;

// The game's pack reader mounts the file in the game's file system; until it exists here a pack
// counts as mounted when the file system can open it.
bool MountPackFile(vantor::io::IFileSystem& fileSystem, const std::string& name) {
    return fileSystem.createAndOpenFile(name.c_str()) != nullptr;
}

} // namespace

bool MountGamePack(const char* name, const SPackVariants& variants) {
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (fileSystem == nullptr || name == nullptr) {
        return false;
    }
    if (!variants.skipPlainName && !MountPackFile(*fileSystem, name)) {
        return false;
    }
    if (!variants.formatVariant && !variants.variant5) {
        return true;
    }
    const std::string full(name);
    const std::string::size_type dot = full.find_last_of('.');
    const std::string stem = dot == std::string::npos ? full : full.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : full.substr(dot);
    const bool asked[] = {variants.formatVariant, variants.variant5, variants.variant6};
    const int numbers[] = {kTextureFormat, 5, 6};
    for (int variant = 0; variant < 3; ++variant) {
        if (asked[variant] && !MountPackFile(*fileSystem, stem + std::to_string(numbers[variant]) + extension)) {
            return false;
        }
    }
    return true;
}
