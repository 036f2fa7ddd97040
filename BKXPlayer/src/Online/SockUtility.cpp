/*
 * Resolves host names without blocking the caller. GetHostByName answers from the cache or starts
 * a detached thread in RunLookup, which resolves the name, stores the entry and marks itself
 * finished; the caller gets null meanwhile and asks again later. The cache and the look-up state
 * share one mutex, while the two replaceable functions are atomics read at each use.
 */
#include "BKXPlayer/src/Online/SockUtility.h"

#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/net/HostLookup.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/SocketCore.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct CachedHost {
    // Shared ownership keeps an entry alive for a caller that still holds it after it is evicted
    // or the cache is cleared.
    std::shared_ptr<const HostEntry> entry;
    uint64_t lastUse = 0;
};

// Shared by the frame thread and the look-up thread.
struct HostCache {
    // Guards all the members below.
    std::mutex lock;
    std::vector<CachedHost> entries;
    uint64_t useCounter = 0;
    bool lookupRunning = false;
    // Tells "no look-up yet" from a start time of 0, so the first look-up is not held back by the
    // spacing.
    bool lookupStarted = false;
    int64_t lookupStart = 0;
};

HostCache& Cache() {
    static HostCache cache;
    return cache;
}

std::atomic<SockUtility::ReachabilityCheck> g_reachabilityCheck{nullptr};
std::atomic<SockUtility::Resolver> g_resolver{nullptr};

// The name is taken by value because the thread can outlive the caller's text.
void RunLookup(std::string name) {
    const SockUtility::Resolver resolver = g_resolver.load(std::memory_order_acquire);
    in_addr address{};
    const bool resolved =
        resolver != nullptr ? resolver(name.c_str(), address) : platform::net::ResolveIPv4(name.c_str(), address);
    // The lock is taken only after the blocking resolve, so callers on the frame thread do not
    // wait for the network. A failed look-up stores nothing, and the name can be tried again once
    // the spacing has passed.
    HostCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (resolved) {
        auto entry = std::make_shared<HostEntry>();
        entry->name = name;
        entry->addressLength = static_cast<int>(sizeof(in_addr));
        entry->address = address;
        if (cache.entries.size() >= static_cast<size_t>(SockUtility::kHostCacheSize)) {
            // Finds the entry with the smallest use number: among 4, 9 and 2, the one with 2 goes.
            auto oldest = cache.entries.begin();
            for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
                if (it->lastUse < oldest->lastUse) {
                    oldest = it;
                }
            }
            cache.entries.erase(oldest);
        }
        cache.entries.push_back({std::move(entry), ++cache.useCounter});
    }
    // Reset under the same lock that added the entry, so a caller who sees no look-up running can
    // already find the result.
    cache.lookupRunning = false;
}

} // namespace

std::shared_ptr<const HostEntry> SockUtility::GetHostByName(const char* name) {
    const ReachabilityCheck check = g_reachabilityCheck.load(std::memory_order_acquire);
    // Checked first, so even a cached name or a dotted address gives null while the network is
    // unreachable.
    if (!(check != nullptr ? check() : platform::net::IsAnyRouteReachable())) {
        return nullptr;
    }
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > kMaxNameLength) {
        XP_API_LOG("SockUtility::GetHostByName server name invalid.\n");
        return nullptr;
    }
    in_addr dotted{};
    if (platform::net::ParseDottedAddress(name, dotted)) {
        // Made anew on each call and never cached, so dotted addresses take no place from
        // looked-up names.
        auto entry = std::make_shared<HostEntry>();
        entry->name = name;
        entry->addressLength = static_cast<int>(sizeof(in_addr));
        entry->address = dotted;
        return entry;
    }
    HostCache& cache = Cache();
    // Held to the end of the function, so two callers cannot both find no look-up running and
    // start one each.
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.lookupRunning) {
        XP_API_LOG("SockUtility::GetHostByName he gethostbyname thread is running.\n");
        return nullptr;
    }
    for (CachedHost& cached : cache.entries) {
        if (cached.entry->name == name) {
            cached.lastUse = ++cache.useCounter;
            return cached.entry;
        }
    }
    const int64_t now = XP_API_GET_TIME_MS();
    // The spacing covers all names together: after a start at 5000, a call at 6999 gets null and
    // one at 7000 may start the next.
    if (cache.lookupStarted && now - cache.lookupStart < kLookupSpacingMs) {
        return nullptr;
    }
    // The host name is not logged: it comes from the settings.
    XP_API_LOG("SockUtility::GetHostByName start get server.\n");
    cache.lookupStarted = true;
    cache.lookupStart = now;
    cache.lookupRunning = true;
    try {
        std::thread(RunLookup, std::string(name)).detach();
    } catch (const std::system_error& error) {
        XP_API_LOG("SockUtility::GetHostByName pthread_create failed:%d.\n", error.code().value());
        // Without this reset, each later call would return at the running check. The start time
        // stays, so the next try still waits out the spacing.
        cache.lookupRunning = false;
    }
    return nullptr;
}

void SockUtility::ClearHostCache() {
    HostCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.entries.clear();
    // Lets the next look-up start at once. lookupRunning is left as it is, since a running thread
    // goes on and will still add its entry to the emptied cache.
    cache.lookupStarted = false;
    cache.lookupStart = 0;
}

void SockUtility::SetReachabilityCheck(ReachabilityCheck check) {
    g_reachabilityCheck.store(check, std::memory_order_release);
}

void SockUtility::SetResolver(Resolver resolver) {
    g_resolver.store(resolver, std::memory_order_release);
}

bool SockUtility::IsLookupRunning() {
    HostCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    return cache.lookupRunning;
}

int SockUtility::CachedHostCount() {
    HostCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    return static_cast<int>(cache.entries.size());
}
