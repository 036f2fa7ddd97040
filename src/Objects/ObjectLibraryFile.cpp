/*
 * Loads the whole object library file into a memory stream set to its start, which the caller must
 * delete. The file comes from the save file system, or from the working directory when there is
 * none. Null means that opening, sizing or reading failed.
 */
#include "Objects/ObjectLibraryFile.h"

#include "Data/CDataStream.h"
#include "Save/SaveFileContainer.h"

#include "vantor/io/IFileSystem.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr const char* kObjectLibraryFile = "gol.bin";

CDataStream* ReadFromWorkingDirectory() {
    std::ifstream file(kObjectLibraryFile, std::ios::binary);
    if (!file) {
        return nullptr;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The stream takes an int size, so a larger count would not survive the casts below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return nullptr;
    }
    auto* stream = new CDataStream(static_cast<int>(bytes.size()));
    stream->WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

} // namespace

CDataStream* LoadObjectLibrary() {
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (fileSystem == nullptr) {
        return ReadFromWorkingDirectory();
    }
    const vantor::Ptr<vantor::io::IReadFile> file = fileSystem->createAndOpenFile(kObjectLibraryFile);
    // A file missing here does not fall back to the working directory.
    if (file == nullptr) {
        return nullptr;
    }
    const int32_t size = file->getSize();
    if (size < 0) {
        return nullptr;
    }
    auto stream = std::make_unique<CDataStream>(size);
    if (!stream->Reserve(size)) {
        return nullptr;
    }
    stream->SetSize(size);
    // A short read fails the load, and the unique_ptr frees the stream; an empty file skips the
    // read.
    if (size > 0 && file->read(stream->GetData(), size) != size) {
        return nullptr;
    }
    stream->SetPosition(0);
    return stream.release();
}
