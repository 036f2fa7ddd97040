/*
 * Reads a file through a framework stream that is kept only if opening succeeded, so the reading
 * and positioning calls test that pointer and answer 0 or false without it. Synchronous calls go
 * straight to the stream. An asynchronous read takes a descriptor from the shared pool, raises the
 * pending flag and queues the read; onReadDone later clears the flag, runs the callback and
 * returns the descriptor.
 */
#include "vantor/io/CBkfReadFile.h"

#include "bkf/FileStreamAllocator.h"
#include "bkf/Fs.h"
#include "vantor/core/startup.h"
#include "vantor/io/CAsyncReadDescPool.h"
#include "vantor/memory/LibraryAllocators.h"

#include <new>

namespace vantor::io {

namespace {

// Read, under the search prefixes and the data directory, checked against the checksum registry.
constexpr uint32_t kOpenFlags =
    bkf::FileStream::kRead | bkf::Fs::kLocationDataSearch | bkf::FileStream::kVerifyChecksum; // 2049 | 0x8000

// The framework's file streams take their scratch buffers (the whole-file checksum test) from the
// engine's allocation hooks while the engine runs.
void fileStreamAllocatorStartupCallback(bool starting) {
    if (starting) {
        bkf::FileStreamAllocator::Install(&BkfAlloc, &BkfFree);
    } else {
        bkf::FileStreamAllocator::Install(nullptr, nullptr);
    }
}

// Initialising this constant is what registers the callback; its value is not used afterwards.
const int g_fileStreamAllocatorRegistered = core::registerStartupCallback(fileStreamAllocatorStartupCallback);

} // namespace

CBkfReadFile::CBkfReadFile(const char* name) : m_fileName(name != nullptr ? name : "") {
    if (m_fileName.empty()) {
        return;
    }
    auto stream = std::make_unique<bkf::FileStream>();
    // The stream becomes a member only after all three tests pass, so a non-null m_stream means an
    // open file that had content.
    if (stream->Open(m_fileName.c_str(), kOpenFlags) && stream->IsOpen() && stream->GetSize() != 0) {
        m_fullPath = stream->GetLocation();
        m_stream = std::move(stream);
    }
}

CBkfReadFile::~CBkfReadFile() {
    if (m_stream != nullptr) {
        // Waits for the reads in flight and their completions, which still use this file.
        m_stream->Close();
        m_stream.reset();
    }
}

int32_t CBkfReadFile::read(void* buffer, int32_t count) {
    return m_stream != nullptr ? m_stream->Read(buffer, count) : 0;
}

int32_t CBkfReadFile::readAt(void* buffer, int32_t count, int32_t offset) {
    return m_stream != nullptr ? m_stream->ReadWithOffset(buffer, count, offset) : 0;
}

bool CBkfReadFile::readAsync(void* buffer, int32_t count, AsyncReadCallback callback, void* userData) {
    return readAsyncAt(buffer, count, getPos(), callback, userData);
}

bool CBkfReadFile::readAsyncAt(void* buffer, int32_t count, int32_t offset, AsyncReadCallback callback,
                               void* userData) {
    if (m_stream == nullptr) {
        return false;
    }
    CAsyncReadDescPool& pool = CAsyncReadDescPool::getInstance();
    SAsyncReadDesc* descriptor = new (pool.take()) SAsyncReadDesc{this, callback, userData, offset, count, buffer};
    // Raised before queueing, because the reader thread may complete the read before ReadASync
    // returns; raising it afterwards could overwrite the completion's false and leave the flag
    // stuck.
    m_pending.store(true, std::memory_order_release);
    if (!m_stream->ReadASync(buffer, count, offset, &CBkfReadFile::onReadDone, descriptor)) {
        // Not queued: no completion will come to give the descriptor back.
        m_pending.store(false, std::memory_order_release);
        pool.give(descriptor);
        return false;
    }
    return true;
}

void CBkfReadFile::onReadDone(int result, bkf::Stream* /*stream*/, void* descriptor) {
    auto* read = static_cast<SAsyncReadDesc*>(descriptor);
    // Cleared before the callback, so a callback that starts another read on this file does not
    // have its new flag wiped here.
    read->file->m_pending.store(false, std::memory_order_release);
    if (read->callback != nullptr) {
        // With a count of 4096, a result of 1000 or -1 sets the second argument to true; 4096
        // gives false.
        read->callback(result, result != read->count, read->file, read->userData);
    }
    // Given back last, since the callback's arguments are read from the descriptor.
    CAsyncReadDescPool::getInstance().give(read);
}

bool CBkfReadFile::seek(int32_t position, bool relative) {
    if (m_stream == nullptr) {
        return false;
    }
    return m_stream->Seek(position, relative ? bkf::StreamPosition::kCurrent : bkf::StreamPosition::kStart);
}

Ptr<IReadFile> CBkfReadFile::clone(bool keepPosition) {
    Ptr<CBkfReadFile> copy(new CBkfReadFile(m_fileName.c_str()));
    if (keepPosition) {
        // Without a stream in the copy this seek does nothing.
        copy->seek(getPos(), false);
    }
    return copy;
}

int32_t CBkfReadFile::getSize() const {
    return m_stream != nullptr ? m_stream->GetSize() : 0;
}

int32_t CBkfReadFile::getPos() const {
    return m_stream != nullptr ? m_stream->Tell() : 0;
}

Ptr<IReadFile> createReadFile(const char* name) {
    Ptr<CBkfReadFile> file(new CBkfReadFile(name));
    return file->isOpen() ? Ptr<IReadFile>(file) : nullptr;
}

} // namespace vantor::io
