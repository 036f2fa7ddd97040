/*
 * Lets the audio engine read a pack member through its own file calls, translating element counts
 * and seek origins into the byte counts and positions the member uses. Without a member, reads
 * give 0 and moves fail.
 */
#include "Sound/CustomSonqFileInterface.h"

#include <climits>
#include <utility>

CustomSonqFileInterface::CustomSonqFileInterface(vantor::Ptr<vantor::io::IReadFile> readFile)
    : FileInterface(std::string(), nullptr, 0), m_readFile(std::move(readFile)) {}

int CustomSonqFileInterface::Read(void* buffer, int elementSize, int count) {
    // The element size is a divisor: below 1 nothing is read.
    if (buffer == nullptr || elementSize < 1 || count < 1 || m_readFile == nullptr) {
        return 0;
    }
    // Multiplied in 64 bits: 65536 elements of 65536 bytes are refused instead of wrapping to 0.
    const int64_t bytes = int64_t{elementSize} * count;
    if (bytes > INT32_MAX) {
        return 0;
    }
    const int32_t read = m_readFile->read(buffer, static_cast<int32_t>(bytes));
    // A partial element is not counted: 10 bytes at size 4 give 2.
    return read > 0 ? read / elementSize : 0;
}

int CustomSonqFileInterface::Seek(int offset, int origin) {
    if (m_readFile == nullptr) {
        return -1;
    }
    bool moved = false;
    if (origin == 0) {
        moved = m_readFile->seek(offset, false);
    } else if (origin == 1) {
        moved = m_readFile->seek(offset, true);
    } else if (origin == 2) {
        // Turned into an absolute position: size 1000 and offset -44 give 956.
        const int64_t target = int64_t{m_readFile->getSize()} + offset;
        moved = target >= 0 && target <= INT32_MAX && m_readFile->seek(static_cast<int32_t>(target), false);
    }
    return moved ? 0 : -1;
}

int CustomSonqFileInterface::Tell() {
    return m_readFile != nullptr ? m_readFile->getPos() : -1;
}
