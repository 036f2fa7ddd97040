/*
 * Appends what is written to a public string, so the bytes can be looked at without touching the
 * disk.
 */
#pragma once

#include "vantor/io/IWriteFile.h"

#include <cstdint>
#include <string>

namespace tests {

// A write file that keeps its bytes in memory, under a name of the caller's.
class MemoryWriteFile : public vantor::io::IWriteFile {
public:
    explicit MemoryWriteFile(std::string name = "memory") : name(std::move(name)) {}

    int32_t write(const void* buffer, int32_t count) override {
        // A negative count must not reach the cast to size_t below, where it would become a huge
        // length.
        if (buffer == nullptr || count <= 0) {
            return 0;
        }
        bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
        return count;
    }
    void flush() override {}
    bool seek(int32_t, bool) override { return false; }
    // Seeking is refused and writes only append, so the position is the size.
    int32_t getPos() const override { return static_cast<int32_t>(bytes.size()); }
    const char* getFileName() const override { return name.c_str(); }
    const char* getFullPath() const override { return name.c_str(); }

    std::string name;
    std::string bytes;
};

} // namespace tests
