#include "platform/app/NSBundle.h"
#include "platform/app/NSUserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::app::NSBundle;
using platform::app::NSUserDefaults;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("vesk-defaults-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        NSBundle::setSandboxDirectory(root.string());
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
    defaults.setString("Odd\tkey", "line one\nline\\two");
    ASSERT_TRUE(defaults.synchronize());

    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(defaults.boolForKey("NotFirstLaunch"));
    EXPECT_EQ(defaults.integerForKey("PlayedInCampaign"), 3);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("Volume"), 0.25);
    EXPECT_EQ(defaults.stringForKey("LastLaunchDate"), "20130514");
    EXPECT_EQ(defaults.stringForKey("Odd\tkey"), "line one\nline\\two");
}

TEST_F(UserDefaultsTest, MissingKeysAndDamagedLinesAnswerNothing) {
    std::filesystem::create_directories(root / "Library/Preferences");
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
    EXPECT_EQ(defaults.stringForKey("Good"), "");
}

TEST_F(UserDefaultsTest, RemovedKeysStayRemovedAfterSynchronize) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setInteger("GameRatedSP", 1);
    ASSERT_TRUE(defaults.synchronize());
    defaults.removeObjectForKey("GameRatedSP");
    ASSERT_TRUE(defaults.synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(defaults.objectForKey("GameRatedSP").has_value());
}

TEST(UserDefaultsWithoutSandbox, SynchronizeFails) {
    NSBundle::setSandboxDirectory("");
    NSUserDefaults::resetStandardUserDefaults();
    NSUserDefaults::standardUserDefaults().setBool("Key", true);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().synchronize());
    NSUserDefaults::resetStandardUserDefaults();
}

} // namespace
