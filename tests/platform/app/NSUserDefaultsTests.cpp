/*
 * Checks how NSUserDefaults keeps its values in Library/Preferences/UserDefaults.txt below the
 * sandbox directory. The tests change values on the one shared instance, write them with
 * synchronize, and call resetStandardUserDefaults so that the next lookups come from the file and
 * not from memory. Where the writing itself matters, a FileSyncRecording alive around synchronize
 * shows which file calls were made and in what order.
 */
#include "platform/app/NSBundle.h"
#include "platform/app/NSUserDefaults.h"
#include "tests/support/FileSyncRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::app::NSBundle;
using platform::app::NSUserDefaults;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("vesk-defaults-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same seed and test name give the same path, so a run that ended before TearDown may
        // have left a file here that would be read as stored values.
        std::filesystem::remove_all(root);
        NSBundle::setSandboxDirectory(root.string());
        // The instance is shared by the tests, so it has to forget the previous test's values once
        // the new folder is set.
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override {
        NSBundle::setSandboxDirectory("");
        NSUserDefaults::resetStandardUserDefaults();
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
};

TEST_F(UserDefaultsTest, ValuesSurviveASynchronizeAndAFreshRead) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setBool("NotFirstLaunch", true);
    defaults.setInteger("PlayedInCampaign", 3);
    defaults.setDouble("Volume", 0.25);
    defaults.setString("LastLaunchDate", "20130514");
    // Tabs separate the fields of a stored line and a newline ends it, so these characters,
    // written as they are, would break the entry apart.
    defaults.setString("Odd\tkey", "line one\nline\\two");
    ASSERT_TRUE(defaults.synchronize());

    NSUserDefaults::resetStandardUserDefaults();
    // The reference taken before the reset is used again: the reset makes the same object read
    // anew and does not replace it.
    EXPECT_TRUE(defaults.boolForKey("NotFirstLaunch"));
    EXPECT_EQ(defaults.integerForKey("PlayedInCampaign"), 3);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("Volume"), 0.25);
    EXPECT_EQ(defaults.stringForKey("LastLaunchDate"), "20130514");
    EXPECT_EQ(defaults.stringForKey("Odd\tkey"), "line one\nline\\two");
}

TEST_F(UserDefaultsTest, MissingKeysAndDamagedLinesAnswerNothing) {
    std::filesystem::create_directories(root / "Library/Preferences");
    // A line is a type letter, a key and a value with tabs between. Only the first is whole; the
    // others have a trailing x after the number, an unknown type letter, no tabs, and no value.
    // Each must be dropped without taking Good with it.
    std::ofstream(root / "Library/Preferences/UserDefaults.txt") << "i\tGood\t7\n"
                                                                    "i\tBad\t7x\n"
                                                                    "q\tUnknown\t1\n"
                                                                    "no tabs at all\n"
                                                                    "d\tEmpty\t\n";
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.integerForKey("Good"), 7);
    EXPECT_FALSE(defaults.objectForKey("Bad").has_value());
    EXPECT_FALSE(defaults.objectForKey("Unknown").has_value());
    EXPECT_FALSE(defaults.objectForKey("Empty").has_value());
    EXPECT_FALSE(defaults.boolForKey("Missing"));
    // Good holds an integer, and asking for it as a string gives an empty string, not "7".
    EXPECT_EQ(defaults.stringForKey("Good"), "");
}

TEST_F(UserDefaultsTest, RemovedKeysStayRemovedAfterSynchronize) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setInteger("GameRatedSP", 1);
    // The key has to be in the file before it is removed; otherwise the fresh read below would
    // prove nothing about the removal.
    ASSERT_TRUE(defaults.synchronize());
    defaults.removeObjectForKey("GameRatedSP");
    ASSERT_TRUE(defaults.synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(defaults.objectForKey("GameRatedSP").has_value());
}

TEST_F(UserDefaultsTest, SynchronizeSyncsTheNewFileBeforeItReplacesTheOldAndThenTheFolder) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setString("LastLaunchDate", "20130514");
    tests::FileSyncRecording recording;
    ASSERT_TRUE(defaults.synchronize());
    // canonical needs an existing path, so this comes after synchronize has made the folder. It
    // also resolves symbolic links in the temporary path, to match the recorded names.
    const std::string folder = std::filesystem::canonical(root / "Library/Preferences").string();
    const std::string file = folder + "/UserDefaults.txt";
    // With the contents synced before the rename, a crash leaves either the old file or the
    // complete new one under the final name. Syncing the folder afterwards makes the rename itself
    // last.
    EXPECT_EQ(recording.Calls(), (std::vector<std::string>{"fsync " + file + ".new", "rename " + file + ".new " + file,
                                                           "fsync " + folder}));
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
}

TEST_F(UserDefaultsTest, SynchronizeWritesOnlyWhenAValueChanged) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setBool("NotFirstLaunch", true);
    defaults.setInteger("PlayedInCampaign", 2);
    ASSERT_TRUE(defaults.synchronize());
    const struct {
        const char* what;
        void (*change)(NSUserDefaults&);
        bool writes;
    } cases[] = {
        {"nothing", [](NSUserDefaults&) {}, false},
        {"the same values again",
         [](NSUserDefaults& d) {
             d.setBool("NotFirstLaunch", true);
             d.setInteger("PlayedInCampaign", 2);
         },
         false},
        {"a key that is not there removed", [](NSUserDefaults& d) { d.removeObjectForKey("Missing"); }, false},
        {"a new value", [](NSUserDefaults& d) { d.setInteger("PlayedInCampaign", 3); }, true},
        {"the same number as another type", [](NSUserDefaults& d) { d.setDouble("PlayedInCampaign", 3.0); }, true},
        {"a key removed", [](NSUserDefaults& d) { d.removeObjectForKey("PlayedInCampaign"); }, true},
        {"a fresh read of the file", [](NSUserDefaults&) { NSUserDefaults::resetStandardUserDefaults(); }, false},
    };
    // The cases build on each other, so their order matters: PlayedInCampaign goes from 2 to 3,
    // then to 3.0, where only the type differs, and is then removed. The last case expects the
    // values just read from the file to count as unchanged.
    for (const auto& c : cases) {
        c.change(defaults);
        // Started after the change, so that only the calls of synchronize are recorded.
        tests::FileSyncRecording recording;
        // Having nothing to write still counts as success.
        ASSERT_TRUE(defaults.synchronize()) << c.what;
        EXPECT_EQ(!recording.Calls().empty(), c.writes) << c.what;
    }
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(defaults.boolForKey("NotFirstLaunch"));
    EXPECT_FALSE(defaults.objectForKey("PlayedInCampaign").has_value());
}

TEST(UserDefaultsWithoutSandbox, SynchronizeFails) {
    NSBundle::setSandboxDirectory("");
    NSUserDefaults::resetStandardUserDefaults();
    NSUserDefaults::standardUserDefaults().setBool("Key", true);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().synchronize());
    // Drops the value that could not be written, so that it does not stay in the shared instance
    // for later tests.
    NSUserDefaults::resetStandardUserDefaults();
}

} // namespace
