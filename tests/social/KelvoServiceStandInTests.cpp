// The social feature against the social web application's stand-in: HTTPS with the test CA, its host
// name mapped to loopback, the start query opened and checked by the stand-in as the service does.
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/net/HostAddressMapping.h"
#include "platform/net/TrustAnchors.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/SocialStandIn.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

using vesk::testing::SocialStandIn;

constexpr const char* kQueryKey = "St4ndKey";

// Uses EXPECT because gtest's ASSERT macros can return only from void functions; after a failure
// the certificates are still returned and SetUp goes on to check the service.
vesk::testing::TestCertificates MakeCertificates(const tests::TempSandbox& sandbox) {
    vesk::testing::TestCertificates certificates;
    EXPECT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Root() / "certificates", certificates));
    return certificates;
}

template <class Controller> class KelvoServiceStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, though gtest still calls
        // TearDown.
        ASSERT_TRUE(service.isRunning());
        platform::net::SetTrustAnchorFile(certificates.caPath);
        platform::net::SetHostAddressMapping(SocialStandIn::kHost, "127.0.0.1");
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        kelvo_tests::WriteKelvoBundle(sandbox, service.base(), std::string("KelvoQueryKey: ") + kQueryKey + "\n");
        gameView->initWithFrame(platform::app::CGRect{0, 0, 480, 320});
        // Set before any Start, because the start loads this page and the first test expects its
        // title.
        service.setPage("/kelvo/", "Home");
    }
    // KELVO is quit first, while the sandbox, the mapping and the trust anchor it was started with
    // still hold. The first test has already quit by then, so a second quit must do no harm.
    void TearDown() override {
        social().quitKELVO();
        platform::app::NSBundle::setSandboxDirectory("");
        platform::net::ClearHostAddressMappings();
        platform::net::SetTrustAnchorFile("");
    }

    static Controller& social() { return Controller::sharedSingleton(); }
    void Start(int language) {
        // The iPad controller's startKELVO takes one more argument, so the call for the other type
        // must be discarded at compile time and not merely skipped.
        if constexpr (std::is_same_v<Controller, kelvoViewControllerIPad>) {
            social().startKELVO(language, gameView.get(), nullptr, "0a1b", 1, false);
        } else {
            social().startKELVO(language, gameView.get(), nullptr, "0a1b", false);
        }
        WaitForTop();
    }
    // Pages finish loading through functions queued on the run loop, so the test has to run that
    // loop itself. The top view is looked up again at each check, since a new page may be pushed
    // meanwhile. A timeout is a fatal failure, but it returns only from this helper and the
    // calling test continues.
    void WaitForTop() {
        ASSERT_TRUE(platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [] { return !social().views().webViews.back()->isLoading(); }, 20.0));
    }
    void Click(const std::string& address) {
        social().views().webViews.back()->clickLink(address);
        WaitForTop();
    }
    // Gives the value of the first field with this name. The text for an absent field differs from
    // an empty value, so a failure shows which of the two happened.
    static std::string Field(const SocialStandIn::Request& request, const std::string& key) {
        for (const auto& [name, value] : request.startFields) {
            if (name == key) {
                return value;
            }
        }
        return "(missing)";
    }

    // The order of these members matters: the certificates are made inside the sandbox and the
    // service is built from their paths. Destruction runs the other way, so the service goes
    // before the folder holding its files.
    tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates = MakeCertificates(sandbox);
    SocialStandIn service{{certificates.server.certificatePath, certificates.server.keyPath}, kQueryKey};
    // startKELVO gets only a raw pointer to this view, so the fixture owns it until after TearDown
    // has quit KELVO.
    std::shared_ptr<platform::app::UIView> gameView = std::make_shared<platform::app::UIView>();
};

using Builds = ::testing::Types<kelvoViewController, kelvoViewControllerIPad>;
TYPED_TEST_SUITE(KelvoServiceStandInTest, Builds);

TYPED_TEST(KelvoServiceStandInTest, TheServiceOpensTheStartQueryToTheSameFields) {
    // The names are chosen to upset a query put together by text replacement: one holds
    // separators, one is a word in the style of a placeholder, and one has a two-byte UTF-8
    // letter. The languages check that 4, 7 and 0 become SP, CN and EN.
    const struct {
        int language;
        const char* name;
        const char* languageCode;
    } cases[] = {{4, "a&pass=x", "SP"}, {7, "PASSWORD", "CN"}, {0, "Zo\xC3\xAB", "EN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved before Start, because the start query carries this name and password.
        ASSERT_TRUE(this->social().SaveUserInfo(true, c.name, "secret"));
        // Debug output is switched on so that the log checks below have something to search; the
        // earlier setting is put back once the capture has ended.
        const bool was = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        this->Start(c.language);
        const std::string log = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(was);

        const SocialStandIn::Request request = this->service.lastRequestFor("/kelvo/");
        EXPECT_EQ(request.parameters.at("enc"), "2");
        EXPECT_TRUE(request.startQueryValid);
        EXPECT_EQ(this->Field(request, "lg"), c.languageCode);
        EXPECT_EQ(this->Field(request, "username"), c.name);
        EXPECT_EQ(this->Field(request, "pass"), "secret");
        EXPECT_EQ(this->Field(request, "device_token"), "0a1b");
        EXPECT_EQ(this->Field(request, "from"), "TEST");
        // The sandbox's own device address, never the machine's.
        EXPECT_EQ(this->Field(request, "udid"), platform::device::GetDeviceNetworkAddressText());
        // Calling back() on an empty list is undefined, so the test stops here if the query gave
        // no fields.
        ASSERT_FALSE(request.startFields.empty());
        EXPECT_EQ(request.startFields.back(), (std::pair<std::string, std::string>{"remember_me", "1"}));
        EXPECT_EQ(this->social().views().title->text(), "Home");
        // The whole start's log holds neither the password nor the sealed query.
        EXPECT_EQ(log.find("secret"), std::string::npos);
        EXPECT_EQ(log.find("data="), std::string::npos);
        // Ends this round, so that the next case starts anew with its own name and language.
        this->social().quitKELVO();
    }
}

TYPED_TEST(KelvoServiceStandInTest, RedirectsStayInTheirPageAndSignalsActOnlyForTheServiceHost) {
    using Bridge = typename TypeParam::Bridge;
    this->service.setPage("/a", "A");
    this->service.setRedirect("/go", this->service.base() + "/a");
    this->service.setRedirect("/upload-after", this->service.base() + "/kelvo/account/signal-upload");
    this->Start(0);
    // The signal's address carries no file name; the name set here is the one the bridge reports
    // once the upload signal has acted.
    this->social().setSaveFileName("save.dat");
    // A reference to the live views, so the sizes and titles read further down are the current
    // ones.
    const KelvoViews& v = this->social().views();
    this->Click(this->service.base() + "/a");
    // The start page and the clicked page: a click opens a view of its own, unlike the redirect
    // and the form post that follow.
    ASSERT_EQ(v.webViews.size(), 2u);

    // A redirect hop is asked again and followed in the same page.
    const auto top = v.webViews.back();
    top->loadRequest(this->service.base() + "/go");
    this->WaitForTop();
    EXPECT_EQ(v.webViews.back(), top);
    EXPECT_EQ(v.webViews.size(), 2u);
    EXPECT_EQ(top->address(), this->service.base() + "/a");
    EXPECT_EQ(v.title->text(), "A");

    // A form post stays in its page too, and the stand-in gets its fields.
    this->service.setPage("/kelvo/login/", "Welcome");
    top->submitForm(this->service.base() + "/kelvo/login/", "user=soldier&remember=1");
    this->WaitForTop();
    EXPECT_EQ(v.webViews.back(), top);
    EXPECT_EQ(v.webViews.size(), 2u);
    EXPECT_EQ(v.title->text(), "Welcome");
    const SocialStandIn::Request posted = this->service.lastRequestFor("/kelvo/login/");
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.parameters.at("user"), "soldier");

    // The service's signal reached by a redirect acts and is not loaded.
    Bridge& bridge = Bridge::Obtain();
    // The count tells a signal from a page. The redirect itself is one request; loading its target
    // would have made it two.
    const int before = this->service.requestCount();
    top->loadRequest(this->service.base() + "/upload-after");
    this->WaitForTop();
    EXPECT_TRUE(bridge.uploadRequested());
    EXPECT_EQ(bridge.requestedFileName(), "save.dat");
    EXPECT_EQ(this->service.requestCount(), before + 1);
    EXPECT_EQ(this->service.lastRequestFor("/kelvo/account/signal-upload").path, "");

    // On another host the same path is an ordinary page (here one that is not found).
    bridge.RequestDownload("save.dat");
    // The flag is compared with its value just before the click and not with a fixed one, so the
    // check holds whatever the request above did to it.
    const bool downloadBefore = bridge.downloadRequested();
    const std::string otherHost = "https://localhost:" + std::to_string(this->service.port());
    this->Click(otherHost + "/kelvo/account/signal-download");
    EXPECT_EQ(bridge.downloadRequested(), downloadBefore);
    EXPECT_EQ(this->service.lastRequestFor("/kelvo/account/signal-download").path, "/kelvo/account/signal-download");
}

TYPED_TEST(KelvoServiceStandInTest, PageVariablesReachTheNativeSide) {
    this->service.setPage("/kelvo/friends/search-friends/", "Search",
                          {{"iIdsNo", "2"}, {"aNotFoundIds", R"(["fb-1", "fb-2"])"}});
    this->service.setPage("/sent", "Sent", {{"bHasSentInvitation", "1"}});
    this->Start(0);
    this->Click(this->service.base() + "/kelvo/friends/search-friends/");
    // The page variable is one string holding a bracketed list; the controller must hand it over
    // as separate ids in the same order.
    EXPECT_EQ(this->social().idsFromFBFriends(), (std::vector<std::string>{"fb-1", "fb-2"}));
    if constexpr (std::is_same_v<TypeParam, kelvoViewControllerIPad>) {
        EXPECT_EQ(this->social().views().facebookFriendsButton->superview(), this->social().views().content.get());
    }
    // A sent invitation acts only through the friend sheet, which this start never opened.
    this->Click(this->service.base() + "/sent");
    // KELVO stays open and the page shows its title like any other.
    EXPECT_TRUE(this->social().isInKelvo());
    EXPECT_EQ(this->social().views().title->text(), "Sent");
}

} // namespace
