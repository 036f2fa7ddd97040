#pragma once

#include "sonq/src/Stream.h"

#include <cstdint>
#include <string>

namespace sonq {

class FileInterface;
class FileSystem;

// A sound read from its file as it plays (stream type 1). The file is opened once at Init to learn its size;
// each cursor then holds its own open file of the file system for its whole life.
class StreamFile : public Stream {
public:
    // A null name gives a stream of size 0 that makes no cursor.
    explicit StreamFile(const char* name);

    // Opens the file through the engine's file system to measure it; a file that cannot be opened leaves
    // the size 0, with "Init could not access <name>".
    void Init() override;
    int GetSize() override { return m_size; }
    // Null for an empty stream. A cursor whose file cannot be opened is returned without a file.
    StreamCursor* CreateCursor() override;
    void DestroyCursor(StreamCursor* cursor) override;
    bool IsFileBacked() override { return true; }

    const std::string& GetName() const { return m_name; }
    FileSystem* GetFileSystem() const { return m_fileSystem; }

private:
    int32_t m_size = 0;
    std::string m_name;
    FileSystem* m_fileSystem = nullptr;
};

// A read position in a file stream over an open file of its own. The position is cached so that Tell does
// not reach the file each time; after a failed seek it is fetched from the file again.
class StreamFileCursor : public StreamCursor {
public:
    explicit StreamFileCursor(StreamFile* stream) : m_stream(stream) {}
    // Closes the file when the cursor still holds it.
    ~StreamFileCursor() override;

    // Reopens the file after Close; nothing when the cursor holds one.
    void Open() override;
    // Gives the file back to the file system.
    void Close() override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    int Read(void* buffer, int count) override;
    // Copies into the caller's buffer (*buffer).
    int ReadDirect(void** buffer, int count) override;
    // True at the stream's size, and when there is no file.
    bool IsEndOfStream() override;
    bool IsDirect() override { return false; }

    bool HasFile() const { return m_file != nullptr; }

private:
    friend class StreamFile;

    // Opens the stream's file, logging when it cannot.
    void OpenFile();
    FileSystem* OwningFileSystem() const;

    StreamFile* m_stream;
    FileInterface* m_file = nullptr;
    int32_t m_cachedPosition = -1; // -1: nothing cached
};

// The factory of stream type 1 (parameters: the file name as a C string).
Stream* FileStreamFactory(const void* params);

} // namespace sonq
