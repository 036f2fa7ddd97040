#pragma once

#include <cstddef>

namespace vantor::task {

// The process-wide stack of free task blocks: tasks and their callables take a block of kBlockSize bytes
// from it and give it back when deleted, so the allocator is reached only while the list is empty.
// The blocks stay with the list until the program exits or the video driver releases its resources.
class CTaskFreeList {
public:
    // Room for a task on 64-bit (with its event) or a callable with a few bound arguments.
    static constexpr std::size_t kBlockSize = 256;

    // A block of kBlockSize bytes, aligned for any type; not cleared.
    static void* take();
    static void give(void* block);

    // Frees every block now on the list and answers how many went; later takes allocate again.
    static std::size_t releaseFreeBlocks();
    // Blocks now on the list (tests).
    static std::size_t getFreeCount();
};

} // namespace vantor::task
