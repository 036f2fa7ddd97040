#pragma once

#include "vantor/core/stringc.h"
#include "vantor/io/IReadFile.h"

#include <cstdint>

namespace vantor::io {

// A window [start, end) on another read file: an archive member stored without compression. Windows
// read the underlying file at their own offsets (readAt) and never move its position, so several
// windows may share one underlying file and be read on several threads at once.
class CLimitReadFile : public IReadFile {
public:
    // The window begins at the underlying file's position. The full path is the override when given,
    // else the underlying file's full path, "/" and the name. The window keeps the underlying file
    // itself, or a clone of it when cloneUnderlying is set. A negative size gives an empty window.
    CLimitReadFile(IReadFile* underlying, int32_t size, const char* name, const char* fullPathOverride,
                   bool cloneUnderlying);
    // The same, with the window beginning at the given offset of the underlying file.
    CLimitReadFile(IReadFile* underlying, int32_t start, int32_t size, const char* name, const char* fullPathOverride,
                   bool cloneUnderlying);

    // At most the bytes left in the window; 0 at or past its end.
    int32_t read(void* buffer, int32_t count) override;
    bool readAsync(void* buffer, int32_t count, AsyncReadCallback callback, void* userData) override;
    // The underlying file serves the read and its callback receives the underlying file. False, and
    // no callback, for an offset outside the window.
    bool readAsyncAt(void* buffer, int32_t count, int32_t offset, AsyncReadCallback callback, void* userData) override;
    // A relative move past the end stops at the end; an absolute one past the end is refused. A move
    // before the start is refused: it would reach the neighbouring bytes of the underlying file.
    bool seek(int32_t position, bool relative = false) override;
    // Always a window of this class over a clone of the underlying file.
    Ptr<IReadFile> clone(bool keepPosition) override;
    int32_t getSize() const override { return m_end - m_start; }
    int32_t getPos() const override { return m_position - m_start; }
    const char* getFileName() const override { return m_name.c_str(); }
    void setFileName(const char* name) override { m_name = name != nullptr ? name : ""; }
    const char* getFullPath() const override { return m_fullPath.c_str(); }
    // Clipped to the window; the offset counts from the window's start.
    int32_t readAt(void* buffer, int32_t count, int32_t offset) override;

    IReadFile* getUnderlyingFile() const { return m_file.get(); }

protected:
    // A copy of the source window over the given underlying file.
    CLimitReadFile(const CLimitReadFile& source, Ptr<IReadFile> underlying, bool keepPosition);

    core::stringc m_name;
    core::stringc m_fullPath;
    int32_t m_start;
    int32_t m_end;
    Ptr<IReadFile> m_file;
    int32_t m_position; // absolute, in the underlying file
};

// A window of the given size at the underlying file's position, over a clone of it, named with the
// name; its full path is the underlying file's, "/" and the name. Null for a null underlying file.
Ptr<IReadFile> createLimitReadFile(const char* name, IReadFile* underlying, int32_t size);

} // namespace vantor::io
