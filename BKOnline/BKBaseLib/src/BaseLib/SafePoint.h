#pragma once

#include <functional>
#include <memory>

namespace BKBaseLib {

// Deferred deletion for listeners. A listener runs inside its sender's call chain (a session's update
// dispatching to a proxy, to a component, to the game), and that chain goes on touching its objects after
// the listener returns. So a listener never deletes an object of the chain directly: it hands it to
// DeleteLater, which deletes at once when no chain runs on this thread, else when the outermost open
// SafePoint of the thread closes. Every dispatch opens one, and so does every pump (an Update) that goes
// on after dispatching.
class SafePoint {
public:
    SafePoint();
    ~SafePoint();
    SafePoint(const SafePoint&) = delete;
    SafePoint& operator=(const SafePoint&) = delete;

    // Whether a chain runs on this thread.
    static bool IsOpen();

    template <class T> static void DeleteLater(T* object) {
        Defer([object] { delete object; });
    }
    template <class T> static void DeleteLater(std::unique_ptr<T> object) { DeleteLater(object.release()); }

private:
    static void Defer(std::function<void()> deletion);
};

} // namespace BKBaseLib
