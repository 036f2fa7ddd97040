#include "tools/bundle/SampleBundleCache.h"

#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first copy writes the cache, later ones copy it without writing; a write that fails leaves no cache and
// says so; a new build's copy removes the copies of the same program's earlier builds and no other program's.
TEST(SampleBundleCacheTest, TheFirstWriteIsCachedAndCopiedAndEarlierBuildsCopiesGo) {
    const tests::TempSandbox root;
    const fs::path cache = root.Temp() / "cache" / "program-200-7";
    for (const char* other : {"program-100-5", "program-name-100-5", "other-100-5"}) {
        fs::create_directories(cache.parent_path() / other);
    }
    int writes = 0;
    const auto writeBundle = [&](const fs::path& sandbox) {
        ++writes;
        std::ofstream(sandbox / "Vesk3.app" / "a.txt") << "bundle";
        return fs::exists(sandbox / "Vesk3.app" / "a.txt");
    };
    const auto failing = [&](const fs::path&) {
        ++writes;
        return false;
    };
    EXPECT_FALSE(tools::CopyCachedSampleBundle(cache, root.Temp() / "none", failing));
    EXPECT_FALSE(fs::exists(cache));

    for (const char* sandbox : {"first", "second", "third"}) {
        // The writer is given a sandbox whose bundle folder exists, as a test's sandbox has one.
        const auto writeIntoItsBundle = [&](const fs::path& into) {
            fs::create_directories(into / "Vesk3.app");
            return writeBundle(into);
        };
        ASSERT_TRUE(tools::CopyCachedSampleBundle(cache, root.Temp() / sandbox, writeIntoItsBundle)) << sandbox;
        EXPECT_EQ(ReadFile(root.Temp() / sandbox / "Vesk3.app" / "a.txt"), "bundle") << sandbox;
    }
    EXPECT_EQ(writes, 2) << "one failed write, then one written for all three sandboxes";
    EXPECT_FALSE(fs::exists(cache.parent_path() / "program-100-5"));
    EXPECT_TRUE(fs::exists(cache.parent_path() / "program-name-100-5"));
    EXPECT_TRUE(fs::exists(cache.parent_path() / "other-100-5"));
}

// The cache is keyed by the program that writes it, and only used when the variable names a folder.
TEST(SampleBundleCacheTest, TheCacheFolderIsThisProgramsUnderTheNamedFolder) {
    const char* before = std::getenv("VESK_SAMPLE_BUNDLE_CACHE");
    const std::string kept = before != nullptr ? before : "";
    unsetenv("VESK_SAMPLE_BUNDLE_CACHE");
    EXPECT_TRUE(tools::SampleBundleCacheFolder().empty());
    setenv("VESK_SAMPLE_BUNDLE_CACHE", "/tmp/bundles", 1);
    const fs::path folder = tools::SampleBundleCacheFolder();
    EXPECT_EQ(folder.parent_path(), "/tmp/bundles");
    EXPECT_EQ(folder.filename().string().rfind(fs::read_symlink("/proc/self/exe").filename().string() + "-", 0), 0u)
        << folder;
    if (before != nullptr) {
        setenv("VESK_SAMPLE_BUNDLE_CACHE", kept.c_str(), 1);
    } else {
        unsetenv("VESK_SAMPLE_BUNDLE_CACHE");
    }
}

} // namespace
