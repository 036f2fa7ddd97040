/*
 * Checks that a sandbox gets a network address of its own, kept in a file under Library and found
 * again later. AddressIn points the process at a sandbox and then asks for the address, so moving
 * to another sandbox and back stands for separate runs. The sandbox directory is process-wide,
 * which is why TearDown sets it again after each test.
 */
#include "platform/app/NSBundle.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/net/NetworkInterfaces.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

using platform::device::GetDeviceNetworkAddress;
using platform::device::NetworkAddress;

class DeviceNetworkAddressTest : public ::testing::Test {
protected:
    void TearDown() override { platform::app::NSBundle::setSandboxDirectory(""); }

    static NetworkAddress AddressIn(const tests::TempSandbox& sandbox) {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        return GetDeviceNetworkAddress();
    }
};

TEST_F(DeviceNetworkAddressTest, OneSandboxKeepsItsAddressAcrossRuns) {
    tests::TempSandbox sandbox;
    const NetworkAddress first = AddressIn(sandbox);
    EXPECT_EQ(first[0] & 0x02, 0x02) << "locally administered";
    EXPECT_EQ(first[0] & 0x01, 0x00) << "unicast";
    EXPECT_EQ(sandbox.Read("Library/DeviceNetworkAddress"), platform::device::FormatNetworkAddress(first));
    // A second run: the process forgets what it had and reads the sandbox again.
    tests::TempSandbox other;
    const NetworkAddress elsewhere = AddressIn(other);
    EXPECT_NE(elsewhere, first) << "another sandbox makes its own";
    EXPECT_EQ(AddressIn(sandbox), first) << "the first sandbox kept its own";
}

TEST_F(DeviceNetworkAddressTest, NeverTheMachinesOwnAddressAndABrokenFileIsReplaced) {
    tests::TempSandbox sandbox;
    // Well-formed text, but its first byte 00 has the bit 0x02 clear, so it is not a locally
    // administered address and a new one must be made.
    sandbox.Write("Library/DeviceNetworkAddress", "00:11:22:33:44:55");
    const NetworkAddress address = AddressIn(sandbox);
    EXPECT_NE(platform::device::FormatNetworkAddress(address), "00:11:22:33:44:55")
        << "a universally administered address is not taken";
    for (const platform::net::NetworkInterface& entry : platform::net::ReadNetworkInterfaces()) {
        if (entry.hasLinkAddress) {
            EXPECT_NE(0, std::memcmp(entry.linkAddress, address.data(), address.size())) << entry.name;
        }
    }
    // Six bytes of two hex digits each with five colons between them: 12 + 5 = 17.
    EXPECT_EQ(platform::device::GetDeviceNetworkAddressText().size(), 17u);
}

} // namespace
