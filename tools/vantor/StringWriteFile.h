#pragma once

#include "vantor/io/IWriteFile.h"

#include <cstdint>
#include <string>

namespace tools {

// An engine write file that keeps every byte written in memory, in order; it cannot seek.
class StringWriteFile : public vantor::io::IWriteFile {
public:
    int32_t write(const void* buffer, int32_t count) override;
    void flush() override { ++m_flushes; }
    bool seek(int32_t, bool) override { return false; }
    int32_t getPos() const override { return static_cast<int32_t>(m_bytes.size()); }
    const char* getFileName() const override { return "memory"; }
    const char* getFullPath() const override { return "memory"; }

    const std::string& getBytes() const { return m_bytes; }
    int getFlushCount() const { return m_flushes; }

private:
    std::string m_bytes;
    int m_flushes = 0;
};

} // namespace tools
