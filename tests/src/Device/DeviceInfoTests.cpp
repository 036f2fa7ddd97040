/*
 * Pins how a device's reported name, version, model and screen size turn into the codes, classes
 * and yes-or-no answers that the game asks for. A test fills the platform's device settings and
 * then queries the device functions, which read those settings and keep part of what they read.
 * Settings, kept answers and the screen size are global, so the fixture resets them around each
 * test, and a test that changes the machine name after it was read has to call ResetDeviceInfo
 * first.
 */
#include "Device/DeviceInfo.h"

#include "Device/ScreenSize.h"
#include "platform/device/DeviceSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class DeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Both resets are needed: one restores the settings, the other drops what was already read
    // from them. The sizes go back to -1 so that those set by ScreenShapes do not reach another
    // test.
    static void reset() {
        platform::device::ResetDeviceSettings();
        ResetDeviceInfo();
        ScreenWidth = -1;
        ScreenHeight = -1;
    }

    // Changes a copy of the current settings, so the other fields keep their values. It has no
    // effect on the model code once that has been read.
    static void setMachine(const std::string& machine) {
        platform::device::DeviceSettings settings = platform::device::GetDeviceSettings();
        settings.machine = machine;
        platform::device::SetDeviceSettings(settings);
    }
};

struct ModelCase {
    const char* name;
    int32_t code;
};

TEST_F(DeviceInfoTest, ModelCodeTable) {
    // Names without an entry of their own fall back to their family: iPhone5,2 gives 19, iPod5,1
    // gives 29 and iPad4,1 gives 39. Names of no known family, and the empty name, give 0.
    const ModelCase cases[] = {
        {"iPhone1,1", 10}, {"iPhone1,2", 11}, {"iPhone2,1", 12}, {"iPhone3,1", 13}, {"iPhone3,3", 13},
        {"IPHONE3,3", 13},                                      // exact names ignore case
        {"iPhone4,1", 14}, {"iPhone5,2", 19}, {"IPHONE5,2", 0}, // family prefixes do not
        {"iPod1,1", 20},   {"iPod2,1", 21},   {"iPod3,1", 22},   {"iPod4,1", 23},   {"iPod5,1", 29},
        {"iPad1,1", 30},   {"iPad2,1", 31},   {"iPad2,2", 31},   {"iPad2,3", 31},   {"iPad2,4", 32},
        {"iPad3,1", 32},   {"iPad3,3", 32},   {"iPad4,1", 39},   {"x86_64", 0},     {"", 0},
    };
    for (const ModelCase& modelCase : cases) {
        EXPECT_EQ(DeviceModelCodeFromName(modelCase.name), modelCase.code) << modelCase.name;
    }
}

struct ClassCase {
    int32_t code;
    int32_t cpu;
    int32_t memory;
};

TEST_F(DeviceInfoTest, ProcessorAndMemoryClasses) {
    // The unknown code 0 gets the classes 2 and 1, the same as the fallback code 39.
    const ClassCase cases[] = {
        {10, 2, 1}, {12, 0, 0}, {13, 1, 1}, {14, 2, 1}, {22, 0, 0}, {23, 1, 0},
        {30, 1, 0}, {31, 2, 1}, {32, 2, 2}, {39, 2, 1}, {0, 2, 1},
    };
    for (const ClassCase& classCase : cases) {
        EXPECT_EQ(CpuClassFromModelCode(classCase.code), classCase.cpu) << classCase.code;
        EXPECT_EQ(MemoryClassFromModelCode(classCase.code), classCase.memory) << classCase.code;
    }
}

TEST_F(DeviceInfoTest, DefaultDeviceIsAnIPhone4) {
    // Before classification the globals hold 2 and 1 and the name is a placeholder. ClassifyDevice
    // then reads iPhone3,1, whose code 13 lowers the processor class to 1.
    EXPECT_EQ(DeviceCpuClass, 2);
    EXPECT_EQ(DeviceMemoryClass, 1);
    EXPECT_STREQ(GetMachineName(), "Apple");
    ClassifyDevice();
    EXPECT_EQ(GetDeviceModelCode(), 13);
    EXPECT_STREQ(GetMachineName(), "iPhone3,1");
    EXPECT_EQ(DeviceCpuClass, 1);
    EXPECT_EQ(DeviceMemoryClass, 1);
}

TEST_F(DeviceInfoTest, ModelCodeIsReadOnce) {
    setMachine("iPad2,4");
    EXPECT_EQ(GetDeviceModelCode(), 32);
    setMachine("iPod1,1");
    // The first answer is kept, so the new name changes neither the code nor the stored machine
    // name until ResetDeviceInfo.
    EXPECT_EQ(GetDeviceModelCode(), 32);
    EXPECT_STREQ(GetMachineName(), "iPad2,4");
}

TEST_F(DeviceInfoTest, LongMachineNameIsCutTo63Characters) {
    // 104 characters go in. The cut keeps the start of the name, so the iPad family is still
    // recognised.
    setMachine("iPad" + std::string(100, '9'));
    EXPECT_EQ(GetDeviceModelCode(), 39);
    EXPECT_EQ(std::strlen(GetMachineName()), 63u);
}

struct VersionCase {
    const char* version;
    bool iCloud;
};

TEST_F(DeviceInfoTest, SystemVersionDecidesICloudSupport) {
    // Support starts at major version 5. Text that does not start with a number, or no text,
    // counts as supported.
    const VersionCase cases[] = {
        {"4.3.5", false}, {"4", false}, {"3.1", false}, {"5.0", true}, {"6.1.3", true}, {"beta", true}, {"", true},
    };
    for (const VersionCase& versionCase : cases) {
        // The fixture resets once per test, not once per case, so the loop has to do it itself.
        ResetDeviceInfo();
        platform::device::DeviceSettings settings;
        settings.systemVersion = versionCase.version;
        platform::device::SetDeviceSettings(settings);
        ReadSystemInfo();
        EXPECT_EQ(IsICloudSupported(), versionCase.iCloud) << versionCase.version;
    }
}

TEST_F(DeviceInfoTest, ModelTextDecidesTheFamily) {
    // The whole text has to match: "iPhone Simulator" begins like an iPhone but takes the iPad
    // fallback.
    const std::pair<const char*, int32_t> cases[] = {
        {"iPhone", EDF_IPHONE}, {"iPod touch", EDF_IPOD_TOUCH}, {"iPad", EDF_IPAD}, {"iPhone Simulator", EDF_IPAD}};
    for (const auto& [model, family] : cases) {
        platform::device::DeviceSettings settings;
        settings.model = model;
        platform::device::SetDeviceSettings(settings);
        ReadSystemInfo();
        EXPECT_EQ(GetDeviceFamily(), family) << model;
    }
}

TEST_F(DeviceInfoTest, BluetoothSessionsNeedTheSessionClassAndANewerModel) {
    EXPECT_TRUE(IsBluetoothSessionAvailable());
    ResetDeviceInfo();
    setMachine("iPod1,1");
    EXPECT_FALSE(IsBluetoothSessionAvailable());
    ResetDeviceInfo();
    // Fresh settings also replace the iPod1,1 name, so the last refusal comes from the missing
    // session class alone.
    platform::device::DeviceSettings settings;
    settings.peerSessionAvailable = false;
    platform::device::SetDeviceSettings(settings);
    EXPECT_FALSE(IsBluetoothSessionAvailable());
}

TEST_F(DeviceInfoTest, PreferredLanguageIsCutToTheBuffer) {
    // Filled beforehand so that a result written without its terminator would show the leftover
    // letters.
    char buffer[8] = "zzzzzzz";
    GetPreferredLanguage(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "en");

    platform::device::DeviceSettings settings;
    settings.languages = {"zh-Hant-TW", "en"};
    platform::device::SetDeviceSettings(settings);
    // Four bytes hold three characters and the terminator, so "zh-Hant-TW" becomes "zh-". The
    // first language of the list is the one taken.
    char small[4];
    GetPreferredLanguage(small, sizeof(small));
    EXPECT_STREQ(small, "zh-");

    settings.languages.clear();
    platform::device::SetDeviceSettings(settings);
    // An empty list still writes to the buffer, or the "en" from above would remain.
    GetPreferredLanguage(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "");
}

TEST_F(DeviceInfoTest, BundlePathIsEmptyWhenUnknownOrTooLong) {
    // GetBundlePath is given no size, so the caller's buffer must have kBundlePathSize bytes.
    char buffer[kBundlePathSize];
    GetBundlePath(buffer);
    EXPECT_STREQ(buffer, "");

    platform::device::DeviceSettings settings;
    settings.bundlePath = "/sandbox/Vesk3.app";
    platform::device::SetDeviceSettings(settings);
    GetBundlePath(buffer);
    EXPECT_STREQ(buffer, "/sandbox/Vesk3.app");

    // One character longer than the whole buffer. Unlike a language, a path is not cut, since a
    // shortened path would name another place.
    settings.bundlePath = "/" + std::string(kBundlePathSize, 'a');
    platform::device::SetDeviceSettings(settings);
    GetBundlePath(buffer);
    EXPECT_STREQ(buffer, "");
}

struct ScreenCase {
    int32_t width;
    int32_t height;
    bool iPadAspect;
    bool iPadScreen;
    bool lowRes;
};

TEST_F(DeviceInfoTest, ScreenShapes) {
    // 2048x1536 has the 4:3 shape of 1024x768 but is not the iPad screen itself, and 1400x1000, a
    // ratio of 1.4, is already too wide for the shape.
    const ScreenCase cases[] = {
        {480, 320, false, false, true},   {960, 640, false, false, false},  {1024, 768, true, true, false},
        {2048, 1536, true, false, false}, {1136, 640, false, false, false}, {1400, 1000, false, false, false},
    };
    for (const ScreenCase& screenCase : cases) {
        ScreenWidth = screenCase.width;
        ScreenHeight = screenCase.height;
        EXPECT_EQ(IsIPadAspectRatio(), screenCase.iPadAspect) << screenCase.width;
        EXPECT_EQ(IsIPadScreen(), screenCase.iPadScreen) << screenCase.width;
        EXPECT_EQ(IsLowResScreen(), screenCase.lowRes) << screenCase.width;
    }
}

} // namespace
