#pragma once

#include "vantor/core/stringc.h"
#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <memory>

namespace vantor::io {

// A read file over a block of memory. A file that owns its block shares it with its clones; the
// block goes back to the engine's release hook when the last of them is destroyed.
class CMemoryReadFile : public IReadFile {
public:
    // The owner is empty when the block stays the caller's.
    CMemoryReadFile(const void* memory, int32_t size, const char* name, std::shared_ptr<const void> owner);

    int32_t read(void* buffer, int32_t count) override;
    // Reads at once and calls back before answering; always true.
    bool readAsync(void* buffer, int32_t count, AsyncReadCallback callback, void* userData) override;
    bool readAsyncAt(void* buffer, int32_t count, int32_t offset, AsyncReadCallback callback, void* userData) override;
    // Any position from 0 to the size itself.
    bool seek(int32_t position, bool relative = false) override;
    Ptr<IReadFile> clone(bool keepPosition) override;
    int32_t getSize() const override { return m_size; }
    int32_t getPos() const override { return m_position; }
    const char* getFileName() const override { return m_name.c_str(); }
    void setFileName(const char* name) override { m_name = name != nullptr ? name : ""; }
    const char* getFullPath() const override { return m_name.c_str(); }
    const void* getBuffer(int32_t* position = nullptr) const override;
    bool isMemoryFile() const override { return true; }
    int32_t readAt(void* buffer, int32_t count, int32_t offset) override;

    // How many files share the owned block (0 when the block is the caller's).
    long getBlockUseCount() const { return m_owner.use_count(); }

private:
    const uint8_t* m_buffer;
    // Shared by every clone; its count is atomic, so clones may be dropped on any thread.
    std::shared_ptr<const void> m_owner;
    int32_t m_size;
    int32_t m_position = 0;
    core::stringc m_name;
};

// A memory file at position 0, or null for null memory. With deleteWhenDropped the file takes the
// block (made by the engine's allocation hook or operator new) and releases it through VantorFree
// when its last clone goes; otherwise the block must outlive every file over it.
Ptr<IReadFile> createMemoryReadFile(const void* memory, int32_t size, const char* name, bool deleteWhenDropped);

} // namespace vantor::io
