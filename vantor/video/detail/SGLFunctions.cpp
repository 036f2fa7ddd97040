/*
 * Fills a function table through eglGetProcAddress: visitEntryPoints drives the loader, whose
 * entry() picks the name for the chosen API and stores the address in the given member. Draw
 * routing works on the loaded table, so it runs afterwards.
 */
#include "vantor/video/detail/SGLFunctions.h"

#include "vantor/video/detail/UnseenFrameCalls.h"

#include <EGL/egl.h>

#include <type_traits>

namespace vantor::video::detail {

namespace {

struct SEglLoader {
    SGLFunctions& functions;
    bool fixedFunction;

    template <auto Member> void entry(const char* programmableName, const char* fixedName) {
        const char* name = fixedFunction ? fixedName : programmableName;
        auto& slot = functions.*Member;
        // An entry without a name in the chosen API becomes null.
        slot = name != nullptr ? reinterpret_cast<std::remove_reference_t<decltype(slot)>>(eglGetProcAddress(name))
                               : nullptr;
    }
};

} // namespace

bool SGLFunctions::load(bool fixedFunction) {
    SEglLoader loader{*this, fixedFunction};
    visitEntryPoints(loader);
    routeDrawsAroundUnseenFrames(*this, fixedFunction);
    // Success depends on these three alone; other entries may be null.
    return getString != nullptr && getError != nullptr && getIntegerv != nullptr;
}

} // namespace vantor::video::detail
