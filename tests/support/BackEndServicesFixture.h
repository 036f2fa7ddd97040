#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/ConfigurationComponent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKonlineLib/src/YsoldeComponent.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/BackEndServicesStandIn.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::testing {

// Tests against the back-end stand-in. The process's configuration client keeps the first locator
// address it hears, so one stand-in serves the whole suite; the suite starts the client empty (a suite
// before it may have left another address), each test starts the stand-in afresh, trusts the test CA,
// and finds the configuration in (fetched by the suite's first test).
class BackEndServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BKonlineLib::ServerConfig::Reset();
        s_sandbox = new tests::TempSandbox;
        s_certificates = new TestCertificates;
        if (TestCertificates::Make(s_sandbox->Temp() / "certificates", *s_certificates)) {
            s_standIn = new BackEndServicesStandIn(*s_certificates);
        }
    }
    static void TearDownTestSuite() {
        // The address of the stand-in, gone with the suite, stays for no other test.
        BKonlineLib::ServerConfig::Reset();
        delete s_standIn;
        delete s_certificates;
        delete s_sandbox;
        s_standIn = nullptr;
    }
    void SetUp() override {
        platform::app::RunLoopClock::useVirtualTime(0.0);
        SockUtility::SetReachabilityCheck([] { return true; });
        ASSERT_NE(s_standIn, nullptr);
        ASSERT_TRUE(s_standIn->isRunning());
        m_standIn = s_standIn;
        m_standIn->reset();
        BKBaseLib::sConfiguration().SetCAFileFullPath(s_certificates->caPath.c_str());
        ServerConfigStore::Instance().SetBundleSetting("YsoldeHost", m_standIn->configHost());
        ServerConfigStore::Instance().SetBundleSetting("BackEndClientId1", "1224");
        ServerConfigStore::Instance().SetBundleSetting("BackEndClientId2", "25828");
        BKonlineLib::YsoldeComponent& config = BKonlineLib::ServerConfig::Instance();
        if (config.GetMerrowUrl().empty()) {
            ASSERT_TRUE(config.Initialize(BKonlineLib::AuthorizeParam(1224, 25828, "1.0", "ios", "", "", "", ""), 8));
            ASSERT_TRUE(eventually([&] {
                config.Update();
                return !config.GetMerrowUrl().empty();
            }));
        }
    }
    void TearDown() override {
        if (BKonlineLib::ServerConfig::Instance().GetHttp() != nullptr) {
            BKonlineLib::ServerConfig::Instance().GetHttp()->Close();
        }
        if (m_standIn != nullptr) {
            m_standIn->reset();
        }
        BKBaseLib::Log::SetLogLevel(3);
        BKBaseLib::sConfiguration().SetCAFileFullPath(nullptr);
        ASSERT_TRUE(eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().ClearBundleSettings();
        SockUtility::SetReachabilityCheck(nullptr);
        platform::app::RunLoopClock::useSystemTime();
    }

    // The HTTPS request sent last, as "METHOD /path?query".
    std::string LastRequest() const {
        const std::vector<std::string> all = m_standIn->requests();
        return all.empty() ? "" : all.back();
    }

    static inline tests::TempSandbox* s_sandbox = nullptr;
    static inline TestCertificates* s_certificates = nullptr;
    static inline BackEndServicesStandIn* s_standIn = nullptr;
    BackEndServicesStandIn* m_standIn = nullptr;
};

} // namespace vesk::testing
