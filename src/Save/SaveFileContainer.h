#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CDataStream;

namespace vantor::io {
class IFileSystem;
class IWriteFile;
} // namespace vantor::io

// The container every save file of the game uses ("a2" aside): a 32-bit little-endian format number,
// a 32-bit little-endian length L and L bytes of a stream sealed by CSaveCipher (the stream padded to
// whole 8-byte blocks and enciphered, the big-endian CRC-32 of the enciphered bytes, a zero word).
// Anything after the L bytes is ignored.
//
// Files go through the engine device's file system; the overloads that take a file system serve
// callers (and tests) that hold their own.

// Seals the stream in place and writes the container. The file is written beside its final name,
// every write is checked, the data is flushed to the disk and only then renamed over the old file,
// so a failure or a crash at any point leaves the previous save as it was. The file it replaces is
// kept first: a good one as the previous copy, a damaged one aside (Save/SaveFileKeeper.h). False,
// with nothing written, while the low-disk alert is up, when the stream cannot be sealed, when a
// damaged file in the way cannot be kept aside, or on any failure of the file system. After a
// successful call the stream holds the sealed bytes.
bool WriteSaveFile(const char* path, int32_t format, CDataStream& stream);
bool WriteSaveFile(vantor::io::IFileSystem& fileSystem, const char* path, int32_t format, CDataStream& stream);

// Why a save container was refused.
enum class ESaveFileError : uint8_t {
    None,        // read
    Missing,     // the file system cannot open the file (an empty file included)
    Cut,         // too short for its header or for the length it states
    OtherFormat, // another format number
    BadLength,   // a stated length below one block or not whole blocks
    BadSeal,     // the check word does not match the sealed bytes
    Unreadable,  // no save cipher, no memory, or a read that failed
};

// The reason as a log line gives it ("its seal does not match its content").
const char* DescribeSaveFileError(ESaveFileError error);

// Reads the container into the stream and deciphers it: on success the stream's size is L, its
// position 0, and its first L - 8 bytes are the saved stream (the last 8 are meaningless). False for
// a missing file, another format number, a length below 8, not a multiple of 8 or beyond the file,
// and a failed check; after a failed check the stream holds the sealed bytes and must not be read.
// The loaders read through LoadSaveFile (Save/SaveFileKeeper.h), which handles a refused file.
bool ReadSaveFile(const char* path, int32_t format, CDataStream& stream);
bool ReadSaveFile(vantor::io::IFileSystem& fileSystem, const char* path, int32_t format, CDataStream& stream);
// ReadSaveFile that says why the file was refused.
ESaveFileError ReadSaveFileChecked(vantor::io::IFileSystem& fileSystem, const char* path, int32_t format,
                                   CDataStream& stream);

// The checks ReadSaveFile makes, on a whole file's bytes: format number, length and seal.
ESaveFileError CheckSaveContainer(std::string_view bytes, int32_t format);

// Writes a file so that it replaces the old one whole or not at all: the content goes into a new
// file beside it (the name with ".tmp" appended), which is flushed to the disk and renamed over the
// path only when writeContent answered true; otherwise it is removed. True when the file was replaced.
bool ReplaceFile(vantor::io::IFileSystem& fileSystem, const char* path,
                 const std::function<bool(vantor::io::IWriteFile&)>& writeContent);

// Whether the bytes hold a save container of any format whose sealed stream passes the container's
// checks (its length within the bytes, whole blocks, the check word). False without a save cipher.
bool IsValidSaveContainer(std::string_view bytes);

// Writes the bytes to the file at a platform path so that they replace it whole or not at all, as
// ReplaceFile does, for callers outside the engine's file system (the iCloud copy runs on its own
// queue). False when anything failed; the old file is then as it was.
bool ReplaceFileAtPath(const std::string& platformPath, std::string_view bytes);

// The engine device's file system, or null before the device exists.
vantor::io::IFileSystem* GetSaveFileSystem();

// The low-disk check: false while the low-disk alert is being raised, when saves write nothing; initially
// true. The state lives here, below the application, so that every save writer can read it; the
// application's delegate reads and sets it under its own names (GetLowMemoryCheckDone).
bool IsLowDiskCheckDone();
void SetLowDiskCheckDone(bool done);

// Tells the application that a save file changed (so that it copies the saves on). The application
// object installs the handler when it is made; without one the notice goes nowhere.
void SetSavesChangedHandler(void (*handler)());
void NotifySavesChanged();

// Removes a save file (a path relative to the bundle, as the saves name them) and its previous copy;
// true when the save was removed.
bool RemoveSaveFile(const char* path);
