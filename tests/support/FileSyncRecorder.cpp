/*
 * Lists the fsync and rename calls made while a FileSyncRecording exists. With the linker's wrap
 * option for these symbols, calls land in the __wrap_ functions, which note a line and pass the
 * call on. The flag and list are process-wide under one lock, so threads' calls share one order.
 */
#include "tests/support/FileSyncRecorder.h"

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_fileSyncLock;
bool g_fileSyncRecording = false;
std::vector<std::string> g_fileSyncCalls;

void RecordFileSyncCall(std::string call) {
    std::lock_guard<std::mutex> hold(g_fileSyncLock);
    if (g_fileSyncRecording) {
        g_fileSyncCalls.push_back(std::move(call));
    }
}

std::string PathOfDescriptor(int descriptor) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    // readlink adds no terminator, so the returned length ends the path.
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "?";
}

} // namespace

namespace tests {

// Starts from an empty list, so recordings must not overlap.
FileSyncRecording::FileSyncRecording() {
    std::lock_guard<std::mutex> hold(g_fileSyncLock);
    g_fileSyncCalls.clear();
    g_fileSyncRecording = true;
}

FileSyncRecording::~FileSyncRecording() {
    std::lock_guard<std::mutex> hold(g_fileSyncLock);
    g_fileSyncRecording = false;
    g_fileSyncCalls.clear();
}

std::vector<std::string> FileSyncRecording::Calls() const {
    std::lock_guard<std::mutex> hold(g_fileSyncLock);
    return g_fileSyncCalls;
}

} // namespace tests

extern "C" {
int __real_fsync(int descriptor);
int __wrap_fsync(int descriptor) {
    // Noted before the real call, so a failing one is listed too.
    RecordFileSyncCall("fsync " + PathOfDescriptor(descriptor));
    return __real_fsync(descriptor);
}
int __real_rename(const char* from, const char* to);
int __wrap_rename(const char* from, const char* to) {
    RecordFileSyncCall(std::string("rename ") + from + " " + to);
    return __real_rename(from, to);
}
}
