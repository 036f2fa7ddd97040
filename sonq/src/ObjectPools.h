#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sonq {

// The blocks of what every voice of the engine makes while the game plays: emitters, driver sources,
// stream and decoder cursors, the emitters' decoding buffers and the tables' entries. Their pools are
// built once, on the first request, with room for kPooledVoices voices at once, so that starting and
// ending voices takes nothing from the heap; a request that no pool holds, or one whose pool is full,
// goes to the engine's allocation hook (SonqAlloc) instead.
//
// Built on the system heap without the engine's pools (VESK_SYSTEM_ALLOCATOR), every request goes to the
// hook. The pools live in static storage and are never destroyed: blocks released at exit still find them.
class ObjectPools {
public:
    static constexpr int32_t kPooledVoices = 32;
    static constexpr size_t kClassCount = 8;
    // Objects up to 4 KB; the largest class holds a quarter of a second of 16-bit mono sound at 44.1 kHz
    // (the decoding buffer of an emitter).
    static constexpr std::array<uint32_t, kClassCount> kBlockSizes = {64, 128, 256, 512, 1024, 2048, 4096, 24576};
    // Blocks of each class per voice: an emitter, its source, its cursors and its table entries are a few
    // small blocks; its decoding buffers are the source's queue plus one.
    static constexpr std::array<int32_t, kClassCount> kBlocksPerVoice = {8, 4, 4, 4, 4, 2, 2, 4};

    // A block of at least size bytes, or null when no pool has one (the caller then asks the hook).
    static void* Take(size_t size);
    // Gives a block of the pools back and answers true; false for any other address (nothing happens).
    static bool GiveBack(void* address);
    // Blocks held by callers over every class (for tests); 0 before the pools are built.
    static int32_t GetUsedCount();
};

} // namespace sonq
