// The cross-promotion report and the auto-login fetch against an HTTPS stand-in with the test CA, the
// report opened with OpenSSL's own DES as the service opens it, on a stepped clock.
#include "Store/AutoLoginAnswer.h"
#include "Store/XpmReportQuery.h"
#include "Store/sendInfoInterface.h"

#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/net/TrustAnchors.h"
#include "social/KelvoBridge.h"
#include "tests/support/Eventually.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SocialStandIn.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"
#include "tools/bundle/SampleBundle.h"

#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using vesk::testing::LocalHttpServer;

// DES takes an eight-byte key, and this text is exactly eight characters. PointAt writes it into
// the bundle for the sender and OpenReport decrypts with it, so both ends of the tests change
// together.
constexpr const char* kKey = "Xp8Key!z";
// Kept as text because it goes into the configuration file and is compared with a query parameter.
// The checks on GameId and the program run spell the same number out, so a change here has to
// reach them too.
constexpr const char* kPlayerId = "18154";

TEST(XpmReportQueryTest, FillsTheTemplateInTheServicesWay) {
    XpmReportValues values;
    values.gameCode = "VSK3";
    values.languageCode = XpmLanguageCode(2);
    values.device = "iPhone3,1";
    values.firmware = "6.1.3";
    values.udid = "02:1A:2B:3C:4D:5E";
    values.installDate = "2013-01-01_12:00:00";
    values.gameVersion = "1.0 build 7";
    values.deviceDate = "2013-01-02_13:14:15";
    EXPECT_EQ(XpmReportQuery(values, false),
              "game=VSK3&country=XX&lg=DE&ver=1.7.0&d=iPhone3,1&f=6.1.3&udid=02:1A:2B:3C:4D:5E"
              "&date_r=2013-01-01_12:00:00&g_ver=1.0build7&dt=0&ddate=2013-01-02_13:14:15");
    values.country = "FR";
    values.deviceIntegrity = true;
    const std::string resumed = XpmReportQuery(values, true);
    EXPECT_NE(resumed.find("&country=FR&"), std::string::npos);
    EXPECT_NE(resumed.find("&dt=1&"), std::string::npos);
    EXPECT_TRUE(resumed.ends_with("&resume=1")) << resumed;

    // Indexes outside the table fall back to English at both ends: 10 lies just past the Russian
    // entry at 9, -1 below the first, and 1 << 30 would read far out of bounds if only the sign
    // were checked.
    const struct {
        int32_t index;
        const char* code;
    } languages[] = {{0, "EN"}, {3, "SP"}, {4, "IT"}, {9, "RU"}, {10, "EN"}, {-1, "EN"}, {1 << 30, "EN"}};
    for (const auto& c : languages) {
        EXPECT_STREQ(XpmLanguageCode(c.index), c.code) << c.index;
    }
    // A mark is the date text, an F when the report was a resumed one, and a closing '#'. The '#'
    // is what lets several marks be counted once they are strung together in the failure log.
    EXPECT_EQ(XpmFailureMark("D", true), "DF#");
    EXPECT_EQ(XpmFailureMark("D", false), "D#");
    // Ten characters of date, an underscore and eight of time make 19. The failure log sizes
    // checked further down rest on this width: 19 plus '#' is 20 bytes for each plain mark.
    EXPECT_EQ(XpmDateText(platform::app::RunLoopClock::kVirtualCalendarStart).size(), 19u);
}

TEST(AutoLoginAnswerTest, OnlyThreePartsMakeALogin) {
    const auto login = ParseAutoLoginAnswer("bob pw 1");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->name, "bob");
    EXPECT_EQ(login->password, "pw");
    EXPECT_TRUE(login->stayLoggedIn);
    EXPECT_FALSE(ParseAutoLoginAnswer("bob pw 0")->stayLoggedIn);
    // Two parts, four parts, nothing, a doubled space and a text one byte over the limit are all
    // refused. The failure message prints the size, since the last text would swamp the output.
    for (const std::string& bad : {std::string("bob pw"), std::string("bob pw 1 x"), std::string(),
                                   std::string("bob  pw 1"), std::string(kAutoLoginAnswerMaxBytes + 1, 'a')}) {
        EXPECT_FALSE(ParseAutoLoginAnswer(bad)) << bad.size();
    }
}

// The report's fields as the service opens them.
std::map<std::string, std::string> OpenReport(const LocalHttpServer::Exchange& exchange) {
    // The parameters arrive already percent-decoded, so the Base64 text can go straight to
    // decryption. A request without "data" makes at() throw and fails the test; if a field came
    // twice, the later value would stay.
    std::map<std::string, std::string> fields;
    for (const auto& [key, value] :
         vesk::testing::SocialStandIn::OpenStartQuery(exchange.parameters.at("data"), kKey)) {
        fields[key] = value;
    }
    return fields;
}

// The redirect and auto-login endpoints on loopback over HTTPS. Answers what the test sets for
// the auto-login and records every request.
class XpmStandIn {
public:
    explicit XpmStandIn(const vesk::testing::CertificateFiles& certificate) {
        const LocalHttpServer::TlsFiles tls{certificate.certificatePath, certificate.keyPath};
        m_server = std::make_unique<LocalHttpServer>(
            [this](const LocalHttpServer::Exchange& exchange) {
                // The handler shares this lock with setAutoLogin and requests, so a test can
                // change the answer or read the record while the server is still taking requests.
                std::lock_guard<std::mutex> hold(m_lock);
                m_requests.push_back(exchange);
                LocalHttpServer::Reply reply;
                // A prefix match, because the target carries a query after the path. Any other
                // path, the report's included, gets the default reply, which the sender counts as
                // a success.
                if (exchange.target.rfind("/scripts/autologin.php", 0) == 0) {
                    reply.body = m_autoLogin;
                }
                return reply;
            },
            &tls);
    }
    std::string base() const { return m_server->base(); }
    void setAutoLogin(std::string answer) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_autoLogin = std::move(answer);
    }
    // Returns copies in order of arrival, so back() is the latest request and the result stays
    // valid after the lock is released and more requests come in.
    std::vector<LocalHttpServer::Exchange> requests(const std::string& path) const {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<LocalHttpServer::Exchange> matching;
        for (const auto& exchange : m_requests) {
            if (exchange.target.rfind(path, 0) == 0) {
                matching.push_back(exchange);
            }
        }
        return matching;
    }

private:
    mutable std::mutex m_lock;
    std::vector<LocalHttpServer::Exchange> m_requests;
    std::string m_autoLogin;
    // Declared last so that it is destroyed first: the server's handler uses the lock, the record
    // and the answer above, which have to outlive it.
    std::unique_ptr<LocalHttpServer> m_server;
};

class XpmReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Root() / "certificates", certificates));
        platform::app::RunLoopClock::useVirtualTime(3600.0);
        // An application that ended on this thread closed its run loop.
        platform::app::NSRunLoop::currentRunLoop().reopen();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        platform::net::SetTrustAnchorFile(certificates.caPath);
        // This file does two jobs: its PRX line supplies the game id sent with the auto-login, and
        // its presence is a condition for fetching a login at all.
        sandbox.Write("Vesk3.app/KELVO_RES/oconf.bar", std::string("PRX: ") + kPlayerId + "\n");
        standIn = std::make_unique<XpmStandIn>(certificates.server);
        PointAt(standIn->base(), standIn->base());
        // The counters are static and would otherwise start from the totals of an earlier test,
        // which would break checks such as exactly three failed reports.
        sendInfoInterface::ResetReports();
        // The report is posted on the main run loop: this thread's.
        previousMain = platform::app::NSRunLoop::mainRunLoop();
        platform::app::NSRunLoop::setMainRunLoop(&platform::app::NSRunLoop::currentRunLoop());
    }
    void TearDown() override {
        platform::app::NSRunLoop::setMainRunLoop(previousMain);
        sendInfoInterface::ResetReports();
        platform::net::SetTrustAnchorFile("");
        platform::app::NSBundle::setSandboxDirectory("");
        platform::app::RunLoopClock::useSystemTime();
    }
    // Rewrites the whole bundle configuration. The two addresses are separate so that a test can
    // break one service while the other keeps answering, and calling this between two reports
    // redirects the next one.
    void PointAt(const std::string& report, const std::string& autoLogin) {
        sandbox.Write("Vesk3.app/oconf.bar", "XpmAddress: " + report + "\nXpmAutoLoginAddress: " + autoLogin +
                                                 "\nXpmQueryKey: " + kKey + "\n");
    }
    // One report; waits for its answer and for the auto-login fetch it started, if any.
    void Report(int32_t language, const char* version, bool resume, const char* code = "VSK3") {
        // Taken before sending, as the wait below looks for growth over this number. Finished and
        // failed reports are added up so that either outcome ends the wait.
        const int answered = sendInfoInterface::FinishedReports() + sendInfoInterface::FailedReports();
        // A fetch is expected only with no saved profile and with the social configuration
        // present. It has to be worked out before sending, because the fetch itself may create
        // profile.sav.
        const bool fetches = !std::filesystem::exists(sandbox.Documents() / "profile.sav") &&
                             std::filesystem::exists(sandbox.Bundle() / "KELVO_RES" / "oconf.bar");
        const int fetched = sendInfoInterface::ProfileFetches();
        sendInfoInterface().XPMSendGameInfo(language, version, code, resume);
        // The report's outcome is posted to this thread's run loop, so the loop has to be run
        // here; merely sleeping would never see the count move. An ASSERT in this helper leaves
        // only the helper, and the calling test carries on.
        ASSERT_TRUE(platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [&] { return sendInfoInterface::FinishedReports() + sendInfoInterface::FailedReports() > answered; },
            20.0));
        // Without this wait, a check for profile.sav or for the recorded requests would race with
        // the fetch. Fetches that end without a login count as well, so refused answers and
        // refused certificates do not run into the time limit.
        if (fetches) {
            ASSERT_TRUE(vesk::testing::eventually([&] { return sendInfoInterface::ProfileFetches() > fetched; },
                                                  std::chrono::seconds(20)));
        }
    }
    static std::map<std::string, std::string> Opened(const LocalHttpServer::Exchange& exchange) {
        return OpenReport(exchange);
    }
    // A free port on loopback that nothing listens on.
    static std::string DeadAddress() {
        // The server exists just long enough to be given a port and is destroyed on return, so a
        // connection to that port is refused. Its handler is never meant to run.
        LocalHttpServer gone([](const std::string&) { return std::unique_ptr<std::string>(); });
        return "https://127.0.0.1:" + std::to_string(gone.port());
    }

    tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates;
    std::unique_ptr<XpmStandIn> standIn;
    platform::app::NSRunLoop* previousMain = nullptr;
};

TEST_F(XpmReportTest, TheServiceOpensEveryFieldOfTheReport) {
    Report(10, "1.0 build 7", false);
    const auto reports = standIn->requests("/redir/iphoneloading.php");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].method, "POST");
    // With no earlier failures the body is a bare "&data=". The encrypted fields travel in the
    // query of the address, while the body is kept for the failure log.
    EXPECT_EQ(reports[0].body, "&data=");
    EXPECT_EQ(reports[0].parameters.at("enc"), "2");
    const auto fields = Opened(reports[0]);
    EXPECT_EQ(fields.at("game"), "VSK3");
    EXPECT_EQ(fields.at("lg"), "EN");
    EXPECT_EQ(fields.at("ver"), "1.7.0");
    EXPECT_EQ(fields.at("g_ver"), "1.0build7");
    EXPECT_EQ(fields.at("udid"), platform::device::GetDeviceNetworkAddressText());
    EXPECT_EQ(fields.at("dt"), "0");
    // The first report writes the install date to dateI and sends the same text, so the file and
    // the field have to match exactly.
    EXPECT_EQ(fields.at("date_r"), sandbox.Read("Documents/dateI"));
    EXPECT_EQ(fields.count("resume"), 0u);
    EXPECT_EQ(fields.at("ddate").size(), 19u);
    EXPECT_FALSE(fields.at("d").empty());
    EXPECT_FALSE(fields.at("f").empty());
    EXPECT_EQ(fields.at("country").size(), 2u);
    EXPECT_EQ(sendInfoInterface::GameId(), 18154);

    // The install date stays; a short game code keeps the last one; -1 is English too.
    const std::string installed = sandbox.Read("Documents/dateI");
    // One day passes so that a freshly written install date would differ from the stored one; on
    // an unmoved clock the date_r check below would pass either way.
    platform::app::RunLoopClock::advance(86400.0);
    Report(-1, "2.0", true, "VS");
    const auto second = Opened(standIn->requests("/redir/iphoneloading.php").back());
    EXPECT_EQ(second.at("game"), "VSK3");
    EXPECT_EQ(second.at("lg"), "EN");
    EXPECT_EQ(second.at("resume"), "1");
    EXPECT_EQ(second.at("date_r"), installed);
    EXPECT_NE(second.at("ddate"), fields.at("ddate"));
}

TEST_F(XpmReportTest, BaseSixtyFourSignsArePercentEncodedAndArriveWhole) {
    // Reports differ by their device date; some Base64 texts carry "+" and "/".
    bool sawPlus = false;
    bool sawSlash = false;
    // Each round moves the clock by one second, which changes the device date and so the encrypted
    // bytes and their Base64 text. The loop stops once both signs have been seen, after 40 reports
    // at most.
    for (int i = 0; i < 40 && !(sawPlus && sawSlash); ++i) {
        platform::app::RunLoopClock::advance(1.0);
        Report(0, "1.0", false);
        const LocalHttpServer::Exchange report = standIn->requests("/redir/iphoneloading.php").back();
        // Reads the target as it came over the wire, before decoding; the 5 skips "data=". A bare
        // "+" in a query would be decoded as a space and corrupt the Base64, so none of the three
        // signs may appear raw.
        const std::string raw = report.target.substr(report.target.find("data=") + 5);
        const std::string rawData = raw.substr(0, raw.find('&'));
        EXPECT_EQ(rawData.find_first_of("+/="), std::string::npos) << rawData;
        const std::string& data = report.parameters.at("data");
        sawPlus = sawPlus || data.find('+') != std::string::npos;
        sawSlash = sawSlash || data.find('/') != std::string::npos;
        ASSERT_EQ(Opened(report).at("game"), "VSK3") << data;
    }
    EXPECT_TRUE(sawPlus && sawSlash);
}

TEST_F(XpmReportTest, FailedReportsRideAlongWithTheNextAndAreClearedByItsSuccess) {
    PointAt(DeadAddress(), standIn->base());
    Report(0, "1.0", false);
    Report(0, "1.0", true);
    Report(0, "1.0", false);
    EXPECT_EQ(sendInfoInterface::FailedReports(), 3);
    const std::string marks = sandbox.Read("Documents/dateS");
    EXPECT_EQ(std::count(marks.begin(), marks.end(), '#'), 3) << marks;
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 'F'), 1) << marks;
    // Three marks of 19 date characters plus '#' make 60 bytes, and the F of the one resumed
    // report brings the log to 61.
    EXPECT_EQ(marks.size(), 3 * 20u + 1);

    PointAt(standIn->base(), standIn->base());
    Report(0, "1.0", false);
    const auto reports = standIn->requests("/redir/iphoneloading.php");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].body, "&data=" + marks);
    EXPECT_TRUE(std::filesystem::exists(sandbox.Documents() / "dateS"));
    // Success empties the log but leaves the file in place, so an empty file and a missing one
    // both mean that no failures are waiting.
    EXPECT_EQ(sandbox.Read("Documents/dateS"), "");
}

TEST_F(XpmReportTest, AFullFailureLogStopsGrowing) {
    // The limit is tested against the size before appending, not after. At 5000 bytes nothing more
    // is added, while at 4999 a whole 20-byte mark still goes in and the file ends at 5019.
    const std::string full(5000, '#');
    sandbox.Write("Documents/dateS", full);
    PointAt(DeadAddress(), standIn->base());
    Report(0, "1.0", false);
    EXPECT_EQ(sandbox.Read("Documents/dateS"), full);

    const std::string room(4999, '#');
    sandbox.Write("Documents/dateS", room);
    Report(0, "1.0", false);
    EXPECT_EQ(sandbox.Read("Documents/dateS").size(), 4999u + 20u);
}

TEST_F(XpmReportTest, TheAutoLoginKeepsOnlyAThreePartAnswerFromATrustedPeer) {
    const struct {
        std::string answer;
        bool stored;
    } cases[] = {
        {"bob pw 1", true},
        {"bob pw", false},
        {std::string(1 << 20, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.substr(0, 16));
        // A stored login suppresses the fetch, so the profile from the previous case has to go
        // before the next answer can be asked for.
        std::filesystem::remove(sandbox.Documents() / "profile.sav");
        standIn->setAutoLogin(c.answer);
        Report(0, "1.0", false);
        const auto fetches = standIn->requests("/scripts/autologin.php");
        ASSERT_FALSE(fetches.empty());
        EXPECT_EQ(fetches.back().parameters.at("udid"), platform::device::GetDeviceNetworkAddressText());
        EXPECT_EQ(fetches.back().parameters.at("PRX"), kPlayerId);
        char name[16] = {};
        char password[16] = {};
        EXPECT_EQ(KelvoStateKELVO::Obtain().ReadUserInfo(name, sizeof(name), password, sizeof(password)), c.stored);
        if (c.stored) {
            EXPECT_STREQ(name, "bob");
            EXPECT_STREQ(password, "pw");
            const std::string file = sandbox.Read("Documents/profile.sav");
            // The explicit length of 3 makes the terminating zero part of the search; without it
            // the search text would end at "pw".
            EXPECT_EQ(file.find("pw\0", 0, 3), std::string::npos) << "the password is sealed";
        }
    }

    // A remembered login: no fetch at all.
    ASSERT_TRUE(KelvoStateKELVO::Obtain().SaveUserInfo(true, "bob", "pw"));
    const std::size_t fetched = standIn->requests("/scripts/autologin.php").size();
    Report(0, "1.0", false);
    EXPECT_EQ(standIn->requests("/scripts/autologin.php").size(), fetched);
}

TEST_F(XpmReportTest, ARogueCertificateOnTheAutoLoginGivesNoProfile) {
    XpmStandIn rogue(certificates.rogue);
    rogue.setAutoLogin("bob pw 1");
    PointAt(standIn->base(), rogue.base());
    Report(0, "1.0", false);
    // The fetch is counted although it failed. The rogue server recorded no request because the
    // certificate is refused during the handshake, before the address with the device's id in its
    // query is sent.
    EXPECT_EQ(sendInfoInterface::ProfileFetches(), 1);
    EXPECT_TRUE(rogue.requests("/scripts/autologin.php").empty());
    EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "profile.sav"));

    // Nor over plain HTTP, where anyone on the way could read the password.
    LocalHttpServer plain([](const std::string&) { return std::make_unique<std::string>("bob pw 1"); });
    PointAt(standIn->base(), plain.base());
    Report(0, "1.0", false);
    // A count of zero shows that the scheme is refused before anything is sent, not merely that
    // the answer is thrown away.
    EXPECT_EQ(plain.requestCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "profile.sav"));
}

TEST_F(XpmReportTest, WithoutTheSocialConfigurationNoLoginIsFetched) {
    std::filesystem::remove(sandbox.Bundle() / "KELVO_RES" / "oconf.bar");
    Report(0, "1.0", false);
    EXPECT_EQ(sendInfoInterface::GameId(), -1);
    // The address can still be built, with -1 standing for the missing id, so it is the absent
    // configuration and not an empty address that holds the fetch back.
    EXPECT_NE(sendInfoInterface::AutoLoginUrl().find("&PRX=-1"), std::string::npos);
    EXPECT_EQ(sendInfoInterface::ProfileFetches(), 0);
}

} // namespace

namespace {

TEST_F(XpmReportTest, ABundleWithoutTheServiceSendsNothing) {
    sandbox.Write("Vesk3.app/oconf.bar", std::string("XpmQueryKey: ") + kKey + "\n");
    // Called directly and not through Report, which would wait for an answer that never comes when
    // nothing is sent.
    sendInfoInterface().XPMSendGameInfo(0, "1.0", "VSK3", false);
    // The call is counted and the game code remembered even though no report leaves. Neither dateI
    // nor dateS appears, so a bundle without the service is not treated as a failed report.
    EXPECT_EQ(sendInfoInterface::ReportCount(), 1);
    EXPECT_EQ(sendInfoInterface::LastGameCode(), "VSK3");
    EXPECT_TRUE(sendInfoInterface::ReportUrl().empty());
    EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "dateI"));
    EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "dateS"));
    EXPECT_EQ(sendInfoInterface::ProfileFetches(), 0);

    // A service without the report's key: nothing is sent either, and a log line says why.
    sandbox.Write("Vesk3.app/oconf.bar", "XpmAddress: https://127.0.0.1:9\n");
    // The reason is written only to the debug output, which goes to stdout, so it is switched on
    // around the call. The earlier setting is put back before the checks.
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    sendInfoInterface().XPMSendGameInfo(0, "1.0", "VSK3", false);
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_NE(log.find("XPM: the bundle names no XpmQueryKey; no report sent"), std::string::npos);
    EXPECT_TRUE(sendInfoInterface::ReportUrl().empty());
    EXPECT_EQ(sendInfoInterface::ProfileFetches(), 0);
}

} // namespace

namespace {

// The program reports its launch and its return to the foreground to the stand-in its bundle names.
TEST(XpmReportRunTest, ALaunchAndAReturnToTheForegroundEachSendOneReport) {
    const tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", certificates));
    XpmStandIn standIn(certificates.server);
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(bundle.WriteAll());
    ASSERT_TRUE(bundle.Write("certificates/ca.pem", sandbox.Read("temp/certificates/ca.pem")));
    ASSERT_TRUE(bundle.Write("oconf.bar", "PRX: 18154\nCAFilePath: certificates/ca.pem\nXpmAddress: " + standIn.base() +
                                              "\nXpmQueryKey: " + kKey + "\n"));
    const std::vector<std::string> arguments = {"--sandbox",
                                                sandbox.Root().string(),
                                                "--screen",
                                                "160x240@1",
                                                "--frames",
                                                "90",
                                                "--virtual-time",
                                                "--lifecycle",
                                                "10:resign,11:background,20:foreground"};
    // The requests are counted only after the program has ended, so a surplus report sent late in
    // the run would show up too. The lifecycle steps resign, go to the background and return in
    // that order.
    const tests::ProgramRun program = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
    ASSERT_EQ(program.status, 0) << program.output;
    const auto reports = standIn.requests("/redir/iphoneloading.php");
    ASSERT_EQ(reports.size(), 2u) << program.output;
    EXPECT_EQ(OpenReport(reports[0]).count("resume"), 0u);
    EXPECT_EQ(OpenReport(reports[1]).at("resume"), "1");
    EXPECT_EQ(OpenReport(reports[1]).at("game"), "VSK3");
    EXPECT_EQ(program.output.find("data="), std::string::npos) << "the report's query is never logged";
    // The newline directly after the path proves that the logged link stops there and carries no
    // query.
    EXPECT_NE(program.output.find("linkToSend=" + standIn.base() + "/redir/iphoneloading.php\n"), std::string::npos);
}

} // namespace
