/*
 * Keeps a process-wide table from class name to factory function and builds delegates from it on
 * request. Registration and lookup share one mutex, and a name has to be registered before it is
 * asked for.
 */
#include "platform/app/UIApplicationDelegate.h"

#include <mutex>

namespace platform::app {

namespace {

struct DelegateClasses {
    std::mutex lock;
    std::map<std::string, DelegateFactory> byName;
};

DelegateClasses& Classes() {
    static DelegateClasses classes;
    return classes;
}

} // namespace

bool UIApplicationDelegate::applicationDidFinishLaunchingWithOptions(UIApplication& application, const LaunchOptions&) {
    applicationDidFinishLaunching(application);
    return true;
}

void RegisterDelegateClass(const std::string& className, DelegateFactory factory) {
    DelegateClasses& classes = Classes();
    std::lock_guard<std::mutex> hold(classes.lock);
    classes.byName[className] = factory;
}

std::unique_ptr<UIApplicationDelegate> CreateDelegateOfClass(const std::string& className) {
    // The factory is copied out under the lock and called after it is released: a factory that
    // itself registers or creates a delegate would otherwise lock the same non-recursive mutex
    // twice.
    DelegateFactory factory = nullptr;
    {
        DelegateClasses& classes = Classes();
        std::lock_guard<std::mutex> hold(classes.lock);
        const auto found = classes.byName.find(className);
        if (found != classes.byName.end()) {
            factory = found->second;
        }
    }
    return factory != nullptr ? factory() : nullptr;
}

} // namespace platform::app
