#include "platform/app/VirtualClockHold.h"

#include "platform/app/NSRunLoop.h"
#include "platform/app/UIApplication.h"

#include <atomic>

namespace platform::app {
namespace {

std::atomic<int> g_holds{0};

// The application decides the frames' threshold on the main thread: there at once, from elsewhere on its
// loop's next pass.
void HoldsChanged() {
    UIApplication* application = UIApplication::sharedApplication();
    if (application == nullptr) {
        return;
    }
    if (NSRunLoop::isMainThread()) {
        application->virtualClockHoldsChanged();
    } else if (NSRunLoop* main = NSRunLoop::mainRunLoop()) {
        main->wakeUp();
    }
}

} // namespace

VirtualClockHold::VirtualClockHold() {
    g_holds.fetch_add(1, std::memory_order_acq_rel);
    HoldsChanged();
}

VirtualClockHold::~VirtualClockHold() {
    g_holds.fetch_sub(1, std::memory_order_acq_rel);
    HoldsChanged();
}

bool VirtualClockHold::anyHeld() { return g_holds.load(std::memory_order_acquire) > 0; }

} // namespace platform::app
