/*
 * Writes, reads and checks sealed save containers, and replaces files so that the old one survives
 * a failure. A write seals the stream, has the file in its place kept, then passes header and body
 * to ReplaceFile, which goes through a temporary file, a flush and a rename. A read checks the
 * header, loads the body, checks the seal and deciphers last. The same header checks serve files
 * and byte buffers. Two atomics are shared state: the low-disk flag that stops writes and the
 * handler told of changed saves.
 */
#include "Save/SaveFileContainer.h"

#include "Data/CDataStream.h"
#include "Data/CGameFileSystem.h"
#include "Data/CSaveCipher.h"
#include "GameThread/GameThreadState.h"
#include "Save/SaveFileKeeper.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

std::atomic<bool> s_lowDiskCheckDone{true};
std::atomic<void (*)()> s_savesChangedHandler{nullptr};

// Two 32-bit words: the format number at offset 0 and the stated length at offset 4.
constexpr int32_t kContainerHeaderBytes = 8;
constexpr int32_t kContainerBlockBytes = 8;
constexpr const char* kTemporarySuffix = ".tmp";

void StoreLittleEndian32(unsigned char* bytes, uint32_t value) {
    std::memcpy(bytes, &value, 4); // the build is little-endian, as was the device
}

// Copied rather than cast, since the bytes need not be aligned for a 32-bit read. It relies on the
// same byte order as StoreLittleEndian32.
uint32_t LoadContainerWord(const unsigned char* bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

// The checks on the container's two header words against the file's size, in the order the reader
// makes them. Compared unsigned, so that a stored length that reads as negative is beyond the file
// too. The writer only makes whole blocks followed by the check word: anything else is not a save.
ESaveFileError CheckContainerHeader(uint32_t formatWord, uint32_t length, int64_t fileSize,
                                    std::optional<int32_t> format) {
    if (format.has_value() && formatWord != static_cast<uint32_t>(*format)) {
        return ESaveFileError::OtherFormat;
    }
    // The size test must come first: for a shorter file the subtraction would go negative and turn
    // into a huge unsigned number. A 40-byte file may state at most 32, so a stored 0xFFFFFFF8 is
    // reported as Cut and never reaches the block test.
    if (fileSize < kContainerHeaderBytes ||
        uint64_t{length} > static_cast<uint64_t>(fileSize - kContainerHeaderBytes)) {
        return ESaveFileError::Cut;
    }
    // Both tests are needed: a length of 0 passes the remainder test and is stopped only by the
    // minimum, while 20 passes the minimum and is stopped because 20 % 8 is 4.
    if (length < static_cast<uint32_t>(CSaveCipher::kTrailerBytes) || length % kContainerBlockBytes != 0) {
        return ESaveFileError::BadLength;
    }
    return ESaveFileError::None;
}

// The container checks on a whole file's bytes; any format when none is given.
ESaveFileError CheckContainerBytes(std::string_view bytes, std::optional<int32_t> format) {
    const CSaveCipher* cipher = CSaveCipher::GetInstance();
    if (cipher == nullptr) {
        return ESaveFileError::Unreadable;
    }
    if (bytes.size() < static_cast<std::size_t>(kContainerHeaderBytes)) {
        return ESaveFileError::Cut;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t length = LoadContainerWord(header + 4);
    const ESaveFileError headerError =
        CheckContainerHeader(LoadContainerWord(header), length, static_cast<int64_t>(bytes.size()), format);
    if (headerError != ESaveFileError::None) {
        return headerError;
    }
    // Copies only the stated length, so bytes after it take no part in the seal check, and gives
    // the stream a writable buffer where the caller's view is read-only.
    std::string sealed(bytes.substr(kContainerHeaderBytes, length));
    const CDataStream view(sealed.data(), static_cast<int>(sealed.size()), false);
    return cipher->CheckStream(view) ? ESaveFileError::None : ESaveFileError::BadSeal;
}

// Flushes a written file's data to the disk, so that a rename after it never publishes a file whose
// content is still only in memory.
bool SyncFile(const char* platformPath) {
    // A read-only descriptor is enough to flush what was written through another one. The writer
    // must have flushed or closed its own buffers before, since fsync reaches only data already
    // handed to the system.
    const int descriptor = ::open(platformPath, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// The folder of a platform path, flushed so that the rename itself survives a crash.
void SyncParentDirectory(const std::string& platformPath) {
    const std::string::size_type slash = platformPath.find_last_of('/');
    // The slash is kept, so "/a/b.sav" gives "/a/" and "/b.sav" gives "/" rather than an empty
    // name; a path without a slash means the current folder.
    const std::string directory = slash == std::string::npos ? "." : platformPath.substr(0, slash + 1);
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure is not reported: the rename has already taken place and the new file is in use
    // whether or not the folder could be flushed.
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

bool IsLowDiskCheckDone() {
    return s_lowDiskCheckDone.load(std::memory_order_acquire);
}

void SetLowDiskCheckDone(bool done) {
    s_lowDiskCheckDone.store(done, std::memory_order_release);
}

void SetSavesChangedHandler(void (*handler)()) {
    s_savesChangedHandler.store(handler, std::memory_order_release);
}

void NotifySavesChanged() {
    // Loaded once into a local, so that a handler cleared by another thread between the test and
    // the call cannot lead to a call through null. The handler runs on the caller's thread.
    if (void (*handler)() = s_savesChangedHandler.load(std::memory_order_acquire)) {
        handler();
    }
}

vantor::io::IFileSystem* GetSaveFileSystem() {
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? device->getFileSystem() : nullptr;
}

bool WriteSaveFile(const char* path, int32_t format, CDataStream& stream) {
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (fileSystem == nullptr) {
        bkf::Printf("Cannot save %s: no file system", path != nullptr ? path : "");
        return false;
    }
    return WriteSaveFile(*fileSystem, path, format, stream);
}

bool WriteSaveFile(vantor::io::IFileSystem& fileSystem, const char* path, int32_t format, CDataStream& stream) {
    if (path == nullptr) {
        return false;
    }
    // This refusal and the cipher test below come before sealing, so they leave the caller's
    // stream as well as the disk untouched.
    if (!IsLowDiskCheckDone()) {
        bkf::Printf("Cannot save %s: the low-disk alert is up", path);
        return false;
    }
    const CSaveCipher* cipher = CSaveCipher::GetInstance();
    if (cipher == nullptr) {
        bkf::Printf("Cannot save %s: no save cipher", path);
        return false;
    }
    // Sealed before anything touches the disk: a stream that cannot be sealed leaves no file behind.
    if (!cipher->SealStream(stream)) {
        bkf::Printf("Cannot save %s: the data cannot be sealed", path);
        return false;
    }
    // The file about to be replaced: a good one becomes the previous copy, a damaged one is kept aside
    // (never overwritten without a word).
    if (!KeepReplacedSaveFile(path, format)) {
        bkf::Printf("Cannot save %s: the damaged file in its place could not be kept aside", path);
        return false;
    }

    // Size and data are taken after sealing, so the header states the sealed length, trailer
    // included. From here on the caller's stream holds sealed bytes even when the replacement
    // fails, so a retry has to start from freshly built data.
    return ReplaceFile(fileSystem, path, [format, &stream](vantor::io::IWriteFile& file) {
        unsigned char header[kContainerHeaderBytes];
        StoreLittleEndian32(header, static_cast<uint32_t>(format));
        StoreLittleEndian32(header + 4, static_cast<uint32_t>(stream.GetSize()));
        // A short write counts as a failure, which makes ReplaceFile drop the temporary file and
        // leave the old save.
        return file.write(header, kContainerHeaderBytes) == kContainerHeaderBytes &&
               file.write(stream.GetData(), stream.GetSize()) == stream.GetSize();
    });
}

// The path must not be null, as a std::string is built from it. The callback runs before this
// returns, so it may hold references to the caller's locals.
bool ReplaceFile(vantor::io::IFileSystem& fileSystem, const char* path,
                 const std::function<bool(vantor::io::IWriteFile&)>& writeContent) {
    const std::string temporaryName = std::string(path) + kTemporarySuffix;
    std::string temporaryPath;
    bool written = false;
    {
        const vantor::Ptr<vantor::io::IWriteFile> file =
            fileSystem.createAndWriteFile(temporaryName.c_str(), false, false);
        if (file != nullptr) {
            // The name given may be relative, while the flush and rename below work on platform
            // paths, so the full path is taken from the opened file.
            temporaryPath = file->getFullPath() != nullptr ? file->getFullPath() : "";
            written = writeContent(*file);
            file->flush();
        }
    } // closed here, before it is flushed to the disk and renamed
    const std::size_t suffixLength = std::strlen(kTemporarySuffix);
    // Guards the cut below: a path that does not end in the suffix, or is nothing more than the
    // suffix, yields no final name and so no rename.
    const bool named = temporaryPath.size() > suffixLength &&
                       temporaryPath.compare(temporaryPath.size() - suffixLength, suffixLength, kTemporarySuffix) == 0;
    // "/d/a.sav.tmp" has 12 characters; without the 4 of the suffix, "/d/a.sav" is left as the
    // file to replace.
    const std::string finalPath = named ? temporaryPath.substr(0, temporaryPath.size() - suffixLength) : std::string();
    // The order carries the guarantee: evaluation stops at the first failure, so the rename is
    // reached only with complete content that has been flushed. The rename puts the new file in
    // place of an existing one in a single step.
    if (!written || !named || !SyncFile(temporaryPath.c_str()) ||
        std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0) {
        bkf::Printf("Cannot save %s: the file could not be written", path);
        // The path is empty when the file was never created, so there is nothing to remove.
        if (!temporaryPath.empty()) {
            std::remove(temporaryPath.c_str());
        }
        return false;
    }
    SyncParentDirectory(finalPath);
    return true;
}

bool ReadSaveFile(const char* path, int32_t format, CDataStream& stream) {
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    return fileSystem != nullptr && ReadSaveFile(*fileSystem, path, format, stream);
}

bool ReadSaveFile(vantor::io::IFileSystem& fileSystem, const char* path, int32_t format, CDataStream& stream) {
    return ReadSaveFileChecked(fileSystem, path, format, stream) == ESaveFileError::None;
}

// Makes the checks of CheckContainerBytes on an open file, reading the body only once the header
// has passed. Up to that point a refusal leaves the caller's stream as it was.
ESaveFileError ReadSaveFileChecked(vantor::io::IFileSystem& fileSystem, const char* path, int32_t format,
                                   CDataStream& stream) {
    const CSaveCipher* cipher = CSaveCipher::GetInstance();
    if (path == nullptr) {
        return ESaveFileError::Missing;
    }
    if (cipher == nullptr) {
        return ESaveFileError::Unreadable;
    }
    // The game's file system opens the name as it is, past its asset-name resolution.
    auto* gameFileSystem = dynamic_cast<CGameFileSystem*>(&fileSystem);
    const vantor::Ptr<vantor::io::IReadFile> file =
        gameFileSystem != nullptr ? gameFileSystem->OpenFile(path) : fileSystem.createAndOpenFile(path);
    if (file == nullptr) {
        return ESaveFileError::Missing;
    }
    unsigned char header[kContainerHeaderBytes];
    if (file->getSize() < kContainerHeaderBytes || file->read(header, kContainerHeaderBytes) != kContainerHeaderBytes) {
        return ESaveFileError::Cut;
    }
    const ESaveFileError headerError =
        CheckContainerHeader(LoadContainerWord(header), LoadContainerWord(header + 4), file->getSize(), format);
    if (headerError != ESaveFileError::None) {
        return headerError;
    }
    const auto sealedLength = static_cast<int32_t>(LoadContainerWord(header + 4));

    stream.SetPosition(0);
    stream.ClearOverrun();
    // The length has been held against the file's size by now, so a damaged header cannot ask for
    // more memory than the file has bytes.
    if (!stream.Reserve(sealedLength)) {
        return ESaveFileError::Unreadable;
    }
    stream.SetSize(sealedLength);
    if (file->read(stream.GetData(), sealedLength) != sealedLength) {
        // Without this the stream would claim bytes that never arrived.
        stream.SetSize(0);
        return ESaveFileError::Unreadable;
    }
    if (!cipher->CheckStream(stream)) {
        return ESaveFileError::BadSeal;
    }
    // Deciphering comes after the check because the check word covers the enciphered bytes. It
    // runs over the whole sealed length, trailer included, which is why the last 8 bytes come out
    // meaningless.
    cipher->Process(false, sealedLength, stream.GetData());
    return ESaveFileError::None;
}

ESaveFileError CheckSaveContainer(std::string_view bytes, int32_t format) {
    return CheckContainerBytes(bytes, format);
}

// Passing no format skips the format comparison, so ReadSaveCopyDate can test a copy without
// knowing which format it holds.
bool IsValidSaveContainer(std::string_view bytes) {
    return CheckContainerBytes(bytes, std::nullopt) == ESaveFileError::None;
}

const char* DescribeSaveFileError(ESaveFileError error) {
    // Without a default label, a compiler can warn when a new error has no text here; the return
    // after the switch serves values outside the enumeration.
    switch (error) {
    case ESaveFileError::None:
        return "it reads";
    case ESaveFileError::Missing:
        return "the file is missing";
    case ESaveFileError::Cut:
        return "the file is shorter than its header or the length it states";
    case ESaveFileError::OtherFormat:
        return "it holds another format";
    case ESaveFileError::BadLength:
        return "its stated length is not whole blocks";
    case ESaveFileError::BadSeal:
        return "its seal does not match its content";
    case ESaveFileError::Unreadable:
        return "it cannot be read";
    }
    return "it cannot be read";
}

bool ReplaceFileAtPath(const std::string& platformPath, std::string_view bytes) {
    if (platformPath.empty()) {
        return false;
    }
    const std::string temporaryPath = platformPath + kTemporarySuffix;
    std::FILE* file = std::fopen(temporaryPath.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // Empty input skips fwrite, as an empty view may hold a null pointer, and leads to an empty
    // file.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing writes out what is still buffered, so its result counts as much as that of fwrite,
    // and it has to happen before SyncFile. It also runs after a failed write, so the handle is
    // released either way.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !SyncFile(temporaryPath.c_str()) ||
        std::rename(temporaryPath.c_str(), platformPath.c_str()) != 0) {
        std::remove(temporaryPath.c_str());
        return false;
    }
    SyncParentDirectory(platformPath);
    return true;
}

bool RemoveSaveFile(const char* path) {
    // A null path gives an empty result, which the next test turns into false before anything is
    // removed.
    const std::string platformPath = SaveFilePlatformPath(path);
    if (platformPath.empty()) {
        return false;
    }
    // A removed save leaves no previous copy behind that a later read would bring back.
    std::remove(PreviousSaveCopyPath(platformPath.c_str()).c_str());
    // Removed last, so that a stop between the two removals leaves the save itself and not a lone
    // previous copy, which LoadSaveFile would put back. A save that was not there gives false,
    // though its previous copy is gone by then.
    return std::remove(platformPath.c_str()) == 0;
}
