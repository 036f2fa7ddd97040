// The program's telemetry reaching a tracking server: the program itself, pointed by its bundle's settings
// at the tracking server stand-in on loopback, posts the events of its start-up and logs the server's
// acknowledgement; the stand-in deciphers the device identity with its own DES.

#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TrackingServerStandIn.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace trackingrun {
namespace {

using vesk::testing::TrackingServerStandIn;

TEST(TrackingRunTest, StartUpEventsReachTheServerAndAreAcknowledged) {
    const tests::TempSandbox sandbox;
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    TrackingServerStandIn server({'s', 't', 'a', 'n', 'd', 'i', 'n', 0});
    server.SetLastPackageId(41);
    ASSERT_TRUE(
        tools::SampleBundle(sandbox.Root())
            .Write("oconf.bar", "PRX: 18154\nTrackingLiveHost: " + server.host() + "\nTrackingDesKey: standin\n"));
    // No frame is read: none is drawn.
    const std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--frames",
                                                "400",       "--virtual-time",        "--skip-unseen-frames"};
    const tests::ProgramRun program = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
    ASSERT_EQ(program.status, 0) << program.output;
    EXPECT_NE(program.output.find("[tracking] package 42 acknowledged"), std::string::npos) << program.output;
    EXPECT_NE(program.output.find("tracking: the server holds the packages up to 42"), std::string::npos);
    EXPECT_EQ(program.output.find("standin"), std::string::npos) << "the key is never logged";

    const std::vector<TrackingServerStandIn::Request> kept = server.KeptPackages();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0].packageId, "42") << "numbered after the server's last";
    EXPECT_NE(kept[0].body.find("\"type\" : 22370"), std::string::npos) << "a first launch: " << kept[0].body;
    EXPECT_EQ(kept[0].deviceId.size(), 32u) << "deciphered: the digest of the sandbox's address";
    EXPECT_EQ(kept[0].mac.substr(0, 17), sandbox.Read("Library/DeviceNetworkAddress"));
}

} // namespace
} // namespace trackingrun
} // namespace gametest
