#pragma once

#include <cstdint>

namespace vantor::collada {

class CAnimationBlock;

// A counted pointer on a streaming block, as players keep the block they sample: assigning a block takes a
// reference on it through the streaming manager (prefetching the block that follows when it is the block's
// first holder) and releases the previous one. Not copyable: each holder is one player's.
class CAnimationBlockHolder {
public:
    CAnimationBlockHolder() = default;
    CAnimationBlockHolder(const CAnimationBlockHolder&) = delete;
    CAnimationBlockHolder& operator=(const CAnimationBlockHolder&) = delete;
    ~CAnimationBlockHolder() { reset(nullptr); }

    CAnimationBlock* get() const { return m_block; }
    explicit operator bool() const { return m_block != nullptr; }
    // Holds the block (null holds none) and releases the previous one.
    void reset(CAnimationBlock* block);

private:
    CAnimationBlock* m_block = nullptr;
};

} // namespace vantor::collada
