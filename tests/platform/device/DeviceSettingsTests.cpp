/*
 * Checks the two-step query of SystemControlByName, where a null buffer yields the size and a
 * second call fills a buffer of that size, and the arguments it refuses. The settings behind it
 * are process-wide, so the test resets them first and last.
 */
#include "platform/device/DeviceSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SystemControlByName, AnswersTheMachineNameInTwoSteps) {
    platform::device::ResetDeviceSettings();
    size_t size = 0;
    ASSERT_EQ(platform::device::SystemControlByName("hw.machine", nullptr, &size), 0);
    // The size counts the terminating null: nine characters and one more make 10.
    EXPECT_EQ(size, std::string("iPhone3,1").size() + 1);
    std::vector<char> value(size);
    ASSERT_EQ(platform::device::SystemControlByName("hw.machine", value.data(), &size), 0);
    EXPECT_STREQ(value.data(), "iPhone3,1");

    platform::device::DeviceSettings settings;
    settings.machine = "iPad3,3";
    platform::device::SetDeviceSettings(settings);
    char small[4];
    // "iPad3,3" needs eight bytes with its null, so four are too few.
    size = sizeof(small);
    EXPECT_EQ(platform::device::SystemControlByName("hw.machine", small, &size), -1);
    EXPECT_EQ(platform::device::SystemControlByName("kern.clockrate", nullptr, &size), -1);
    EXPECT_EQ(platform::device::SystemControlByName(nullptr, nullptr, &size), -1);
    EXPECT_EQ(platform::device::SystemControlByName("hw.machine", nullptr, nullptr), -1);
    platform::device::ResetDeviceSettings();
    EXPECT_EQ(platform::device::GetDeviceSettings().machine, "iPhone3,1");
}

} // namespace
