#pragma once

#include "platform/net/NetworkReachability.h"

#include <memory>
#include <string>
#include <vector>

// One cached reachability query: the platform's reachability object for a host name or an
// address, and the run loops on which it listens for changes.
class ReachabilityQuery {
public:
    ReachabilityQuery(std::unique_ptr<platform::net::NetworkReachability> reachabilityRef,
                      std::string hostNameOrAddress);
    ReachabilityQuery(const ReachabilityQuery&) = delete;
    ReachabilityQuery& operator=(const ReachabilityQuery&) = delete;
    ~ReachabilityQuery() = default;

    platform::net::NetworkReachability* reachabilityRef() const { return m_reachabilityRef.get(); }
    const std::vector<platform::net::RunLoopRef>& runLoops() const { return m_runLoops; }
    const std::string& hostNameOrAddress() const { return m_hostNameOrAddress; }

    // Listens on the run loop, once, when the shared Reachability has status notifications on.
    void scheduleOnRunLoop(platform::net::RunLoopRef runLoop);
    bool isScheduledOnRunLoop(platform::net::RunLoopRef runLoop) const;
    // Installs the change callback and schedules the reference on the run loop; answers the run
    // loop, or null when either is missing.
    platform::net::RunLoopRef startListeningForReachabilityChanges(platform::net::NetworkReachability* reachabilityRef,
                                                                   platform::net::RunLoopRef runLoop);
    // Unschedules the reference from every run loop in the list and empties it.
    void unscheduleFromAllRunLoops();

private:
    std::unique_ptr<platform::net::NetworkReachability> m_reachabilityRef;
    std::vector<platform::net::RunLoopRef> m_runLoops;
    std::string m_hostNameOrAddress;
};
