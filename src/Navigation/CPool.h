#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A pool of whole objects handed out and given back without allocating each time. An empty free list
// makes one block of block-size elements and pushes them from the last to the first, so a fresh block
// hands out its first element first. The pool owns its blocks; elements go back with ReleaseElement and
// keep the state their last holder left them in (the last given back is the next handed out).
template <class T> class CPool {
public:
    explicit CPool(size_t blockSize) : m_blockSize(blockSize > 0 ? blockSize : 1) {}
    // Starts with enough blocks of `increment` elements for `initialSize` elements; block 0's first element is
    // handed out first, then the rest of block 0 in order, then block 1.
    CPool(size_t initialSize, size_t increment) : CPool(increment) {
        const size_t count = (initialSize + m_blockSize - 1) / m_blockSize;
        m_blocks.resize(count);
        m_free.reserve(initialSize + m_blockSize);
        for (size_t block = count; block-- > 0;) {
            m_blocks[block] = std::make_unique<T[]>(m_blockSize);
            PushBlock(m_blocks[block].get());
        }
    }
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    T* ReserveElement() {
        if (m_free.empty()) {
            m_blocks.push_back(std::make_unique<T[]>(m_blockSize));
            PushBlock(m_blocks.back().get());
        }
        T* element = m_free.back();
        m_free.pop_back();
        return element;
    }
    void ReleaseElement(T* element) {
        if (element != nullptr) {
            m_free.push_back(element);
        }
    }
    // Every element free again, in the order of a fresh pool (the elements keep their values).
    void ReleaseAll() {
        m_free.clear();
        for (size_t block = m_blocks.size(); block-- > 0;) {
            PushBlock(m_blocks[block].get());
        }
    }
    // Destroys every element (the last block first) and frees the blocks.
    void Deallocate() {
        for (size_t block = m_blocks.size(); block-- > 0;) {
            m_blocks[block].reset();
        }
        m_blocks.clear();
        m_free.clear();
    }

    size_t GetBlockCount() const { return m_blocks.size(); }
    size_t GetFreeCount() const { return m_free.size(); }
    // The elements of every block made so far, handed out or free.
    size_t GetCapacity() const { return m_blocks.size() * m_blockSize; }

private:
    void PushBlock(T* block) {
        for (size_t i = m_blockSize; i-- > 0;) {
            m_free.push_back(&block[i]);
        }
    }

    size_t m_blockSize;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::vector<T*> m_free;
};
