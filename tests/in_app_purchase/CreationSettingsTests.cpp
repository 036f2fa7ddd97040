// The store's creation settings: the device-family code, the device identity and the e-commerce address.
#include "in_app_purchase/source/ios/CreationSettings.h"

#include "bkwebtools/source/Codecs.h"
#include "platform/app/NSBundle.h"
#include "platform/device/DeviceSettings.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace {

// Points the sandbox directory, the e-commerce host and the device settings at test values. All
// three are reached through static or free functions and outlive a test, so TearDown puts them
// back; otherwise the next test would start with this one's host or model.
class CreationSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        CreationSettings::EcommerceHost() = "shop.test";
    }
    void TearDown() override {
        CreationSettings::EcommerceHost().clear();
        platform::app::NSBundle::setSandboxDirectory("");
        platform::device::ResetDeviceSettings();
    }
    tests::TempSandbox sandbox;
};

// Only a model that begins with "iPad" gives 4402. The others give 3126, including an empty model
// and "iPa", which is shorter than the prefix. The model is set before the settings are built,
// since the constructor fills in the code.
TEST_F(CreationSettingsTest, TheModelGivesTheDeviceFamilyCode) {
    const struct {
        const char* model;
        const char* code;
    } cases[] = {{"iPad2,1", "4402"}, {"iPhone4,1", "3126"}, {"iPod4,1", "3126"}, {"", "3126"}, {"iPa", "3126"}};
    for (const auto& entry : cases) {
        platform::device::DeviceSettings device;
        device.machine = entry.model;
        platform::device::SetDeviceSettings(device);
        EXPECT_EQ(CreationSettings(false, true).udid, entry.code) << entry.model;
    }
}

TEST_F(CreationSettingsTest, TheIdentityIsTheSandboxAddressAndItsDigest) {
    // The file has to exist before the constructor runs, because that is when the address is read.
    sandbox.Write("Library/DeviceNetworkAddress", "02:1A:2B:3C:4D:5E");
    const CreationSettings settings(false, true);
    EXPECT_EQ(settings.macAddress, "02:1A:2B:3C:4D:5E") << "the sandbox's address, not an interface's";
    ASSERT_EQ(settings.did.size(), 32u);
    // Six pairs of digits and five colons make the 17 characters hashed. The 32 digits fill the
    // array without a terminator, so the length is given when the text is built.
    char digest[32];
    ASSERT_TRUE(bkwt::ComputeMd5Hex("02:1A:2B:3C:4D:5E", 17, digest));
    EXPECT_EQ(settings.did, std::string(digest, 32));
    // The digest must be in upper case: each character is a hex digit and none is a lower-case
    // letter.
    for (const char c : settings.did) {
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(static_cast<unsigned char>(c)));
    }
}

TEST_F(CreationSettingsTest, WithoutAServerNoAddressIsSetAndNoIdentityMade) {
    // Undoes the host that SetUp put in, so the constructor finds no server.
    CreationSettings::EcommerceHost().clear();
    const CreationSettings settings(false, true);
    EXPECT_TRUE(settings.ecommerceUrl.empty());
    EXPECT_TRUE(settings.macAddress.empty());
    EXPECT_TRUE(settings.did.empty());
    EXPECT_FALSE(std::filesystem::exists(sandbox.Root() / "Library/DeviceNetworkAddress")) << "nothing made";
}

// The flags (true, false) give http and the igcontents_test path; (false, true) give https and
// igcontents.
TEST_F(CreationSettingsTest, TheFlagsChooseTheAddressAndTheDefaultsHold) {
    const CreationSettings test(true, false);
    EXPECT_EQ(test.ecommerceUrl, "http://" + CreationSettings::EcommerceHost() + "/partners/igcontents_test/");
    EXPECT_TRUE(test.testServer);
    const CreationSettings live(false, true);
    EXPECT_EQ(live.ecommerceUrl, "https://" + CreationSettings::EcommerceHost() + "/partners/igcontents/");
    EXPECT_FALSE(live.testServer);
    EXPECT_EQ(live.connectTimeout, 120);
    EXPECT_FALSE(live.fetchPromotions);
    EXPECT_FALSE(live.noBlob);
    EXPECT_TRUE(live.useConfigService);
    EXPECT_EQ(live.prx, "0");
    EXPECT_EQ(live.bkid, "0");
    EXPECT_EQ(live.fid, "0");
    EXPECT_EQ(live.delay, 0);
    EXPECT_TRUE(live.appCode.empty());
    EXPECT_EQ(CreationSettings::ConfigServicePort(), 20001);
}

} // namespace
