#pragma once

#include <cstddef>

namespace bkf {

// Where the file streams take their large scratch buffers (the whole-file checksum test). The
// framework sits below the engine, so the engine installs its hooks here at start-up; until then
// the system heap serves, zero-filled like the engine's.
class FileStreamAllocator {
public:
    using AllocFunction = void* (*)(std::size_t size);
    using FreeFunction = void (*)(void* block);

    // Null for either puts both back to the system heap.
    static void Install(AllocFunction alloc, FreeFunction free);

    // A block from the hooks installed when it was made, given back to the same hooks.
    class Block {
    public:
        explicit Block(std::size_t size);
        ~Block();
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;

        // Null when the hooks had no memory.
        void* Get() const { return m_block; }

    private:
        FreeFunction m_free;
        void* m_block;
    };
};

} // namespace bkf
