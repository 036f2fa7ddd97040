#include "Game/GamePacks.h"

#include "Data/CCustomPakReader.h"
#include "Data/CGameFileSystem.h"
#include "Data/CScrambledZipReader.h"
#include "Data/PackDamage.h"
#include "Save/SaveFileContainer.h"

#include "bkf/DebugOutput.h"
#include "bkf/Fs.h"

#include <filesystem>
#include <string>
#include <system_error>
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

// Why a pack file that the file system did not open is not in use: it is not there, or it is there but
// empty (the file system opens no empty file), or it cannot be opened.
const char* WhyPackIsNotOpen(const std::string& file) {
    char platformPath[bkf::Fs::kPathSize];
    bkf::Fs::Resolve(file.c_str(), bkf::Fs::kLocationData, platformPath);
    std::error_code error;
    if (platformPath[0] == '\0' || !std::filesystem::exists(platformPath, error)) {
        return nullptr;
    }
    return std::filesystem::file_size(platformPath, error) == 0 && !error ? "the file is empty"
                                                                          : "the file cannot be opened";
}

// Says which file of the mount is not in use and why: the first one the file system could not open
// (it tries no file after it), and every pack that was added but cannot be read whole.
void ReportUnusablePacks(const CGameFileSystem& fileSystem, const std::string& name, const SPackVariants& variants) {
    for (const std::string& file : PackFiles(name, variants, fileSystem.GetTextureFormat())) {
        const int32_t index = fileSystem.GetArchiveIndex(file.c_str(), false);
        if (index < 0) {
            if (const char* why = WhyPackIsNotOpen(file)) {
                bkf::Printf("pack %s cannot be read (%s): none of its files can be read", file.c_str(), why);
            } else {
                bkf::Printf("could not find pack %s: the file is missing", file.c_str());
            }
            return;
        }
        EPackDamage damage = EPackDamage::None;
        int32_t entries = 0;
        if (index < CGameFileSystem::kScrambledArchiveIndexBase) {
            damage = fileSystem.GetPackArchive(index)->GetDamage();
            entries = fileSystem.GetPackArchive(index)->GetEntryCount();
        } else {
            const CScrambledZipReader* reader =
                fileSystem.GetScrambledZipArchive(index - CGameFileSystem::kScrambledArchiveIndexBase);
            damage = reader->GetDamage();
            entries = reader->GetEntryCount();
        }
        if (damage == EPackDamage::None) {
            continue;
        }
        if (entries == 0) {
            bkf::Printf("pack %s is damaged (%s): none of its files can be read", file.c_str(),
                        DescribePackDamage(damage));
        } else {
            bkf::Printf("pack %s is damaged (%s): only %d of its files can be read", file.c_str(),
                        DescribePackDamage(damage), static_cast<int>(entries));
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
