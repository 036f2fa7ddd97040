#include "Game/GamePacks.h"

#include "Data/CGameFileSystem.h"
#include "Save/SaveFileContainer.h"

#include "bkf/DebugOutput.h"

#include <string>
#include <vector>

namespace {

int32_t s_colorLookupArchiveIndex = -1;

// The files a mount asks for, in the order the file system tries them.
std::vector<std::string> PackFiles(const std::string& name, const SPackVariants& variants, uint32_t textureFormat) {
    std::vector<std::string> files;
    if (!variants.skipPlainName) {
        files.push_back(name);
    }
    if (!variants.formatVariant && !variants.variant5) {
        return files;
    }
    const std::string::size_type dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    if (variants.formatVariant) {
        files.push_back(stem + std::to_string(textureFormat) + extension);
    }
    if (variants.variant5) {
        files.push_back(stem + "5" + extension);
    }
    if (variants.variant6) {
        files.push_back(stem + "6" + extension);
    }
    return files;
}

// Says which file of the mount is not in use and why: the first missing one (the file system tries no
// file after it) and every pack that was added but whose directory could not be read.
void ReportUnusablePacks(const CGameFileSystem& fileSystem, const std::string& name, const SPackVariants& variants) {
    for (const std::string& file : PackFiles(name, variants, fileSystem.GetTextureFormat())) {
        const int32_t index = fileSystem.GetArchiveIndex(file.c_str(), false);
        if (index < 0) {
            bkf::Printf("could not find pack %s: the file is missing", file.c_str());
            return;
        }
        if (index < CGameFileSystem::kScrambledArchiveIndexBase &&
            fileSystem.GetPackArchive(index)->GetEntryCount() == 0) {
            bkf::Printf("pack %s is damaged (its directory does not fit the file): none of its files can be read",
                        file.c_str());
        }
    }
}

} // namespace

bool MountGamePack(const char* name, const SPackVariants& variants) {
    auto* fileSystem = dynamic_cast<CGameFileSystem*>(GetSaveFileSystem());
    if (fileSystem == nullptr || name == nullptr) {
        return false;
    }
    const bool mounted = fileSystem->RegisterArchive(name, variants.formatVariant, variants.variant5, variants.variant6,
                                                     variants.skipPlainName, false);
    ReportUnusablePacks(*fileSystem, name, variants);
    return mounted;
}

int32_t GetColorLookupArchiveIndex() {
    return s_colorLookupArchiveIndex;
}

void SetColorLookupArchiveIndex(int32_t index) {
    s_colorLookupArchiveIndex = index;
}
