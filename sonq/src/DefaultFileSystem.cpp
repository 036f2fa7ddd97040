/*
 * Fills the engine's table of file operations with functions that work on the framework's file
 * stream. Opening makes a stream on the heap and hands it out as an untyped handle; the other
 * operations cast that handle back, and closing deletes it. Reads and writes follow stdio's
 * convention of counting elements, while the stream counts bytes.
 */
#include "sonq/src/DefaultFileSystem.h"

#include "sonq/src/SonqMemory.h"

#include "bkf/FileStream.h"

#include <climits>

namespace sonq {
namespace {

// Bytes of count elements, or -1 when nothing is to move (an element size or count below 1, or more than a
// transfer can carry).
int64_t TransferBytes(int elementSize, int count) {
    if (elementSize < 1 || count < 1) {
        return -1;
    }
    // Widened before multiplying: 600,000,000 elements of 4 bytes make 2,400,000,000, which is
    // refused instead of overflowing an int.
    const int64_t bytes = int64_t{elementSize} * count;
    return bytes <= INT_MAX ? bytes : -1;
}

int ReadFileStream(void* buffer, int elementSize, int count, void* handle) {
    const int64_t bytes = TransferBytes(elementSize, count);
    if (bytes < 0) {
        return 0;
    }
    const int read = static_cast<bkf::FileStream*>(handle)->Read(buffer, static_cast<int>(bytes));
    // Only whole elements count: 10 bytes read at element size 4 return 2, although the last 2
    // bytes were also read. Failure returns 0, like the end of the file.
    return read > 0 ? static_cast<int>(static_cast<unsigned>(read) / static_cast<unsigned>(elementSize)) : 0;
}

int WriteFileStream(const void* buffer, int elementSize, int count, void* handle) {
    const int64_t bytes = TransferBytes(elementSize, count);
    if (bytes < 0) {
        return 0;
    }
    const int written = static_cast<bkf::FileStream*>(handle)->Write(buffer, static_cast<int>(bytes));
    return written > 0 ? static_cast<int>(static_cast<unsigned>(written) / static_cast<unsigned>(elementSize)) : 0;
}

int SeekFileStream(void* handle, int offset, int origin) {
    // Any origin other than 1 or 2 is taken as 0.
    const int from = origin == 1 ? 1 : origin == 2 ? 2 : 0;
    return static_cast<bkf::FileStream*>(handle)->Seek(offset, from) ? 0 : -1;
}

int TellFileStream(void* handle) {
    return static_cast<bkf::FileStream*>(handle)->Tell();
}

void* OpenFileStream(const char* path, int mode) {
    const uint32_t flags = FrameworkOpenFlags(mode);
    if (flags == 0 || path == nullptr) {
        return nullptr;
    }
    auto* stream = new bkf::FileStream();
    // A stream that fails to open is deleted here; otherwise the handle's holder owns it until
    // CloseFileStream.
    if (!stream->Open(path, flags)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

int CloseFileStream(void* handle) {
    auto* stream = static_cast<bkf::FileStream*>(handle);
    stream->Close();
    delete stream;
    return 0;
}

} // namespace

uint32_t FrameworkOpenFlags(int mode) {
    constexpr uint32_t kRead = bkf::FileStream::kRead;
    constexpr uint32_t kWrite = bkf::FileStream::kWrite;
    constexpr uint32_t kCreate = bkf::FileStream::kCreate;
    // Modes 0..5 and 6..11 mean the same; 2 and 5 open nothing.
    constexpr uint32_t kFlags[6] = {kRead, kWrite | kCreate, 0, kRead | kWrite, kRead | kWrite | kCreate, 0};
    // The range is tested first because a negative mode would give a negative index. Mode 7, for
    // example, uses entry 1: write and create.
    return mode >= 0 && mode < 12 ? kFlags[mode % 6] : 0;
}

DefaultFileSystem* CreateDefaultFileSystem() {
    // The table is bound before the allocation, so it stays bound even when the result is null.
    BindFileCallbacksToFramework();
    return New<DefaultFileSystem>();
}

void BindFileCallbacksToFramework() {
    FileCallbacks& callbacks = GetFileCallbacks();
    callbacks.read = &ReadFileStream;
    callbacks.write = &WriteFileStream;
    callbacks.seek = &SeekFileStream;
    callbacks.tell = &TellFileStream;
    callbacks.open = &OpenFileStream;
    callbacks.close = &CloseFileStream;
}

} // namespace sonq
