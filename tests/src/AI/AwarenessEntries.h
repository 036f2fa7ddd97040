#pragma once

#include "AI/CAwarenessComponent.h"

#include <cstdint>

namespace tests {

// Gives the object an entry in the awareness (as the candidate scan would) with the flags set on it.
inline CAwarenessComponent::TAwarenessEntry* AddEntry(CAwarenessComponent& awareness, CGameObject* object,
                                                      uint32_t flags) {
    CAwarenessComponent::TAwarenessEntry* entry = awareness.GetOrCreateEntry(object, false);
    if (entry != nullptr) {
        entry->flags |= flags;
    }
    return entry;
}

} // namespace tests
