#pragma once

#include "vantor/collada/CAnimationTreeCookie.h"

#include <cstdint>

namespace vantor::collada {

// Calls visit(channel) for every channel of the cookie's active list, in list order, that has a target and that
// the cookie's current filter lets through (no filter, or one without a mask, lets every channel through). The
// filter is read here, not only when the lists were built, because blenders narrow it within one evaluation.
template <class Visit> void forEachActiveChannel(const CAnimationTreeCookie& cookie, Visit&& visit) {
    const detail::CAnimationFilter* filter = cookie.getFilter().get();
    if (filter != nullptr && filter->getMask() == nullptr) {
        filter = nullptr;
    }
    for (const uint16_t channel : cookie.getActiveList().getIndices()) {
        if (cookie.getTarget(channel) == nullptr || (filter != nullptr && !filter->isTargetEnabled(channel))) {
            continue;
        }
        visit(uint32_t{channel});
    }
}

} // namespace vantor::collada
