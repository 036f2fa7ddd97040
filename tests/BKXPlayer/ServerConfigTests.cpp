/*
 * Tests the configuration store and the two text files around it: the bundle's oconf.bar, which is
 * only read, and serverConfig.sav, which is written and read back. Both hold lines of key, colon
 * and value, but bundle settings go into the store while saved lines come back as a list. The
 * store, sandbox directory, trust anchor file and clock belong to the whole process, so the
 * fixture resets them after each test.
 */
#include "BKXPlayer/src/Online/ServerConfigFiles.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "platform/app/NSBundle.h"
#include "platform/app/RunLoopClock.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

class ServerConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerConfigStore::Instance().Clear();
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
    }
    void TearDown() override {
        ServerConfigStore::Instance().Clear();
        // Happens while the temporary sandbox still exists, as members are destroyed after
        // TearDown.
        platform::app::NSBundle::setSandboxDirectory("");
        platform::net::SetTrustAnchorFile("");
        platform::app::RunLoopClock::useSystemTime();
    }
    tests::TempSandbox m_sandbox;
};

TEST_F(ServerConfigTest, MissingKeysReadEmptyAndCcMissingFollowsTheStore) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    EXPECT_EQ(GetConfigValue("XplayerURL"), "");
    // An empty store does not count as lacking a cc; that starts once some other value is there.
    EXPECT_EQ(IsCcMissing(), 0) << "empty store";
    store.SetValue("XplayerURL", "http://127.0.0.1:8080/x/");
    EXPECT_EQ(IsCcMissing(), 1) << "no cc";
    store.SetValue("cc", "");
    EXPECT_EQ(IsCcMissing(), 1) << "empty cc";
    store.SetValue("cc", "US");
    EXPECT_EQ(IsCcMissing(), 0) << "cc set";
    EXPECT_EQ(GetXplayerURL(), "http://127.0.0.1:8080/x/");
    // A URL and a cc are not enough: type and XPPHPVerNo have to be set as well.
    EXPECT_FALSE(store.IsComplete());
    store.SetValue("type", "1");
    store.SetValue("XPPHPVerNo", "2");
    EXPECT_TRUE(store.IsComplete());
    EXPECT_EQ(GetPhpVersion(), "2");
    store.SetValue("configured", "1");
    EXPECT_TRUE(store.configured());
    store.setGameVersion(std::string(60, '1'));
    // The 60 characters given are cut to 49 rather than refused.
    EXPECT_EQ(GetConfigGameVersion().size(), 49u);
}

TEST_F(ServerConfigTest, BundleSettingsStopAtTheFirstEmptyLine) {
    m_sandbox.Write("Vesk3.app/oconf.bar",
                    "PRX: 18154\r\nXPlayMPURL:   127.0.0.1:4000\nCAFilePath: certs/ca.pem\nno colon here\n"
                    "\r\nHidden: after the empty line\n");
    ServerConfigStore& store = ServerConfigStore::Instance();
    ASSERT_TRUE(ReadBundleSettings(store));
    EXPECT_EQ(store.GetBundleSetting("PRX"), "18154");
    // The split is at the first colon only, so the port survives, and the three spaces before the
    // value are dropped.
    EXPECT_EQ(store.GetBundleSetting("XPlayMPURL"), "127.0.0.1:4000");
    EXPECT_EQ(store.GetBundleSetting("Hidden"), "") << "a line after the empty one is not read";
    InstallBundleTrustAnchors(store);
    // The relative path from the settings is resolved against the bundle directory.
    EXPECT_EQ(platform::net::TrustAnchorFile(), (m_sandbox.Bundle() / "certs/ca.pem").string());
    // A bundle that names no CA file trusts its own, never the system's store.
    m_sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\n");
    // A second read has to replace the first one's settings; a leftover CAFilePath would still
    // lead to certs/ca.pem.
    ASSERT_TRUE(ReadBundleSettings(store));
    InstallBundleTrustAnchors(store);
    EXPECT_EQ(platform::net::TrustAnchorFile(), (m_sandbox.Bundle() / "certificates/ca.pem").string());
}

TEST_F(ServerConfigTest, AMissingOrHugeBundleFileReadsNothing) {
    EXPECT_FALSE(ReadBundleSettings(ServerConfigStore::Instance()));
    // The readable PRX line comes first on purpose: it must stay unread too, which shows that an
    // oversized file is refused as a whole and not read up to a limit.
    m_sandbox.Write("Vesk3.app/oconf.bar", "PRX: 1\n" + std::string(70 * 1024, 'x'));
    EXPECT_FALSE(ReadBundleSettings(ServerConfigStore::Instance()));
    EXPECT_EQ(ServerConfigStore::Instance().GetBundleSetting("PRX"), "");
}

TEST_F(ServerConfigTest, SavedFileBytesAndTheirReadingBack) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    store.setGameVersion("1.0.2");
    store.setGameId(18154);
    store.SetValue("XplayerURL", "https://127.0.0.1:4443/ope/");
    store.SetValue("type", "1");
    store.SetValue("XPPHPVerNo", "7");
    // This 40-character key and the 300-character value after it stay in the store but must not
    // reach the file.
    store.SetValue(std::string(40, 'k'), "key too long to read back");
    store.SetValue("long", std::string(300, 'v'));
    // Descending key order after the three header lines; lines the reader could not take are left out.
    const std::string expected = "GameVer: 1.0.2\r\nPRX: 18154\r\nDate: 113-0\r\n"
                                 "type: 1\r\nXplayerURL: https://127.0.0.1:4443/ope/\r\nXPPHPVerNo: 7\r\n";
    // The order is by byte value, descending: "type" leads because t is above X, and "XplayerURL"
    // precedes "XPPHPVerNo" because l is above P.
    EXPECT_EQ(FormatSavedServerConfig(store, 113, 0), expected);

    // At virtual time 0 the save has to stamp the same 113-0 that was passed by hand above; under
    // the system clock the Date line would change from day to day.
    platform::app::RunLoopClock::useVirtualTime(0.0);
    ASSERT_TRUE(SaveServerConfig(store));
    EXPECT_EQ(m_sandbox.Read("Documents/serverConfig.sav"), expected);
    std::vector<ConfigLine> lines;
    ASSERT_TRUE(ReadSavedServerConfig(lines));
    // Three header lines and the three values that were kept; the header lines come back as
    // ordinary entries.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2].key, "Date");
    EXPECT_EQ(lines[2].value, "113-0");
    EXPECT_EQ(lines[4].key, "XplayerURL");
    EXPECT_EQ(lines[4].value, "https://127.0.0.1:4443/ope/");
}

TEST_F(ServerConfigTest, SavedLinesWithLongKeysOrValuesAreSkipped) {
    // The 32-character key and the 256-character value are each too long, yet reading goes on to
    // c, whose surrounding spaces are trimmed. Neither d, which has no colon, nor e, which follows
    // an empty line, gives an entry.
    const std::string text =
        "a: 1\r\n" + std::string(32, 'k') + ": 2\r\nb: " + std::string(256, 'v') + "\r\n  c:   3\nd\r\n\r\ne: 5\r\n";
    const std::vector<ConfigLine> lines = ParseSavedServerConfig(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].key, "a");
    EXPECT_EQ(lines[1].key, "c");
    EXPECT_EQ(lines[1].value, "3");
}

} // namespace
