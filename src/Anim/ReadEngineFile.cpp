/*
 * Loads a file in one read, sizing the buffer from the file's own length.
 */
#include "Anim/ReadEngineFile.h"

#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"

#include <algorithm>

std::vector<char> ReadEngineFile(const char* fileName) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    std::vector<char> text;
    if (fileSystem == nullptr || fileName == nullptr) {
        return text;
    }
    if (const vantor::Ptr<vantor::io::IReadFile> file = fileSystem->createAndOpenFile(fileName)) {
        const int32_t size = file->getSize();
        if (size > 0) {
            text.resize(static_cast<size_t>(size));
            // Cuts the buffer to what was really read: 60 bytes out of 100 leave 60. A negative
            // result becomes 0 before the cast could turn it into a huge size.
            text.resize(static_cast<size_t>(std::max(0, file->read(text.data(), size))));
        }
    }
    return text;
}
