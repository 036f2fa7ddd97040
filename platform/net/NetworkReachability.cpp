/*
 * Answers whether an address or host name can be reached, judging by the local interfaces alone:
 * no packet is sent and no name is resolved. A NetworkReachability object first looks for a
 * scripted answer under its target text and otherwise passes a fresh interface list to
 * ComputeReachabilityFlags. One registry holds the scripts and the scheduled objects, and its
 * mutex also guards each object's callback and run loops. SimulateReachabilityChange goes through
 * the scheduled objects and calls their callbacks with newly read flags.
 */
#include "platform/net/NetworkReachability.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace platform::net {

namespace {

constexpr uint32_t kLinkLocalNetwork = 0xA9FE0000; // 169.254.0.0
constexpr uint32_t kLinkLocalMask = 0xFFFF0000;
constexpr uint32_t kLoopbackNetwork = 0x7F000000; // 127.0.0.0
constexpr uint32_t kLoopbackMask = 0xFF000000;

// The script maps a target's text to its flags, and an empty optional means that reading them
// fails. The scheduled pointers are not owned: objects enter in scheduleWithRunLoop and leave when
// their last run loop is removed or they are destroyed.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::optional<uint32_t>> script;
    std::vector<NetworkReachability*> scheduled;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

bool isUsable(const NetworkInterface& entry) {
    // Both bits must be set, so the masked value is compared with the whole mask; a test against
    // zero would accept an interface that is up but not running.
    constexpr unsigned upAndRunning = IFF_UP | IFF_RUNNING;
    return (entry.flags & upAndRunning) == upAndRunning && (entry.flags & IFF_LOOPBACK) == 0 && entry.hasIPv4;
}

bool isLinkLocal(uint32_t address) {
    return (address & kLinkLocalMask) == kLinkLocalNetwork;
}

// Looks at all usable interfaces before choosing, so the order of the list does not matter. A
// broadcast route beats a point-to-point one, which beats link-local. For example, a
// point-to-point link alone gives 0x1 | 0x2 | 0x40000 = 0x40003, but with a routable broadcast
// interface beside it the answer is plain 0x2.
uint32_t anyRouteFlags(const std::vector<NetworkInterface>& interfaces) {
    bool broadcastRoute = false;
    bool pointToPointRoute = false;
    bool linkLocalOnly = false;
    for (const NetworkInterface& entry : interfaces) {
        if (!isUsable(entry)) {
            continue;
        }
        // Tested before the link type, so a point-to-point interface with a 169.254 address counts
        // as link-local only.
        if (isLinkLocal(entry.address)) {
            linkLocalOnly = true;
        } else if ((entry.flags & IFF_POINTOPOINT) != 0) {
            pointToPointRoute = true;
        } else {
            broadcastRoute = true;
        }
    }
    if (broadcastRoute) {
        return kReachabilityFlagReachable;
    }
    if (pointToPointRoute) {
        return kReachabilityFlagReachable | kReachabilityFlagTransientConnection | kReachabilityFlagIsWWAN;
    }
    if (linkLocalOnly) {
        return kReachabilityFlagReachable | kReachabilityFlagIsDirect;
    }
    return 0;
}

std::string dottedAddress(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return text;
}

} // namespace

RunLoopRef CurrentRunLoop() {
    // Only the address of this variable matters: each running thread has its own copy, so the
    // pointer tells threads apart.
    thread_local const char runLoopIdentity = 0;
    return &runLoopIdentity;
}

uint32_t ComputeReachabilityFlags(const std::vector<NetworkInterface>& interfaces, const std::string& hostName,
                                  const sockaddr_in* address) {
    // A host name takes precedence over an address, and since it is not resolved it can only ask
    // for any route.
    if (address == nullptr || !hostName.empty()) {
        return anyRouteFlags(interfaces);
    }
    const uint32_t target = ntohl(address->sin_addr.s_addr);
    if (target == 0) {
        return anyRouteFlags(interfaces);
    }
    // Loopback is answered before the interfaces are read, so it is reachable even with an empty
    // list.
    if ((target & kLoopbackMask) == kLoopbackNetwork) {
        return kReachabilityFlagReachable | kReachabilityFlagIsDirect;
    }
    const bool linkLocalTarget = isLinkLocal(target);
    for (const NetworkInterface& entry : interfaces) {
        if (!isUsable(entry)) {
            continue;
        }
        const bool onLocalLink = linkLocalTarget && (entry.flags & IFF_BROADCAST) != 0;
        const bool inSubnet = entry.netmask != 0 && (entry.address & entry.netmask) == (target & entry.netmask);
        if (onLocalLink || inSubnet) {
            return kReachabilityFlagReachable | kReachabilityFlagIsDirect;
        }
    }
    // A link-local target cannot go through a gateway, so without a matching interface it is
    // unreachable even when other routes exist.
    return linkLocalTarget ? 0 : anyRouteFlags(interfaces);
}

void ScriptReachabilityFlags(const std::string& target, uint32_t flags) {
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.script[target] = flags;
}

void ScriptUnreadableReachabilityFlags(const std::string& target) {
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.script[target] = std::nullopt;
}

void ClearReachabilityScript() {
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.script.clear();
}

NetworkReachability::NetworkReachability(std::string target, bool hasAddress, const sockaddr_in& address)
    : m_target(std::move(target)), m_hasAddress(hasAddress), m_address(address) {}

// The scheduled list holds raw pointers, so the object must take itself out before its memory
// goes.
NetworkReachability::~NetworkReachability() {
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::erase(state.scheduled, this);
}

std::unique_ptr<NetworkReachability> NetworkReachability::CreateWithAddress(const sockaddr_in& address) {
    if (address.sin_family != AF_INET) {
        return nullptr;
    }
    return std::unique_ptr<NetworkReachability>(new NetworkReachability(dottedAddress(address), true, address));
}

std::unique_ptr<NetworkReachability> NetworkReachability::CreateWithName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    return std::unique_ptr<NetworkReachability>(new NetworkReachability(name, false, sockaddr_in{}));
}

// A scripted answer wins over the interfaces. When the script marks the target unreadable, the
// result is false and flags keeps the caller's value. The lock ends before the interfaces are
// read, as that part needs no shared state.
bool NetworkReachability::getFlags(uint32_t& flags) const {
    {
        Registry& state = registry();
        const std::lock_guard<std::mutex> lock(state.mutex);
        const auto scripted = state.script.find(m_target);
        if (scripted != state.script.end()) {
            if (!scripted->second) {
                return false;
            }
            flags = *scripted->second;
            return true;
        }
    }
    flags = ComputeReachabilityFlags(ReadNetworkInterfaces(), m_hasAddress ? std::string() : m_target,
                                     m_hasAddress ? &m_address : nullptr);
    return true;
}

// Replaces any earlier callback; null turns delivery off while the object stays scheduled. The
// info pointer is handed back as it is and not owned.
bool NetworkReachability::setCallback(Callback callback, void* info) {
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    m_callback = callback;
    m_callbackInfo = info;
    return true;
}

bool NetworkReachability::scheduleWithRunLoop(RunLoopRef runLoop) {
    if (runLoop == nullptr) {
        return false;
    }
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // Scheduling twice on one run loop is accepted but stored once, so a single unschedule undoes
    // it. The object also appears once in the registry, however many run loops it has, and so gets
    // one call per change.
    if (std::find(m_runLoops.begin(), m_runLoops.end(), runLoop) == m_runLoops.end()) {
        m_runLoops.push_back(runLoop);
    }
    if (std::find(state.scheduled.begin(), state.scheduled.end(), this) == state.scheduled.end()) {
        state.scheduled.push_back(this);
    }
    return true;
}

bool NetworkReachability::unscheduleFromRunLoop(RunLoopRef runLoop) {
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (std::erase(m_runLoops, runLoop) == 0) {
        return false;
    }
    // The object stays registered until its last run loop is gone.
    if (m_runLoops.empty()) {
        std::erase(state.scheduled, this);
    }
    return true;
}

void SimulateReachabilityChange() {
    struct Delivery {
        NetworkReachability* target;
        NetworkReachability::Callback callback;
        void* info;
    };
    // Callbacks are copied under the lock and called after it is released. getFlags takes the same
    // non-recursive mutex, and a callback may schedule or unschedule, so calling them with the
    // lock held would deadlock.
    std::vector<Delivery> deliveries;
    {
        Registry& state = registry();
        const std::lock_guard<std::mutex> lock(state.mutex);
        for (NetworkReachability* target : state.scheduled) {
            if (target->m_callback != nullptr) {
                deliveries.push_back({target, target->m_callback, target->m_callbackInfo});
            }
        }
    }
    for (const Delivery& delivery : deliveries) {
        // Stays zero when the flags cannot be read, so the callback then sees an unreachable
        // target.
        uint32_t flags = 0;
        delivery.target->getFlags(flags);
        delivery.callback(*delivery.target, flags, delivery.info);
    }
}

bool IsAnyRouteReachable() {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    const auto reachability = NetworkReachability::CreateWithAddress(any);
    uint32_t flags = 0;
    return reachability != nullptr && reachability->getFlags(flags) && (flags & kReachabilityFlagReachable) != 0;
}

} // namespace platform::net
