#pragma once

// The engine's file system over one file kept in memory, so that the sound readers' fuzz targets read
// their input through the engine's file interfaces without touching the disk.
#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace sonqfuzz {

class MemoryFile : public sonq::FileInterface {
public:
    MemoryFile(const std::string& name, const std::string& bytes) : FileInterface(name, nullptr), m_bytes(bytes) {}

    int Read(void* buffer, int elementSize, int count) override {
        if (buffer == nullptr || elementSize < 1 || count < 1) {
            return 0;
        }
        const int64_t left = static_cast<int64_t>(m_bytes.size()) - m_position;
        const int64_t elements = std::min<int64_t>(count, left / elementSize);
        if (elements <= 0) {
            return 0;
        }
        std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(elements * elementSize));
        m_position += elements * elementSize;
        return static_cast<int>(elements);
    }
    int Seek(int offset, int origin) override {
        const int64_t base = origin == 1 ? m_position : origin == 2 ? static_cast<int64_t>(m_bytes.size()) : 0;
        const int64_t target = base + offset;
        if (target < 0 || target > static_cast<int64_t>(m_bytes.size())) {
            return -1;
        }
        m_position = target;
        return 0;
    }
    int Tell() override { return static_cast<int>(m_position); }

private:
    const std::string& m_bytes;
    int64_t m_position = 0;
};

class MemoryFileSystem : public sonq::FileSystem {
public:
    MemoryFileSystem(std::string name, std::string bytes) : m_fileName(std::move(name)), m_bytes(std::move(bytes)) {}

    sonq::FileInterface* OpenFileUnlocked(const char* name, int /*mode*/) override {
        return name != nullptr && m_fileName == name ? sonq::New<MemoryFile>(m_fileName, m_bytes) : nullptr;
    }
    int CloseFileUnlocked(sonq::FileInterface* file) override {
        sonq::Delete(file);
        return 0;
    }

private:
    std::string m_fileName;
    std::string m_bytes;
};

// Installs a memory file system holding the bytes under the name (replacing the engine's).
inline void InstallMemoryFile(const std::string& name, const uint8_t* data, size_t size) {
    sonq::DestroyFileSystem();
    sonq::InstallFileSystem(sonq::New<MemoryFileSystem>(name, std::string(reinterpret_cast<const char*>(data), size)));
}

} // namespace sonqfuzz
