/*
 * Holds the fast-forward flag and the occlusion test as program-wide state.
 */
#include "lumet/EmitterFrameHooks.h"

#include <utility>

namespace lumet {

namespace {
bool g_fastForward = false;
OcclusionTest g_occlusionTest;
} // namespace

void SetFastForward(bool on) {
    g_fastForward = on;
}

bool IsFastForward() {
    return g_fastForward;
}

void SetOcclusionTest(OcclusionTest test) {
    g_occlusionTest = std::move(test);
}

// Points at the stored test itself, so a later SetOcclusionTest changes what it leads to.
const OcclusionTest* GetOcclusionTest() {
    return g_occlusionTest ? &g_occlusionTest : nullptr;
}

} // namespace lumet
