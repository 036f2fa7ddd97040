#pragma once

#include <cstddef>

namespace bkf {

// The application's file-system service: its base directories. Paths, listing and copying come
// with the file-system service's own work; this holds the directories the application sets.
class Fs {
public:
    static constexpr std::size_t kPathSize = 1024;

    Fs();  // empty directories; the global object points at this service
    ~Fs(); // the global object stops pointing at it
    Fs(const Fs&) = delete;
    Fs& operator=(const Fs&) = delete;

    // Null is ignored. The save path also sets the private data directory, its "__data__".
    void SetDataPath(const char* path);
    void SetSavePath(const char* path);
    void SetTempPath(const char* path);

    const char* GetDataPath() const { return m_dataPath; }
    const char* GetSavePath() const { return m_savePath; }
    const char* GetTempPath() const { return m_tempPath; }
    const char* GetPrivateDataPath() const { return m_privateDataPath; }

private:
    char m_dataPath[kPathSize] = {};
    char m_savePath[kPathSize] = {};
    char m_tempPath[kPathSize] = {};
    char m_privateDataPath[kPathSize] = {};
};

} // namespace bkf
