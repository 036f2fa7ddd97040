// The clock, generator, log, file slots, paths and device information of the library.
#include "BKXPlayer/src/Online/XPApi.h"

#include "platform/app/NSBundle.h"
#include "platform/app/RunLoopClock.h"
#include "platform/device/DeviceSettings.h"
#include "platform/net/LogRedaction.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <random>

namespace {

// Guards both g_randomSeeded and g_random. Seeding and drawing take it, so two threads making the
// first draw cannot seed twice or advance the generator at the same time.
std::mutex g_randomLock;
bool g_randomSeeded = false;
std::mt19937 g_random;

// Atomic, so the sink can be replaced while another thread is logging.
std::atomic<XPLogSink> g_logSink{nullptr};

// The file slots belong to the game thread.
std::array<std::FILE*, kXPFileSlots> g_files{};

// Maps handles 1 to 8 onto slots 0 to 7. Handle 0, a number out of range and a closed slot all
// give null, so the functions below need one check only.
std::FILE* FileOf(int handle) {
    return handle >= 1 && handle <= kXPFileSlots ? g_files[static_cast<size_t>(handle - 1)] : nullptr;
}

} // namespace

void XP_API_SEED_RAND(uint32_t seed) {
    std::lock_guard<std::mutex> hold(g_randomLock);
    g_random.seed(seed);
    g_randomSeeded = true;
}

int XP_API_RAND(const char* text) {
    int draw = 0;
    {
        std::lock_guard<std::mutex> hold(g_randomLock);
        if (!g_randomSeeded) {
            g_random.seed(static_cast<uint32_t>(platform::app::RunLoopClock::calendarNow()));
            g_randomSeeded = true;
        }
        // The C generator's range: 0 to 2^31 - 1.
        draw = static_cast<int>(g_random() >> 1);
    }
    // Added as unsigned, where overflow wraps instead of being undefined. "AB" adds 65 + 66 = 131,
    // so a draw close to 2^31 - 1 comes out negative; a byte of 0xE9 counts as -23, and null adds
    // nothing.
    unsigned sum = 0;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        sum += static_cast<unsigned>(static_cast<int>(static_cast<signed char>(*c)));
    }
    return static_cast<int>(static_cast<unsigned>(draw) + sum);
}

int64_t XP_API_GET_TIME_MS() {
    return static_cast<int64_t>(std::llround(platform::app::RunLoopClock::now() * 1000.0));
}

void SetXPlayerLogSink(XPLogSink sink) {
    g_logSink.store(sink, std::memory_order_release);
}

void XP_API_LOG(const char* format, ...) {
    // Read once into a local, so the pointer that is tested is also the one called, even if the
    // sink changes in between.
    const XPLogSink sink = g_logSink.load(std::memory_order_acquire);
    if (sink == nullptr || format == nullptr) {
        return;
    }
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // Redaction runs on the formatted line, so it sees the argument values too; text beyond 1023
    // characters is already cut. The pointer given to the sink dies with this statement, so a sink
    // that keeps the line must copy it.
    sink(platform::net::RedactSecrets(line).c_str());
}

int XP_API_FILE_OPEN(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return 0;
    }
    // The lowest free slot is taken, so the handle of a closed file is soon given out again and
    // must not be used after the close. A failed fopen stores null, which leaves the slot free.
    for (size_t slot = 0; slot < g_files.size(); ++slot) {
        if (g_files[slot] == nullptr) {
            g_files[slot] = std::fopen(path, mode);
            return g_files[slot] == nullptr ? 0 : static_cast<int>(slot) + 1;
        }
    }
    return 0;
}

size_t XP_API_FILE_READ(void* buffer, size_t size, size_t count, int handle) {
    std::FILE* file = FileOf(handle);
    // Counts whole items, not bytes: reading a 10-byte file with size 4 and count 3 gives 2.
    return file == nullptr || buffer == nullptr ? 0 : std::fread(buffer, size, count, file);
}

size_t XP_API_FILE_WRITE(const void* buffer, size_t size, size_t count, int handle) {
    std::FILE* file = FileOf(handle);
    return file == nullptr || buffer == nullptr ? 0 : std::fwrite(buffer, size, count, file);
}

long XP_API_FILE_SIZE(int handle) {
    std::FILE* file = FileOf(handle);
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long size = std::ftell(file);
    // Measuring moves the position, so a call in the middle of reading starts the file over.
    std::fseek(file, 0, SEEK_SET);
    return size;
}

void XP_API_FILE_CLOSE(int handle) {
    if (std::FILE* file = FileOf(handle)) {
        std::fclose(file);
        // Emptying the slot makes it available again and turns a second close of the same handle
        // into a no-op.
        g_files[static_cast<size_t>(handle - 1)] = nullptr;
    }
}

void XP_API_FILE_CLOSE_ALL() {
    for (int handle = 1; handle <= kXPFileSlots; ++handle) {
        XP_API_FILE_CLOSE(handle);
    }
}

std::string XP_API_DOCUMENT_PATH(const char* name) {
    return platform::app::NSHomeDirectory() + "/Documents/" + (name == nullptr ? "" : name);
}

std::string XP_API_RESOURCE_PATH(const char* name) {
    return platform::app::NSBundle::mainBundle().bundlePath() + "/" + (name == nullptr ? "" : name);
}

void XP_API_GET_DEVICE_INFO(std::string& model, std::string& version) {
    const platform::device::DeviceSettings settings = platform::device::GetDeviceSettings();
    model = settings.machine;
    version = settings.systemVersion;
}
