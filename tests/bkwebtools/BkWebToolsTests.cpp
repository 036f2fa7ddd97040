/*
 * Takes the web tools singleton through its life, from composing the user agent to the last
 * release. Requests and connections are made by the initialized instance, and destroying one only
 * gives up a reference; the deletion comes in a later pass, run by Update or by the library's own
 * thread. A connection holds its request, so a request can outlast its own release. To check
 * allocation tags, a hook put in at link time copies them into a list, guarded by a mutex and
 * filled only while recording is on.
 */
#include "WebToolsTestSupport.h"

#include "bkwebtools/source/GarbageCollector.h"
#include "bkwebtools/source/Memory.h"
#include "bkwebtools/source/UrlConnectionSettings.h"
#include "platform/device/DeviceSettings.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// Records the tags of the library's allocations: the suite wraps the hook at link time.
namespace {

// The names are copied into strings, so a tag does not depend on how long the caller's pointers
// stay valid.
struct AllocationTag {
    std::string file;
    std::string function;
    int line;
    int hint;
};

// Guards both variables below, since an allocation need not come from the test's own thread.
std::mutex g_tagLock;
// Off except in the tag test, so that the other tests do not fill the list.
bool g_recording = false;
std::vector<AllocationTag> g_tags;

} // namespace

// With the linker's wrap option, calls to the symbol go to the __wrap_ function, and the __real_
// name reaches the original. The rest of the name is the mangled C++ signature, so a changed
// parameter type changes the symbol and these two declarations must follow. The extern "C" keeps
// the names from being mangled a second time.
extern "C" void* __real__Z16VantorAllocDebugmN6vantor6memory13E_MEMORY_HINTEPKcS3_i(std::size_t size,
                                                                                    vantor::memory::E_MEMORY_HINT hint,
                                                                                    const char* file,
                                                                                    const char* function, int line);

extern "C" void* __wrap__Z16VantorAllocDebugmN6vantor6memory13E_MEMORY_HINTEPKcS3_i(std::size_t size,
                                                                                    vantor::memory::E_MEMORY_HINT hint,
                                                                                    const char* file,
                                                                                    const char* function, int line) {
    {
        // The lock covers the recording alone and is dropped before the real allocation runs.
        std::lock_guard<std::mutex> hold(g_tagLock);
        if (g_recording) {
            // A null name becomes an empty text, because building a std::string from a null
            // pointer is undefined.
            g_tags.push_back({file != nullptr ? file : "", function != nullptr ? function : "", line, hint});
        }
    }
    return __real__Z16VantorAllocDebugmN6vantor6memory13E_MEMORY_HINTEPKcS3_i(size, hint, file, function, line);
}

namespace {

using bkwt::BkWebTools;
using bkwt::BkWebToolsSettings;
using bkwt::testing::WebToolsSession;

TEST(BkWebTools, ComposesTheUserAgentFromBundleAndDevice) {
    struct Case {
        std::string bundleName;
        std::string bundleVersion;
        std::string agent;
    };
    // The name is what follows the first part of the bundle name, with its dot: "com.maker.game"
    // gives ".maker.game". Without a dot it falls back to "iOSApp", and an empty version becomes
    // "0.0".
    const Case cases[] = {
        {"a.b", "", ".b/0.0 BkWebTools/1.0 iOS/V (M)"},
        {"ab", "2.1", "iOSApp/2.1 BkWebTools/1.0 iOS/V (M)"},
        {"com.maker.game", "3", ".maker.game/3 BkWebTools/1.0 iOS/V (M)"},
    };
    for (const Case& c : cases) {
        BkWebToolsSettings settings;
        settings.applicationName = BkWebTools::ApplicationNameForBundleName(c.bundleName);
        settings.applicationVersion = BkWebTools::ApplicationVersionForBundleVersion(c.bundleVersion);
        settings.systemVersion = "V";
        settings.deviceModel = "M";
        EXPECT_EQ(BkWebTools::ComposeUserAgent(settings), c.agent);
    }
    BkWebToolsSettings nameless;
    // The name has to be cleared by hand, as it defaults to "iOSApp". Without a name the slash and
    // the version go too, and the agent begins with the blank.
    nameless.applicationName.clear();
    nameless.systemVersion = "V";
    nameless.deviceModel = "M";
    EXPECT_EQ(BkWebTools::ComposeUserAgent(nameless), " BkWebTools/1.0 iOS/V (M)");
}

TEST(BkWebTools, ReadsTheDeviceFromItsSettings) {
    platform::device::DeviceSettings device;
    device.systemVersion = "7.0.4";
    device.machine = "iPad3,4";
    platform::device::SetDeviceSettings(device);
    // The device is read when the settings are constructed. It must therefore be set before this
    // line, and it can be reset right after without changing the values checked below.
    BkWebToolsSettings settings;
    platform::device::ResetDeviceSettings();
    EXPECT_EQ(settings.applicationName, "iOSApp");
    EXPECT_EQ(settings.applicationVersion, "0.0");
    EXPECT_EQ(settings.systemName, "iOS");
    EXPECT_EQ(settings.systemVersion, "7.0.4");
    EXPECT_EQ(settings.deviceModel, "iPad3,4");
    EXPECT_TRUE(settings.startThread);
    EXPECT_EQ(settings.sleepPeriod, 100);
    EXPECT_EQ(settings.threadPriority, 1);
}

TEST(BkWebTools, RefusesUseBeforeInitializeAndASecondInitialize) {
    BkWebTools* tools = BkWebTools::GetInstance();
    // This reference, taken before Initialize, is what makes the first DestroyInstance below fail.
    tools->AddRef();
    EXPECT_FALSE(BkWebTools::IsInitialized());
    EXPECT_EQ(tools->CreateUrlRequest(), nullptr);
    bkwt::UrlConnectionSettings connectionSettings;
    EXPECT_EQ(tools->CreateUrlConnection(connectionSettings), nullptr);
    EXPECT_FALSE(tools->DestroyUrlRequest(nullptr));

    BkWebToolsSettings first = WebToolsSession::Settings();
    first.applicationName = "First";
    ASSERT_TRUE(tools->Initialize(first));
    // Taken as a copy, so the comparison after the refused second Initialize is with the earlier
    // text and not with itself.
    const std::string agent = tools->GetUserAgent();
    BkWebToolsSettings second = first;
    second.applicationName = "Second";
    EXPECT_FALSE(tools->Initialize(second));
    EXPECT_EQ(tools->GetUserAgent(), agent);

    connectionSettings.userAgent = "caller's own";
    // The settings are passed by reference and written to: the caller's agent text is gone after
    // the call.
    bkwt::UrlConnection* connection = tools->CreateUrlConnection(connectionSettings);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connectionSettings.userAgent, agent) << "the library's agent overwrites the caller's";
    EXPECT_TRUE(tools->DestroyUrlConnection(connection));

    EXPECT_FALSE(BkWebTools::DestroyInstance()) << "a reference is held";
    EXPECT_EQ(BkWebTools::GetInstance(), tools);
    // The connection destroyed above is deleted in this pass. The reference has to be released
    // next, or the instance could not be destroyed.
    tools->Update();
    EXPECT_EQ(tools->GetConnectionCount(), 0u);
    tools->Release();
    EXPECT_TRUE(BkWebTools::DestroyInstance());
    EXPECT_FALSE(BkWebTools::IsInitialized());
}

TEST(BkWebTools, DeletesReleasedObjectsOnlyInItsPasses) {
    WebToolsSession session;
    ASSERT_TRUE(session.initialized);
    bkwt::UrlRequest* request = session.tools->CreateUrlRequest();
    bkwt::UrlConnectionSettings settings;
    bkwt::UrlConnection* connection = session.tools->CreateUrlConnection(settings);
    ASSERT_NE(request, nullptr);
    ASSERT_NE(connection, nullptr);
    // Nothing is sent to this address, since the connection is never started.
    ASSERT_TRUE(request->SetUrl("http://127.0.0.1:1/", 0));
    ASSERT_TRUE(connection->SetRequest(request, nullptr));
    EXPECT_TRUE(session.tools->DestroyUrlRequest(request));
    session.tools->Update();
    EXPECT_EQ(session.tools->GetRequestCount(), 1u) << "the connection still holds the request";

    // A connection destroyed before it started drops the request it held.
    EXPECT_TRUE(session.tools->DestroyUrlConnection(connection));
    // This pass deletes the connection, which lets go of the request. The request may thus lose
    // its last reference only during the pass, so the test grants it a second one before it looks.
    session.tools->Update();
    EXPECT_EQ(session.tools->GetConnectionCount(), 0u);
    session.tools->Update();
    EXPECT_EQ(session.tools->GetRequestCount(), 0u);
}

TEST(BkWebTools, ConnectionReleasedWhileRunningGoesInTheFirstPassAfterItStops) {
    WebToolsSession session;
    {
        // The server sends the body and then stalls, which keeps the transfer running for as long
        // as the server lives. The enclosing block decides when that ends.
        vesk::testing::LocalHttpServer server([](const vesk::testing::LocalHttpServer::Exchange&) {
            vesk::testing::LocalHttpServer::Reply reply;
            reply.body = "first part";
            reply.stallAfterBody = true;
            return reply;
        });
        bkwt::UrlConnectionSettings settings;
        bkwt::UrlConnection* connection = session.tools->CreateUrlConnection(settings);
        bkwt::UrlRequest* request = session.tools->CreateUrlRequest();
        ASSERT_TRUE(request->SetUrl((server.base() + "/stall").c_str(), 0));
        ASSERT_TRUE(connection->SetRequest(request, nullptr));
        // From here on the connection alone holds the request.
        session.tools->DestroyUrlRequest(request);
        ASSERT_TRUE(connection->StartRequest());
        // Waits until the request has reached the server, so that the connection is released in
        // the middle of a transfer and not before it began.
        ASSERT_TRUE(vesk::testing::eventually([&server] { return server.requestCount() == 1; }));
        session.tools->DestroyUrlConnection(connection);
        session.tools->Update();
        EXPECT_EQ(session.tools->GetConnectionCount(), 1u) << "still running";
        EXPECT_EQ(session.tools->GetRequestCount(), 1u);
    } // the server ends: the stalled transfer fails
    // The failure shows up at a time the test cannot know, so it polls, and each try runs a pass
    // of its own. Both counts are asked, because the request is free only once its connection is
    // gone.
    EXPECT_TRUE(vesk::testing::eventually([&session] {
        session.tools->Update();
        return session.tools->GetConnectionCount() == 0 && session.tools->GetRequestCount() == 0;
    }));
}

TEST(BkWebTools, LibraryThreadReclaimsReleasedObjects) {
    BkWebToolsSettings settings = WebToolsSession::Settings();
    settings.startThread = true;
    // Far shorter than the default of 100, to keep the wait below short.
    settings.sleepPeriod = 1;
    WebToolsSession session(settings);
    ASSERT_TRUE(session.initialized);
    bkwt::UrlRequest* request = session.tools->CreateUrlRequest();
    ASSERT_NE(request, nullptr);
    session.tools->DestroyUrlRequest(request);
    // The test calls no Update here, so it is the library's thread that must bring the count down.
    EXPECT_TRUE(vesk::testing::eventually([&session] { return session.tools->GetRequestCount() == 0; }));
}

TEST(BkWebTools, AllocationsCarryFileFunctionAndLine) {
    {
        std::lock_guard<std::mutex> hold(g_tagLock);
        g_tags.clear();
        // Switched on before the session exists, so the allocations of its start are recorded as
        // well.
        g_recording = true;
    }
    {
        WebToolsSession session;
        bkwt::UrlRequest* request = session.tools->CreateUrlRequest();
        session.tools->DestroyUrlRequest(request);
    }
    // The session has ended in the block above, before this lock is taken for the rest of the
    // test. The hook takes the same mutex, which is not recursive, so an allocation made through
    // it from here on would hang.
    std::lock_guard<std::mutex> hold(g_tagLock);
    g_recording = false;
    bool sawRequest = false;
    for (const AllocationTag& tag : g_tags) {
        EXPECT_EQ(tag.hint, bkwt::MH_ALIGN_ANY);
        EXPECT_GT(tag.line, 0);
        if (tag.function == "CreateUrlRequest") {
            sawRequest = true;
            // Searched for and not compared whole, as the recorded path may carry directories.
            EXPECT_NE(tag.file.find("BkWebTools.cpp"), std::string::npos) << tag.file;
        }
    }
    EXPECT_TRUE(sawRequest);
    // The loop checks nothing when the list is empty, so this guards against a hook that was never
    // reached.
    EXPECT_FALSE(g_tags.empty());
}

} // namespace
