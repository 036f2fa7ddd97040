#pragma once

#include <cstddef>

namespace vantor::core {

// The engine's pool of 64-byte blocks, each the 16 floats of one matrix: material and global float4x4
// parameters and light transforms keep their values in them instead of growing their own records. Blocks are
// taken from and given back to one free list under one spin lock; the pool grows 32 blocks at a time and keeps
// its memory until the program ends. Any thread may take and give blocks. In AddressSanitizer builds a block
// on the free list is poisoned past its link.
struct SMatrixBlockPool {
    static constexpr std::size_t kBlockSize = 64;

    // A block of 16 floats, not cleared.
    static float* take();
    static void give(float* block);

    // Blocks on the free list (tests).
    static std::size_t getFreeCount();
};

} // namespace vantor::core
