#pragma once

#include <string>
#include <vector>

namespace tests {

// Records, while it lives, the calls of the code under test that make a file durable, in their order:
// "fsync PATH" (the file or folder the descriptor is open on) and "rename FROM TO". The calls themselves
// go through unchanged. A suite that uses it links vesk_test_support_file_sync and wraps fsync and
// rename at link time (-Wl,--wrap=fsync -Wl,--wrap=rename).
class FileSyncRecording {
public:
    FileSyncRecording();
    ~FileSyncRecording();
    FileSyncRecording(const FileSyncRecording&) = delete;
    FileSyncRecording& operator=(const FileSyncRecording&) = delete;

    std::vector<std::string> Calls() const;
};

} // namespace tests
