#include "Save/SaveFileKeeper.h"

#include "Data/CDataStream.h"
#include "Save/SaveFileContainer.h"

#include "bkf/DebugOutput.h"
#include "bkf/Fs.h"
#include "vantor/io/IFileSystem.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr const char* kPreviousSuffix = ".previous";
constexpr const char* kDamagedSuffix = ".damaged-";
// Far more damaged copies than any device gathers; past it a copy stays where it is (logged).
constexpr int kMaxDamagedCopies = 9999;

enum class ECopyState { Read, Missing, Damaged };

bool PlatformFileExists(const std::string& platformPath) {
    std::error_code error;
    return !platformPath.empty() && std::filesystem::exists(platformPath, error);
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadPlatformFile(const std::string& platformPath) {
    std::ifstream file(platformPath, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Reads one copy of a save and runs the loader's check on it; the reason of a refusal goes to reason.
ECopyState ReadSaveCopy(vantor::io::IFileSystem& fileSystem, const char* path, int32_t format, CDataStream& stream,
                        const SaveContentCheck& check, std::string& reason) {
    const ESaveFileError error = ReadSaveFileChecked(fileSystem, path, format, stream);
    if (error == ESaveFileError::Missing) {
        // The file system opens no empty file: a file that is there but empty is damaged, not missing.
        const std::string platformPath = SaveFilePlatformPath(path);
        if (!PlatformFileExists(platformPath)) {
            return ECopyState::Missing;
        }
        std::error_code sizeError;
        reason = std::filesystem::file_size(platformPath, sizeError) == 0 && !sizeError ? "the file is empty"
                                                                                        : "the file cannot be opened";
        return ECopyState::Damaged;
    }
    if (error != ESaveFileError::None) {
        reason = DescribeSaveFileError(error);
        return ECopyState::Damaged;
    }
    if (check) {
        stream.SetPosition(0);
        if (const char* refusal = check(stream)) {
            reason = refusal;
            return ECopyState::Damaged;
        }
    }
    stream.SetPosition(0);
    return ECopyState::Read;
}

} // namespace

std::string SaveFilePlatformPath(const char* path) {
    if (path == nullptr) {
        return {};
    }
    char platformPath[bkf::Fs::kPathSize];
    bkf::Fs::Resolve(path, bkf::Fs::kLocationData, platformPath);
    return platformPath;
}

std::string PreviousSaveCopyPath(const char* path) {
    return std::string(path != nullptr ? path : "") + kPreviousSuffix;
}

bool KeepSaveFileAside(const char* path, const char* reason) {
    const std::string platformPath = SaveFilePlatformPath(path);
    if (!PlatformFileExists(platformPath)) {
        return false;
    }
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        const std::string suffix = kDamagedSuffix + std::to_string(number);
        if (PlatformFileExists(platformPath + suffix)) {
            continue;
        }
        if (std::rename(platformPath.c_str(), (platformPath + suffix).c_str()) != 0) {
            break;
        }
        bkf::Printf("Save %s is damaged (%s): kept aside as %s%s", path, reason, path, suffix.c_str());
        return true;
    }
    bkf::Printf("Save %s is damaged (%s) and cannot be kept aside", path, reason);
    return false;
}

bool KeepReplacedSaveFile(const char* path, int32_t format) {
    const std::string platformPath = SaveFilePlatformPath(path);
    if (!PlatformFileExists(platformPath)) {
        return true;
    }
    const std::optional<std::string> bytes = ReadPlatformFile(platformPath);
    const ESaveFileError error = bytes.has_value() ? CheckSaveContainer(*bytes, format) : ESaveFileError::Unreadable;
    if (error == ESaveFileError::None) {
        // A previous copy that cannot be written leaves the older one; the save itself goes ahead.
        if (!ReplaceFileAtPath(PreviousSaveCopyPath(platformPath.c_str()), *bytes)) {
            bkf::Printf("Save %s: its previous copy could not be kept", path);
        }
        return true;
    }
    if (bytes.has_value() && bytes->empty()) {
        return KeepSaveFileAside(path, "the file is empty");
    }
    return KeepSaveFileAside(path, DescribeSaveFileError(error));
}

bool LoadSaveFile(const char* path, int32_t format, CDataStream& stream, const SaveContentCheck& check) {
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (fileSystem == nullptr || path == nullptr) {
        return false;
    }
    std::string reason;
    const ECopyState newest = ReadSaveCopy(*fileSystem, path, format, stream, check, reason);
    if (newest == ECopyState::Read) {
        return true;
    }
    // A damaged copy that could not be moved aside stays where it is: nothing may be put in its place.
    const bool newestOutOfTheWay = newest == ECopyState::Missing || KeepSaveFileAside(path, reason.c_str());

    const std::string previousPath = PreviousSaveCopyPath(path);
    const ECopyState previous = ReadSaveCopy(*fileSystem, previousPath.c_str(), format, stream, check, reason);
    if (previous == ECopyState::Read) {
        bkf::Printf(newest == ECopyState::Missing ? "Save %s is missing: its previous good copy is used"
                                                  : "Save %s: its previous good copy is used",
                    path);
        // Put back in the newest copy's place, so that every later read and the next save's previous
        // copy start from it.
        const std::string platformPath = SaveFilePlatformPath(path);
        const std::optional<std::string> bytes = ReadPlatformFile(PreviousSaveCopyPath(platformPath.c_str()));
        if (!newestOutOfTheWay || !bytes.has_value() || !ReplaceFileAtPath(platformPath, *bytes)) {
            bkf::Printf("Save %s: its previous good copy could not be put back in its place", path);
        }
        return true;
    }
    if (previous == ECopyState::Damaged) {
        KeepSaveFileAside(previousPath.c_str(), reason.c_str());
    }
    if (newest == ECopyState::Damaged || previous == ECopyState::Damaged) {
        bkf::Printf("Save %s: no good copy is left to read", path);
    }
    return false;
}
