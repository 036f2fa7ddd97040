#pragma once

#include <cstdint>

namespace vantor::scene {

class ISceneNode;

// A render tree entry: a nested list that mirrors a scene subtree. A group entry (flag 1) lists first the leaf
// of its own node, then one group entry per child; a leaf entry (flag 0) names one node. Entries come from one
// process-wide pool (game thread only): take them with take() and give a whole tree back with giveBack().
struct SRenderTree {
    uint32_t flag = 0;
    ISceneNode* node = nullptr;
    SRenderTree* firstEntry = nullptr;
    SRenderTree* lastEntry = nullptr;
    SRenderTree* nextEntry = nullptr;
    SRenderTree* previousEntry = nullptr;

    // Appends the entry at the end of this entry's list.
    void append(SRenderTree* entry);

    // A fresh entry (flag 0, no node, empty list), or null when the pool cannot grow.
    static SRenderTree* take();
    // Returns the entry and everything listed below it to the pool, without recursion. Null does nothing.
    static void giveBack(SRenderTree* entry);
    // Entries taken and not yet given back.
    static uint32_t getEntriesInUse();
};

} // namespace vantor::scene
