#pragma once

#include "platform/net/NetworkInterfaces.h"

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {

// Reachability flag bits, as the platform's reachability service reports them.
enum ReachabilityFlags : uint32_t {
    kReachabilityFlagTransientConnection = 0x1,
    kReachabilityFlagReachable = 0x2,
    kReachabilityFlagConnectionRequired = 0x4,
    kReachabilityFlagConnectionOnTraffic = 0x8,
    kReachabilityFlagInterventionRequired = 0x10,
    kReachabilityFlagConnectionOnDemand = 0x20,
    kReachabilityFlagIsDirect = 0x20000,
    kReachabilityFlagIsWWAN = 0x40000,
};

// Identity of a thread's run loop.
using RunLoopRef = const void*;
RunLoopRef CurrentRunLoop();

// The flags of a route to a target, worked out from the interface state: the zero address or a
// host name asks for any route, 169.254.0.0 for the local link, other addresses for a route to
// them. Up, running, non-loopback interfaces with an IPv4 address count: one on a broadcast
// network with a routable address makes the route reachable; only point-to-point links make it
// reachable through a transient wide-area connection; only link-local addresses (no gateway) make
// it direct. The local link and addresses inside an interface's subnet are reached directly.
uint32_t ComputeReachabilityFlags(const std::vector<NetworkInterface>& interfaces, const std::string& hostName,
                                  const sockaddr_in* address);

// Scripted answers for tests: the flags (or unreadable flags) of one target, named by its dotted
// address or host name, replace what the interfaces say.
void ScriptReachabilityFlags(const std::string& target, uint32_t flags);
void ScriptUnreadableReachabilityFlags(const std::string& target);
void ClearReachabilityScript();

// A reachability object for an address or a host name.
class NetworkReachability {
public:
    using Callback = void (*)(NetworkReachability& target, uint32_t flags, void* info);

    // Null unless the address is IPv4.
    static std::unique_ptr<NetworkReachability> CreateWithAddress(const sockaddr_in& address);
    // Null for a null or empty name. The name is not resolved.
    static std::unique_ptr<NetworkReachability> CreateWithName(const char* name);

    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;
    ~NetworkReachability();

    // The current flags; false when they cannot be read.
    bool getFlags(uint32_t& flags) const;

    // The callback runs on the run loops the object is scheduled on when the reachability changes.
    bool setCallback(Callback callback, void* info);
    bool scheduleWithRunLoop(RunLoopRef runLoop);
    bool unscheduleFromRunLoop(RunLoopRef runLoop);

    // The dotted address or the host name.
    const std::string& target() const { return m_target; }

private:
    NetworkReachability(std::string target, bool hasAddress, const sockaddr_in& address);

    friend void SimulateReachabilityChange();

    std::string m_target;
    bool m_hasAddress = false;
    sockaddr_in m_address{};
    Callback m_callback = nullptr;
    void* m_callbackInfo = nullptr;
    std::vector<RunLoopRef> m_runLoops;
};

// The Reachable flag of the route to the zero address (any route), as the online clients ask it before
// they start network work.
bool IsAnyRouteReachable();

// Tells every scheduled reachability object with a callback that the reachability changed, as the
// platform does when an interface comes or goes (tests).
void SimulateReachabilityChange();

} // namespace platform::net
