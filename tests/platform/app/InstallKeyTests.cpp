/*
 * Runs LoadInstallKey against throwaway sandbox folders and compares the bytes it returns with the
 * bytes on disk. The fixture points the static sandbox directory of NSBundle at a new TempSandbox,
 * and the key's path follows whichever folder was set last. One test loads repeatedly in one
 * folder, the other switches folders, damages the file and finally unsets the folder.
 */
#include "platform/app/InstallKey.h"
#include "platform/app/NSBundle.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using platform::app::kInstallKeyBytes;
using platform::app::LoadInstallKey;

class InstallKeyTest : public ::testing::Test {
protected:
    void SetUp() override { platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string()); }
    // The directory is static state, so left set it would carry over into the next test.
    void TearDown() override { platform::app::NSBundle::setSandboxDirectory(""); }

    tests::TempSandbox sandbox;
};

// Made once, kept in Library/Preferences beside the user defaults, owner-only, and read back the same.
TEST_F(InstallKeyTest, TheKeyIsMadeOnceKeptOwnerOnlyOutsideDocumentsAndReadBack) {
    uint8_t first[kInstallKeyBytes];
    uint8_t again[kInstallKeyBytes];
    ASSERT_TRUE(LoadInstallKey(first));
    ASSERT_TRUE(LoadInstallKey(again));
    EXPECT_EQ(std::memcmp(first, again, kInstallKeyBytes), 0);
    // Two loads that both left zeros would pass the comparison above, so zeros are ruled out
    // separately.
    EXPECT_NE(std::string(reinterpret_cast<char*>(first), kInstallKeyBytes), std::string(kInstallKeyBytes, '\0'));

    const std::filesystem::path path = sandbox.Root() / "Library/Preferences/InstallKey.bin";
    EXPECT_EQ(platform::app::InstallKeyPath(), path.string());
    EXPECT_EQ(sandbox.Read("Library/Preferences/InstallKey.bin"),
              std::string(reinterpret_cast<char*>(first), kInstallKeyBytes));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode; 0600 is read and write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_TRUE(std::filesystem::is_empty(sandbox.Documents()));
}

// Another sandbox is another installation; a damaged key file is replaced; no sandbox, no key.
TEST_F(InstallKeyTest, AnotherSandboxOrADamagedFileGetsANewKeyAndNoSandboxNone) {
    uint8_t first[kInstallKeyBytes];
    ASSERT_TRUE(LoadInstallKey(first));

    tests::TempSandbox other;
    platform::app::NSBundle::setSandboxDirectory(other.Root().string());
    uint8_t second[kInstallKeyBytes];
    ASSERT_TRUE(LoadInstallKey(second));
    EXPECT_NE(std::memcmp(first, second, kInstallKeyBytes), 0);

    other.Write("Library/Preferences/InstallKey.bin", "short");
    uint8_t third[kInstallKeyBytes];
    ASSERT_TRUE(LoadInstallKey(third));
    EXPECT_EQ(other.Read("Library/Preferences/InstallKey.bin").size(), kInstallKeyBytes);

    platform::app::NSBundle::setSandboxDirectory("");
    uint8_t none[kInstallKeyBytes];
    // Filled with 'x' first, so the zeros expected below can only come from the refused load.
    std::memset(none, 'x', sizeof(none));
    EXPECT_FALSE(LoadInstallKey(none));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(none), kInstallKeyBytes), std::string(kInstallKeyBytes, '\0'));
}

} // namespace
