// The online sign-in over the running game's services, against the configuration endpoint and the web service
// on loopback (verified TLS): the stored login signs in with its password cut at 16 characters and never logged,
// the lobby server's address and the friends follow, and without a back end the error screen waits for
// "PopState".
#include "Screens/COnlineSignInState.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WebReplyRecords.h"
#include "tests/support/WebServiceStandIn.h"

#include "bkf/DebugOutput.h"
#include "platform/net/TrustAnchors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace signinlivetest {
namespace {

using vesk::testing::WebServiceStandIn;

// Runs the sign-in against two local servers: the endpoint, named in the written configuration
// file, answers with the URL of the service, and the service answers the numbered functions and
// keeps the records that the test reads back.
class COnlineSignInLiveTest : public menucommandstest::MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", m_certificates));
        // Both servers show a certificate issued by the test's own CA, so without this anchor the
        // verified connections would be refused.
        platform::net::SetTrustAnchorFile(m_certificates.caPath);
        ServerConfigStore::Instance().Clear();
        namespace replies = vesk::testing::web_replies;
        const vesk::testing::LocalHttpServer::TlsFiles tls{m_certificates.server.certificatePath,
                                                           m_certificates.server.keyPath};
        m_service = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [](const std::string& record) -> std::string {
                // Field 1 of a record is the function number, and each reply repeats it. Functions
                // without a case of their own get a bare reply with no further values.
                const std::string function = WebServiceStandIn::Field(record, 1);
                if (function == "15") {
                    return "f|15|r|s|u|ann|t|7|";
                }
                if (function == "61") {
                    return replies::Success(61, replies::List(1, {replies::Friend("11", "al", 1)}));
                }
                // The lobby server at a port nobody listens on.
                return function == "107" ? "f|107|r|s|127.0.0.1:1" : "f|" + function + "|r|s|";
            },
            &tls);
        // Made after the service, because its reply carries the service's URL.
        m_endpoint = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [service = m_service.get()](const std::string&) {
                return "f|1|r|s|XplayerURL|" + service->serviceUrl() + "|type|1|XPPHPVerNo|3||";
            },
            &tls);
        // Written only now, since the port is known once the endpoint exists, and before the test
        // calls hub.Init. The PRX number comes back in the login record that the test checks.
        sandbox.Write("Vesk3.app/oconf.bar",
                      "PRX: 18154\nServerConfigHost: 127.0.0.1:" + std::to_string(m_endpoint->port()) + "\n");
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        writer.AddScreen(COnlineSignInState::kScreenError);
        LoadMenus(writer);
        menus->GoToScreenById(kScreenId);
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        hub.Shutdown();
        m_service.reset();
        m_endpoint.reset();
        // The configuration store and the trust anchor are shared by the whole process, so they
        // are reset only when no lookup is running any more.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().Clear();
        platform::net::SetTrustAnchorFile("");
        MenuCommandsTest::TearDown();
    }
    void Frame() {
        hub.Update();
        // The stack may be empty, for instance after the last state has left.
        if (game->GetStateStack().GetTop() != nullptr) {
            game->GetStateStack().UpdateTop();
        }
    }
    bool Sent(const std::string& function) const {
        const std::vector<std::string> records = m_service->records();
        // The whole field is compared, so a search for "10" would not be satisfied by a record of
        // function "107".
        return std::any_of(records.begin(), records.end(),
                           [&](const std::string& record) { return WebServiceStandIn::Field(record, 1) == function; });
    }

    vesk::testing::TestCertificates m_certificates;
    std::unique_ptr<WebServiceStandIn> m_service;
    std::unique_ptr<WebServiceStandIn> m_endpoint;
};

TEST_F(COnlineSignInLiveTest, TheStoredLoginSignsInAndAMissingBackEndShowsTheErrorScreen) {
    const std::string password = "abcdefghijklmnopqrstu"; // 21 characters
    hub.SetLoginInfo("ann", password, true);
    hub.Init("1.2.3");
    auto* state = new COnlineSignInState;
    game->GetStateStack().PushState(state);
    // Debug output is switched on and captured so that the search for the password has a log to
    // look through. Capture and setting are both put back before the first assertion that could
    // end the test early.
    const bool wasLogging = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    const bool failed = vesk::testing::eventually([&] {
        Frame();
        return state->GetSignInStep() == COnlineSignInState::kSignInFailed;
    });
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasLogging);
    ASSERT_TRUE(failed) << log;
    const std::vector<std::string> records = m_service->records();
    ASSERT_FALSE(records.empty());
    // The configuration request went to the other server, so the login is the service's first
    // record. The "|" straight after the "p" proves the cut: 21 characters went in and 16 came
    // out.
    EXPECT_EQ(records[0].rfind("f|15|i|18154|u|ann|p|abcdefghijklmnop|", 0), 0u) << records[0];
    // Searching for the 16 characters sent also finds the full password, which begins with them.
    EXPECT_EQ(log.find(password.substr(0, 16)), std::string::npos) << "the password is never logged";
    EXPECT_TRUE(vesk::testing::eventually([&] {
        // Only the hub is updated here, so the request must not need another update of the sign-in
        // state.
        hub.Update();
        return Sent("107");
    })) << "the lobby server's address after the sign-in";
    EXPECT_EQ(menus->GetTopScreen()->GetId(), COnlineSignInState::kScreenError);
    // A few more frames show that the failed sign-in stays on the stack by itself until the
    // command comes.
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
    }
    EXPECT_EQ(state->GetBackEndStep(), COnlineSignInState::kBackEndFailed);
    ASSERT_EQ(game->GetStateStack().GetTop(), state);
    game->GetStateStack().GetTop()->OnCommand("PopState");
    Frame();
    // After the frame the state may already be deleted, so its pointer is only compared, not
    // followed.
    EXPECT_NE(game->GetStateStack().GetTop(), state);
}

} // namespace
} // namespace signinlivetest
