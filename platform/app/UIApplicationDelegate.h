#pragma once

#include "platform/app/NSError.h"
#include "platform/app/NotificationPayload.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::app {

class UIApplication;

// Why the application was launched: by a push notification (its payload), or normally (empty).
struct LaunchOptions {
    std::optional<NotificationPayload> remoteNotification;
};

// The object the application loop calls for the application's life cycle, on the main thread.
// Every callback does nothing unless a subclass replaces it.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    // The default calls applicationDidFinishLaunching and answers true.
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const LaunchOptions& options);
    virtual void applicationDidFinishLaunching(UIApplication&) {}
    virtual void applicationDidBecomeActive(UIApplication&) {}
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidEnterBackground(UIApplication&) {}
    virtual void applicationWillEnterForeground(UIApplication&) {}
    virtual void applicationWillTerminate(UIApplication&) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication&) {}
    // Answers of registerForRemoteNotificationTypes: the device token, or why there is none.
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                             const std::vector<uint8_t>& /*token*/) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication&, const NSError&) {}
    // A push notification arrived while the application runs.
    virtual void applicationDidReceiveRemoteNotification(UIApplication&, const NotificationPayload&) {}
};

// Delegate classes are looked up by name, as the application loop does with the name it is given.
// Each program registers its classes explicitly before the loop starts.
using DelegateFactory = std::unique_ptr<UIApplicationDelegate> (*)();

void RegisterDelegateClass(const std::string& className, DelegateFactory factory);
// A new delegate of the named class; null when no class of that name is registered.
std::unique_ptr<UIApplicationDelegate> CreateDelegateOfClass(const std::string& className);

} // namespace platform::app
