#pragma once

#include "bkf/FileStream.h"
#include "vantor/core/stringc.h"
#include "vantor/io/IReadFile.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vantor::io {

// The read file of a plain file found through the framework's data locations (the search prefixes,
// then the data directory), checked against the checksum registry when it opens. Asynchronous reads
// go to the framework's reader thread; each read in flight is described by a pooled descriptor.
// A file whose reads are in flight may be destroyed: closing its stream waits for them, their
// completions included.
class CBkfReadFile : public IReadFile {
public:
    // One asynchronous read in flight. The file is not counted: it outlives its reads.
    struct SAsyncReadDesc {
        CBkfReadFile* file;
        AsyncReadCallback callback;
        void* userData;
        int32_t offset;
        int32_t count;
        void* buffer;
    };

    // The file exists whether or not it opened; an empty file counts as not opened, and so does a
    // registered file whose content the checksum registry refuses.
    explicit CBkfReadFile(const char* name);
    ~CBkfReadFile() override;

    int32_t read(void* buffer, int32_t count) override;
    bool readAsync(void* buffer, int32_t count, AsyncReadCallback callback, void* userData) override;
    // The callback runs on the framework's reader thread with the bytes read and whether they fall
    // short of the count. False, and no callback, without a stream or when the read could not be queued.
    bool readAsyncAt(void* buffer, int32_t count, int32_t offset, AsyncReadCallback callback, void* userData) override;
    // The stream's answer; false without a stream.
    bool seek(int32_t position, bool relative = false) override;
    // The same name opened anew with its own stream; handed out also when it did not open.
    Ptr<IReadFile> clone(bool keepPosition) override;
    int32_t getSize() const override;
    int32_t getPos() const override;
    const char* getFileName() const override { return m_fileName.c_str(); }
    void setFileName(const char* name) override { m_fileName = name != nullptr ? name : ""; }
    const char* getFullPath() const override { return m_fullPath.c_str(); }
    // The stream's positional read; 0 without a stream.
    int32_t readAt(void* buffer, int32_t count, int32_t offset) override;

    bool isOpen() const { return m_stream != nullptr; }
    // True while a read started by readAsyncAt is in flight.
    bool isReadPending() const { return m_pending.load(std::memory_order_acquire); }

private:
    // The stream's completion, on the reader thread: bytes read or -1, the stream, the descriptor.
    static void onReadDone(int result, bkf::Stream* stream, void* descriptor);

    // Written by the caller's thread and the reader thread.
    std::atomic<bool> m_pending{false};
    std::unique_ptr<bkf::FileStream> m_stream;
    core::stringc m_fileName;
    core::stringc m_fullPath;
};

// A framework-backed read file, or null when its stream did not open.
Ptr<IReadFile> createReadFile(const char* name);

} // namespace vantor::io
