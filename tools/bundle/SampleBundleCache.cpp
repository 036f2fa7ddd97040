#include "tools/bundle/SampleBundleCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

namespace tools {

namespace fs = std::filesystem;

namespace {

// "<program>-<size>-<mtime>": the program file that the writers were built into.
std::string ProgramKey() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const auto size = fs::file_size(program, error);
    if (error) {
        return {};
    }
    const auto time = fs::last_write_time(program, error);
    if (error) {
        return {};
    }
    // The file clock's epoch may lie after the time (its count negative): the count is taken unsigned, so the key
    // has no second minus sign.
    return program.filename().string() + "-" + std::to_string(size) + "-" +
           std::to_string(static_cast<uint64_t>(time.time_since_epoch().count()));
}

// The program's name in a cached copy's folder name: what comes before its size and time.
std::string ProgramOf(std::string key) {
    for (int part = 0; part < 2; ++part) {
        key.erase(std::min(key.size(), key.rfind('-')));
    }
    return key;
}

// Removes the copies that earlier builds of the same program left beside the current one (never one being
// written, which ends in ".tmp" and the writer's process id).
void RemoveEarlierBuildsCopies(const fs::path& current) {
    const std::string program = ProgramOf(current.filename().string());
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(current.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path() != current && name.find(".tmp") == std::string::npos && ProgramOf(name) == program) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace

fs::path SampleBundleCacheFolder() {
    const char* root = std::getenv("VESK_SAMPLE_BUNDLE_CACHE");
    if (root == nullptr || *root == '\0') {
        return {};
    }
    const std::string key = ProgramKey();
    return key.empty() ? fs::path() : fs::path(root) / key;
}

bool CopyCachedSampleBundle(const fs::path& cacheFolder, const fs::path& sandbox,
                            const std::function<bool(const fs::path&)>& writeInto) {
    std::error_code error;
    if (!fs::is_directory(cacheFolder, error)) {
        // Written beside the cache's place and renamed into it whole, so that tests running at the same time
        // never copy half a bundle; when two write at once, the second rename fails and its copy goes.
        const fs::path writing = cacheFolder.string() + ".tmp" + std::to_string(::getpid());
        fs::remove_all(writing, error);
        fs::create_directories(writing, error);
        if (error || !writeInto(writing)) {
            fs::remove_all(writing, error);
            return false;
        }
        fs::rename(writing, cacheFolder, error);
        if (error) {
            fs::remove_all(writing, error);
        } else {
            RemoveEarlierBuildsCopies(cacheFolder);
        }
        if (!fs::is_directory(cacheFolder, error)) {
            return false;
        }
    }
    fs::copy(cacheFolder, sandbox, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    return !error;
}

} // namespace tools
