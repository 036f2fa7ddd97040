/*
 * Keeps the library's single instance and the lifetime of the requests and connections it hands
 * out. Initialize must succeed before anything can be created. The create methods register an
 * object with one reference for the caller, the destroy methods only drop that reference, and
 * Update later deletes what reports that it can be deleted. Update runs on the library's own
 * thread if the settings ask for one. m_lock guards the registries and the settings, and
 * g_instanceLock the making and destroying of the instance.
 */
#include "bkwebtools/source/BkWebTools.h"

#include "bkwebtools/source/GarbageCollector.h"
#include "bkwebtools/source/Thread.h"
#include "bkwebtools/source/UrlConnection.h"
#include "bkwebtools/source/UrlRequest.h"

#include "platform/app/NSBundle.h"
#include "platform/device/DeviceSettings.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

namespace bkwt {

namespace {

std::mutex g_instanceLock;
std::atomic<BkWebTools*> g_instance{nullptr};
// Belongs to the process, not to an instance, and is atomic so that IsInitialized can be asked
// without m_lock.
std::atomic<bool> g_initialized{false};

} // namespace

BkWebToolsSettings::BkWebToolsSettings() {
    BkWebTools::ReadDeviceInfo(applicationName, applicationVersion, systemName, systemVersion, deviceModel);
}

BkWebTools::BkWebTools() {
    ReadDeviceInfo(m_applicationName, m_applicationVersion, m_systemName, m_systemVersion, m_deviceModel);
}

BkWebTools::~BkWebTools() {
    if (IsInitialized()) {
        Terminate();
    }
    // What is already released goes with the instance; an object still held or running stays with its
    // holder (its registry entry goes).
    DeleteReleased(m_connections);
    DeleteReleased(m_requests);
}

BkWebTools* BkWebTools::GetInstance() {
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished object. The second test under the lock keeps two first callers from making two
    // instances.
    if (BkWebTools* instance = g_instance.load(std::memory_order_acquire)) {
        return instance;
    }
    std::lock_guard<std::mutex> hold(g_instanceLock);
    if (g_instance.load(std::memory_order_relaxed) == nullptr) {
        // Once per process and before any of the library's threads: libcurl's global set-up is not
        // safe to run beside other threads using it.
        static const CURLcode curlReady = curl_global_init(CURL_GLOBAL_DEFAULT);
        (void)curlReady;
        g_instance.store(New<BkWebTools>("GetInstance", SourcePosition::Here()), std::memory_order_release);
    }
    return g_instance.load(std::memory_order_relaxed);
}

bool BkWebTools::IsInitialized() {
    return g_initialized.load(std::memory_order_acquire);
}

bool BkWebTools::DestroyInstance() {
    std::lock_guard<std::mutex> hold(g_instanceLock);
    BkWebTools* instance = g_instance.load(std::memory_order_acquire);
    if (instance == nullptr || !instance->CanBeDeleted()) {
        return false;
    }
    // The thread works on this instance, so it must be joined before the instance is deleted. The
    // garbage collector goes last because Update uses it too.
    instance->Terminate();
    Delete(instance);
    g_instance.store(nullptr, std::memory_order_release);
    GarbageCollector::DestroyInstance();
    return true;
}

std::string BkWebTools::ApplicationNameForBundleName(const std::string& bundleName) {
    const std::size_t dot = bundleName.find('.');
    // The name is taken from the first dot on, with the dot: "abc.def" gives ".def". A name
    // without a dot gives "iOSApp".
    return dot == std::string::npos ? std::string("iOSApp") : bundleName.substr(dot);
}

std::string BkWebTools::ApplicationVersionForBundleVersion(const std::string& bundleVersion) {
    return bundleVersion.empty() ? std::string("0.0") : bundleVersion;
}

bool BkWebTools::ReadDeviceInfo(std::string& applicationName, std::string& applicationVersion, std::string& systemName,
                                std::string& systemVersion, std::string& deviceModel) {
    // The bundle carries its executable's name and no version.
    applicationName = ApplicationNameForBundleName(platform::app::NSBundle::kExecutableName);
    applicationVersion = ApplicationVersionForBundleVersion("");
    const platform::device::DeviceSettings device = platform::device::GetDeviceSettings();
    systemName = "iOS";
    systemVersion = device.systemVersion;
    deviceModel = device.machine.substr(0, 256);
    return true;
}

// With the name "A" and version "1.0" the text starts with "A/1.0", followed by library, system
// and device model in brackets. An empty application name drops its version too, and the text then
// starts with a space.
std::string BkWebTools::ComposeUserAgent(const BkWebToolsSettings& settings) {
    std::string agent;
    if (!settings.applicationName.empty()) {
        agent += settings.applicationName + "/" + settings.applicationVersion;
    }
    agent += std::string(" ") + kLibraryName + "/" + kLibraryVersion;
    agent += " " + settings.systemName + "/" + settings.systemVersion;
    agent += " (" + settings.deviceModel + ")";
    return agent;
}

bool BkWebTools::Initialize(const BkWebToolsSettings& settings) {
    MutexLock hold(m_lock);
    // A second call changes nothing: the first settings stay in force until Terminate.
    if (IsInitialized()) {
        return false;
    }
    // OpenSSL 3 locks for itself: no locking callbacks are installed.
    m_userAgent = ComposeUserAgent(settings);
    m_startThread = settings.startThread;
    m_sleepPeriod = settings.sleepPeriod;
    m_threadPriority = settings.threadPriority;
    m_applicationName = settings.applicationName;
    m_applicationVersion = settings.applicationVersion;
    m_systemName = settings.systemName;
    m_systemVersion = settings.systemVersion;
    m_deviceModel = settings.deviceModel;
    if (m_startThread) {
        m_thread = New<Thread>("Initialize", SourcePosition::Here(), &BkWebTools::ThreadMain, static_cast<void*>(this),
                               nullptr, kThreadName);
        if (m_thread == nullptr) {
            return false;
        }
        // Set before the start, because ThreadMain tests it first and would otherwise return at
        // once.
        m_running.store(true, std::memory_order_release);
        m_thread->Start(m_threadPriority);
    }
    g_initialized.store(true, std::memory_order_release);
    return true;
}

bool BkWebTools::Terminate() {
    // Cleared before waiting for the lock, so the thread can already leave its loop. Join then
    // waits for at most the current pass and one sleep period.
    m_running.store(false, std::memory_order_release);
    MutexLock hold(m_lock);
    if (m_thread != nullptr) {
        // The thread's pass never blocks on the lock (TryLock), so joining under it cannot deadlock.
        m_thread->Join();
        Delete(m_thread);
        m_thread = nullptr;
    }
    // From here on the create methods return null and the destroy methods false until the next
    // Initialize. The registries keep their entries.
    g_initialized.store(false, std::memory_order_release);
    return true;
}

void BkWebTools::ThreadMain(void* instance, void*) {
    auto* tools = static_cast<BkWebTools*>(instance);
    while (tools->m_running.load(std::memory_order_acquire)) {
        tools->Update();
        Sleep(tools->m_sleepPeriod);
    }
}

UrlRequest* BkWebTools::CreateUrlRequest(const std::string& outputPath) {
    MutexLock hold(m_lock);
    if (!IsInitialized()) {
        return nullptr;
    }
    UrlRequest* request = New<UrlRequest>("CreateUrlRequest", SourcePosition::Here(), outputPath);
    if (request == nullptr) {
        return nullptr;
    }
    // This is the caller's reference, which DestroyUrlRequest gives back. m_lock is held from
    // creation to registration, so no Update pass comes between.
    request->AddRef();
    m_requests.emplace(request, request);
    return request;
}

UrlConnection* BkWebTools::CreateUrlConnection(UrlConnectionSettings& settings) {
    MutexLock hold(m_lock);
    if (!IsInitialized()) {
        return nullptr;
    }
    // Written into the caller's own settings object, replacing a user agent set there.
    settings.userAgent = m_userAgent;
    UrlConnection* connection = New<UrlConnection>("CreateUrlConnection", SourcePosition::Here(), settings);
    if (connection == nullptr) {
        return nullptr;
    }
    connection->AddRef();
    m_connections.emplace(connection, connection);
    return connection;
}

bool BkWebTools::DestroyUrlRequest(UrlRequest* request) {
    MutexLock hold(m_lock);
    if (!IsInitialized() || request == nullptr) {
        return false;
    }
    // Nothing is deleted here: the object may still be in use, for instance by a connection that
    // holds the request. A later Update deletes it once CanBeDeleted agrees.
    request->Release();
    return true;
}

bool BkWebTools::DestroyUrlConnection(UrlConnection* connection) {
    MutexLock hold(m_lock);
    if (!IsInitialized() || connection == nullptr) {
        return false;
    }
    connection->Release();
    return true;
}

template <typename T> void BkWebTools::DeleteReleased(Registry<T>& registry) {
    // Keys are collected first because erasing inside the loop would invalidate its iterator. Each
    // is then looked up again, so a key no longer registered is passed over.
    std::vector<T*, SAllocator<T*>> released;
    for (const auto& [key, object] : registry) {
        if (object->CanBeDeleted()) {
            released.push_back(key);
        }
    }
    for (T* key : released) {
        const auto entry = registry.find(key);
        if (entry != registry.end()) {
            Delete(entry->second);
            registry.erase(entry);
        }
    }
}

void BkWebTools::Update() {
    // If another thread holds the lock, this pass is skipped and the work waits for the next one.
    // Blocking here would deadlock with Terminate, which joins the thread while holding m_lock.
    if (!m_lock.TryLock()) {
        return;
    }
    if (IsInitialized()) {
        // Connections first: deleting one drops the reference it may hold on a request.
        DeleteReleased(m_connections);
        DeleteReleased(m_requests);
    }
    // Runs even when the library is not initialized, unlike the deletions above.
    GarbageCollector::GetInstance()->Update();
    m_lock.Unlock();
}

std::size_t BkWebTools::GetConnectionCount() {
    MutexLock hold(m_lock);
    return m_connections.size();
}

std::size_t BkWebTools::GetRequestCount() {
    MutexLock hold(m_lock);
    return m_requests.size();
}

} // namespace bkwt
