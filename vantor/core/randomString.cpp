/*
 * Builds texts of letters and digits from one process-wide generator state, which each draw
 * advances and a reseed replaces.
 */
#include "vantor/core/randomString.h"

#include <atomic>

namespace vantor::core {

namespace {

constexpr uint32_t kRandomStringStartSeed = 1;
std::atomic<uint32_t> g_randomStringState{kRandomStringStartSeed};

// The C standard's example generator (15-bit results), which the names' draws stood on.
uint32_t NextRandomStringDraw() {
    uint32_t state = g_randomStringState.load(std::memory_order_relaxed);
    uint32_t next = 0;
    // A failed exchange reloads state, so next is computed again and two threads never take the
    // same step.
    do {
        next = state * 1103515245u + 12345u;
    } while (!g_randomStringState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return (next / 65536u) % 32768u;
}

} // namespace

stringc randomString(int32_t length) {
    static constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr uint32_t kCount = sizeof kCharacters - 1;
    stringc text;
    for (int32_t i = 0; i < length; ++i) {
        // From seed 1 the first draw is 16838, and 16838 % 62 = 36 picks 'a'.
        text.append(1, kCharacters[NextRandomStringDraw() % kCount]);
    }
    return text;
}

void seedRandomString(uint32_t seed) {
    g_randomStringState.store(seed, std::memory_order_relaxed);
}

} // namespace vantor::core
