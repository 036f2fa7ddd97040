// Replays seed files through a fuzz target, so that every build runs the corpora as ordinary tests:
//   fuzz_seeds <target> <seed file or folder>...
// An unknown target, or no seed at all, is a failure.
#include "FuzzTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Resolves the target by its exact name, gathers the seed files, then hands each file's whole
// contents to that target's run function, one after another in the same process. The name is
// checked before any path is looked at, so a misspelt target ends the run early and lists the
// known ones. Exit code 2 means bad usage or an unknown target, 1 means no seed file was found,
// and 0 means the replay reached its end.
const SFuzzTarget* FindFuzzTarget(const char* name) {
    for (const SFuzzTarget& target : GetFuzzTargets()) {
        if (std::strcmp(target.name, name) == 0) {
            return &target;
        }
    }
    return nullptr;
}

std::vector<std::filesystem::path> SeedFiles(int count, char** arguments) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path path = arguments[i];
        // Only the regular files directly inside a folder are taken; subfolders are not entered. A
        // path that is neither a folder nor a regular file adds nothing.
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else if (std::filesystem::is_regular_file(path)) {
            files.push_back(path);
        }
    }
    // Directory iteration has no specified order, so sorting keeps the replay order stable. A file
    // named twice is replayed twice.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TARGET SEED_FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    const SFuzzTarget* target = FindFuzzTarget(argv[1]);
    if (target == nullptr) {
        std::fprintf(stderr, "unknown fuzz target %s; the targets are:", argv[1]);
        for (const SFuzzTarget& known : GetFuzzTargets()) {
            std::fprintf(stderr, " %s", known.name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    // Skips the program and target names; with no path given the count is 0, the list stays empty
    // and the exit code is 1.
    const std::vector<std::filesystem::path> files = SeedFiles(argc - 2, argv + 2);
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::printf("%s (%zu bytes)\n", file.filename().c_str(), bytes.size());
        // Flushed before the run, because a broken property can kill the process: the last name
        // printed is then the seed at fault.
        std::fflush(stdout);
        target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu seeds replayed\n", files.size());
    return files.empty() ? 1 : 0;
}
