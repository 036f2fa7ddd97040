#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"

#include <vector>

namespace BKBaseLib {
namespace {

thread_local int t_depth = 0;
thread_local std::vector<std::function<void()>> t_pending;

} // namespace

SafePoint::SafePoint() {
    ++t_depth;
}

SafePoint::~SafePoint() {
    if (--t_depth > 0) {
        return;
    }
    // A deletion may itself defer more (its destructor dispatching): run until none is left.
    while (!t_pending.empty()) {
        std::vector<std::function<void()>> pending;
        pending.swap(t_pending);
        ++t_depth;
        for (std::function<void()>& deletion : pending) {
            deletion();
        }
        --t_depth;
    }
}

bool SafePoint::IsOpen() {
    return t_depth > 0;
}

void SafePoint::Defer(std::function<void()> deletion) {
    if (t_depth == 0) {
        deletion();
        return;
    }
    t_pending.push_back(std::move(deletion));
}

} // namespace BKBaseLib
