#pragma once

#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/UIAlertView.h"
#include "platform/net/HostAddressMapping.h"
#include "platform/net/TrustAnchors.h"
#include "platform/social/ABAddressBook.h"
#include "platform/ui/TextMetrics.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/SocialStandIn.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace kelvo_tests {

// The social feature of one build started against the social web application's stand-in (HTTPS with
// the test CA, its host mapped to loopback), the address book in the sandbox, and texts measured with
// the fixed-advance metrics (10 points a character at 17 points), so that strip numbers are exact.
template <class Controller> class KelvoComposerTest : public ::testing::Test {
protected:
    static constexpr bool kPad = std::is_same_v<Controller, kelvoViewControllerIPad>;
    static constexpr float kAdvancePerPoint = 10.0f / 17.0f;

    void SetUp() override {
        ASSERT_TRUE(service.isRunning());
        platform::net::SetTrustAnchorFile(certificates.caPath);
        platform::net::SetHostAddressMapping(vesk::testing::SocialStandIn::kHost, "127.0.0.1");
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        platform::social::ABAddressBook::SetFolder(sandbox.Root().string());
        platform::ui::SetTextMetrics(std::make_shared<platform::ui::FixedAdvanceTextMetrics>(kAdvancePerPoint));
        WriteKelvoBundle(sandbox, service.base());
        gameView->initWithFrame(platform::app::CGRect{0, 0, 480, 320});
        service.setPage("/kelvo/", "Home");
    }
    void TearDown() override {
        social().quitKELVO();
        platform::app::UIAlertView::dismissAll();
        platform::ui::SetTextMetrics(nullptr);
        platform::social::ABAddressBook::SetFolder("");
        platform::app::NSBundle::setSandboxDirectory("");
        platform::net::ClearHostAddressMappings();
        platform::net::SetTrustAnchorFile("");
    }

    static Controller& social() { return Controller::sharedSingleton(); }
    void Start() {
        if constexpr (kPad) {
            social().startKELVO(0, gameView.get(), nullptr, "", 1, false);
        } else {
            social().startKELVO(0, gameView.get(), nullptr, "", false);
        }
        WaitForTop();
    }
    void WaitForTop() {
        ASSERT_TRUE(platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [] { return !social().views().webViews.back()->isLoading(); }, 20.0));
    }
    // Runs the main loop until the stand-in has seen a request for the path (true) or 20 s passed.
    bool WaitForRequest(const std::string& path, int count = 1) {
        return platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [&] {
                int seen = 0;
                for (const auto& request : service.requests()) {
                    seen += request.path == path && request.method == "POST" ? 1 : 0;
                }
                return seen >= count;
            },
            20.0);
    }
    bool RunUntil(const std::function<bool()>& done) {
        return platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(done, 20.0);
    }
    // The message of the one alert shown, then it is closed; "" when none (or more than one) shows.
    static std::string TakeAlert() {
        const auto alerts = platform::app::UIAlertView::visibleAlerts();
        platform::app::UIAlertView::dismissAll();
        return alerts.size() == 1 ? alerts[0]->message() : std::string();
    }

    tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates = MakeCertificates();
    vesk::testing::SocialStandIn service{{certificates.server.certificatePath, certificates.server.keyPath}, "K3yK3yK3"};
    std::shared_ptr<platform::app::UIView> gameView = std::make_shared<platform::app::UIView>();

private:
    vesk::testing::TestCertificates MakeCertificates() {
        vesk::testing::TestCertificates made;
        EXPECT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Root() / "certificates", made));
        return made;
    }
};

using KelvoBuilds = ::testing::Types<kelvoViewController, kelvoViewControllerIPad>;

} // namespace kelvo_tests
