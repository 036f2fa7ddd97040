/*
 * Ties one platform reachability object to the run loops it listens on and turns its change
 * callbacks into a notification on the default center. scheduleOnRunLoop checks the shared setting
 * and the list, leaves the platform calls to startListeningForReachabilityChanges, and records the
 * run loop only when that method hands it back. unscheduleFromAllRunLoops walks the same list to
 * undo the scheduling.
 */
#include "IO/Network/WLan/ReachabilityQuery.h"

#include "IO/Network/WLan/Reachability.h"
#include "platform/net/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace {

// The target and flags are dropped: the notification is posted by name alone, so it does not say
// which host changed.
void onReachabilityChanged(platform::net::NetworkReachability& /*target*/, uint32_t /*flags*/, void* /*info*/) {
    platform::net::NotificationCenter::defaultCenter().postNotification(kNetworkReachabilityChangedNotification);
}

} // namespace

ReachabilityQuery::ReachabilityQuery(std::unique_ptr<platform::net::NetworkReachability> reachabilityRef,
                                     std::string hostNameOrAddress)
    : m_reachabilityRef(std::move(reachabilityRef)), m_hostNameOrAddress(std::move(hostNameOrAddress)) {}

void ReachabilityQuery::scheduleOnRunLoop(platform::net::RunLoopRef runLoop) {
    if (runLoop == nullptr || !Reachability::sharedReachability()->networkStatusNotificationsEnabled()) {
        return;
    }
    if (isScheduledOnRunLoop(runLoop)) {
        return;
    }
    if (startListeningForReachabilityChanges(m_reachabilityRef.get(), runLoop) == runLoop) {
        m_runLoops.push_back(runLoop);
    }
}

bool ReachabilityQuery::isScheduledOnRunLoop(platform::net::RunLoopRef runLoop) const {
    return std::find(m_runLoops.begin(), m_runLoops.end(), runLoop) != m_runLoops.end();
}

platform::net::RunLoopRef
ReachabilityQuery::startListeningForReachabilityChanges(platform::net::NetworkReachability* reachabilityRef,
                                                        platform::net::RunLoopRef runLoop) {
    if (reachabilityRef == nullptr || runLoop == nullptr) {
        return nullptr;
    }
    // The callback goes in before the scheduling, so a change reported as soon as the run loop is
    // attached already finds it.
    reachabilityRef->setCallback(&onReachabilityChanged, this);
    reachabilityRef->scheduleWithRunLoop(runLoop);
    return runLoop;
}

void ReachabilityQuery::unscheduleFromAllRunLoops() {
    if (m_reachabilityRef) {
        for (const platform::net::RunLoopRef runLoop : m_runLoops) {
            m_reachabilityRef->unscheduleFromRunLoop(runLoop);
        }
    }
    m_runLoops.clear();
}
