#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

// One resolved host, shaped like the system resolver's record: the looked-up name, the address type
// (0), the address length and the first address.
struct HostEntry {
    std::string name;
    int addressType = 0;
    int addressLength = 0;
    in_addr address{};
};

// Host names resolved off the frame: one look-up thread at a time fills a process-wide cache of
// kHostCacheSize names, least recently used first out. Callers ask on every frame until they get an entry.
class SockUtility {
public:
    static constexpr int kHostCacheSize = 10;
    static constexpr int64_t kLookupSpacingMs = 2000;
    static constexpr size_t kMaxNameLength = 1024;

    using ReachabilityCheck = bool (*)();
    using Resolver = bool (*)(const char* name, in_addr& address);

    // The cached entry of the name, or null: while the network is unreachable, while a look-up runs,
    // within 2000 ms of the last look-up's start, or while the look-up this call starts runs. A dotted
    // address answers at once without a look-up.
    static std::shared_ptr<const HostEntry> GetHostByName(const char* name);
    // Frees every entry (the game calls it when it leaves the online mode).
    static void ClearHostCache();

    // Whether the network can be reached: the game installs its Wi-Fi or internet check. Null restores
    // the default, the platform's reachability of any route.
    static void SetReachabilityCheck(ReachabilityCheck check);
    // The blocking look-up the thread runs (the platform's IPv4 resolver by default; tests put their own).
    static void SetResolver(Resolver resolver);

    static bool IsLookupRunning();
    static int CachedHostCount();
};
