#pragma once

#include "bkwebtools/source/Memory.h"
#include "bkwebtools/source/Mutex.h"
#include "bkwebtools/source/RefCounted.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace bkwt {

class Thread;
class UrlConnection;
class UrlRequest;
struct UrlConnectionSettings;

// The argument of BkWebTools::Initialize; the texts default to what ReadDeviceInfo reads.
struct BkWebToolsSettings {
    BkWebToolsSettings();

    bool startThread = true;
    int sleepPeriod = 100; // milliseconds between the library thread's passes
    int threadPriority = 1;
    std::string applicationName;
    std::string applicationVersion;
    std::string systemName;
    std::string systemVersion;
    std::string deviceModel;
};

// The process-wide web-tools object: it creates, owns and reclaims every request and connection it hands
// out, composes the user agent, and runs the library thread ("BkWebToolsThread"), whose passes delete
// released objects and the deferred shared objects (GarbageCollector).
// Use: GetInstance, AddRef, Initialize when not IsInitialized, create / use / destroy requests and
// connections, then Release and DestroyInstance.
class BkWebTools : public RefCounted {
public:
    static constexpr const char* kLibraryName = "BkWebTools";
    static constexpr const char* kLibraryVersion = "1.0";
    static constexpr const char* kThreadName = "BkWebToolsThread";

    // Creates the instance on the first call; libcurl's global state is set up then, before any thread
    // of the library exists.
    static BkWebTools* GetInstance();
    static bool IsInitialized();
    // Terminates and deletes the instance, then the deferred-release collector; false, and nothing
    // changed, while a reference on the instance is held.
    static bool DestroyInstance();

    bool CanBeDeleted() const override { return GetRefCount() < 1; }

    // Composes the user agent, copies the settings and starts the library thread when asked; false, and
    // nothing changed, when already initialised.
    bool Initialize(const BkWebToolsSettings& settings);
    // Stops and joins the library thread and marks the library uninitialised; the registries keep
    // their objects.
    bool Terminate();

    // A new request with one reference for the caller; an empty path keeps the body in memory. None
    // while uninitialised.
    UrlRequest* CreateUrlRequest(const std::string& outputPath = std::string());
    // A new connection with one reference for the caller; the library's user agent is copied into the
    // settings first. None while uninitialised.
    UrlConnection* CreateUrlConnection(UrlConnectionSettings& settings);
    // Drop the caller's reference; the library thread deletes the object once it is deletable.
    bool DestroyUrlRequest(UrlRequest* request);
    bool DestroyUrlConnection(UrlConnection* connection);

    // One pass of the library thread: deletes deletable connections and requests, then runs the
    // collector. Skipped when the library lock is busy. Tests that switch the thread off call it.
    void Update();

    const std::string& GetUserAgent() const { return m_userAgent; }
    std::size_t GetConnectionCount();
    std::size_t GetRequestCount();

    // The five device texts: the application's name and version from the bundle, the system's name
    // ("iOS") and version and the device model from the device.
    static bool ReadDeviceInfo(std::string& applicationName, std::string& applicationVersion, std::string& systemName,
                               std::string& systemVersion, std::string& deviceModel);
    // The application's name for a bundle name: its tail from the first '.' on, else "iOSApp"; the
    // version "0.0" when the bundle has none.
    static std::string ApplicationNameForBundleName(const std::string& bundleName);
    static std::string ApplicationVersionForBundleVersion(const std::string& bundleVersion);
    // "<app name>/<app version> BkWebTools/1.0 <system>/<version> (<model>)"; without an application
    // name the text begins with " BkWebTools/".
    static std::string ComposeUserAgent(const BkWebToolsSettings& settings);

private:
    template <typename T> using Registry = std::map<T*, T*, std::less<>, SAllocator<std::pair<T* const, T*>>>;

    template <typename T, typename... Args> friend T* New(const char*, SourcePosition, Args&&...);
    template <typename T> friend void Delete(T*);

    BkWebTools();
    ~BkWebTools() override;

    static void ThreadMain(void* instance, void* unused);
    template <typename T> void DeleteReleased(Registry<T>& registry);

    Registry<UrlConnection> m_connections;
    Registry<UrlRequest> m_requests;
    bool m_startThread = true;
    int m_sleepPeriod = 100;
    int m_threadPriority = 1;
    std::string m_applicationName;
    std::string m_applicationVersion;
    std::string m_systemName;
    std::string m_systemVersion;
    std::string m_deviceModel;
    std::string m_userAgent;
    Mutex m_lock;
    Thread* m_thread = nullptr;
    std::atomic<bool> m_running{false};
};

} // namespace bkwt
