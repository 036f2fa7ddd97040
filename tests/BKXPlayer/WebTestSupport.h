/*
 * Gives web component tests a fixture with a prepared environment and an observer that writes down
 * what it hears. The four observer callbacks are flattened into Outcome values, which tests
 * compare as whole lists. The fixture makes its certificates once per suite, then sets the sandbox
 * directory, trust anchor and proxy state before each test. A test calls UseService before it
 * builds a component, sends a request and pumps until enough outcomes have arrived.
 */
#pragma once

#include "BKXPlayer/src/Online/BKXPlayerObserver.h"
#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"
#include "BKXPlayer/src/Online/ProxySettings.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "OnlineTestSupport.h"
#include "platform/app/NSBundle.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WebServiceStandIn.h"

#include <memory>
#include <string>
#include <vector>

namespace online_tests {

// One observer call.
struct Outcome {
    // The order is also the index into kNames in the output operator, so a new kind needs its name
    // at the same place there.
    enum Kind { kNetworkError, kTimeout, kSuccess, kFailure };
    Kind kind = kNetworkError;
    int function = 0;
    // Success: the text handed over (null text gives "<null>").
    std::string text;
    // Set for failures only; the recorder stores 0 for the other kinds, so that comparing all four
    // fields works.
    int code = 0;

    bool operator==(const Outcome& other) const {
        return kind == other.kind && function == other.function && text == other.text && code == other.code;
    }
};

// Lets a failed comparison in gtest print outcomes in readable form.
inline std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    static const char* const kNames[] = {"network error", "time-out", "success", "failure"};
    return out << kNames[outcome.kind] << " " << outcome.function << " \"" << outcome.text << "\" " << outcome.code;
}

class RecordingWebObserver : public BKXPlayerObserver {
public:
    void OnNetworkError() override { outcomes.push_back({Outcome::kNetworkError, 0, "", 0}); }
    void OnRequestTimeout(int function) override { outcomes.push_back({Outcome::kTimeout, function, "", 0}); }
    // Copies length characters at once, without relying on a terminator. The null check comes
    // first, because a std::string must not be built from a null pointer.
    void OnRequestSuccess(int function, const char* text, int length) override {
        outcomes.push_back({Outcome::kSuccess, function,
                            text == nullptr ? std::string("<null>") : std::string(text, static_cast<size_t>(length)),
                            0});
    }
    void OnRequestFailure(int function, int code) override {
        outcomes.push_back({Outcome::kFailure, function, "", code});
    }

    std::vector<Outcome> outcomes;
};

// A sandbox, the test CA trusted, direct connections, and a settings store pointing at a service.
class WebServiceTest : public OnlineTest {
protected:
    // A suite-wide step, so the certificates are made once and shared. The result is only stored
    // here; SetUp asserts it, which makes each test report the failure.
    static void SetUpTestSuite() {
        s_certificateFolder = std::make_unique<tests::TempSandbox>();
        s_certificatesMade =
            vesk::testing::TestCertificates::Make(s_certificateFolder->Temp() / "certificates", s_certificates);
    }
    static void TearDownTestSuite() { s_certificateFolder.reset(); }

    // The base class is set up first and, in TearDown, taken down last.
    void SetUp() override {
        OnlineTest::SetUp();
        ASSERT_TRUE(s_certificatesMade) << "the test certificates could not be made";
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
        platform::net::SetTrustAnchorFile(s_certificates.caPath);
        ProxySettings::Reset();
    }
    // The proxy settings and sandbox directory are process-wide and would carry over into later
    // tests.
    void TearDown() override {
        ProxySettings::Reset();
        platform::app::NSBundle::setSandboxDirectory("");
        OnlineTest::TearDown();
    }

    // The web service's settings in the store, as a configuration reply leaves them.
    static void UseService(const std::string& url, int32_t gameId = 7) {
        ServerConfigStore& store = ServerConfigStore::Instance();
        store.SetValue("XplayerURL", url);
        store.SetValue("XPPHPVerNo", "3");
        store.SetValue("type", "1");
        store.setGameId(gameId);
        store.setLoaded(true);
    }

    static vesk::testing::LocalHttpServer::TlsFiles ServerTls() {
        return {s_certificates.server.certificatePath, s_certificates.server.keyPath};
    }

    // Updates the component once a frame (without moving the clock) until the observer has heard count
    // outcomes.
    static bool PumpUntilOutcomes(BKXPlayerComponent& component, const RecordingWebObserver& observer,
                                  size_t count = 1) {
        // The count is over everything recorded since the list was last cleared, so an old outcome
        // ends the wait after a single Update().
        return vesk::testing::eventually([&] {
            component.Update();
            return observer.outcomes.size() >= count;
        });
    }

    tests::TempSandbox m_sandbox;
    static std::unique_ptr<tests::TempSandbox> s_certificateFolder;
    static vesk::testing::TestCertificates s_certificates;
    static bool s_certificatesMade;
};

// Inline, because this header is included by more than one source file and the statics may have
// only one definition.
inline std::unique_ptr<tests::TempSandbox> WebServiceTest::s_certificateFolder;
inline vesk::testing::TestCertificates WebServiceTest::s_certificates;
inline bool WebServiceTest::s_certificatesMade = false;

} // namespace online_tests
