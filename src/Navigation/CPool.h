#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A pool of ready elements handed out and given back without allocating each time. An empty free list
// makes one block of block-size elements and pushes them from the last to the first, so a fresh block
// hands out its first element first. The pool owns its blocks; elements go back with Release.
template <class T> class CPool {
public:
    explicit CPool(size_t blockSize) : m_blockSize(blockSize > 0 ? blockSize : 1) {}
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    T* ReserveElement() {
        if (m_free.empty()) {
            m_blocks.push_back(std::make_unique<T[]>(m_blockSize));
            T* block = m_blocks.back().get();
            for (size_t i = m_blockSize; i-- > 0;) {
                m_free.push_back(&block[i]);
            }
        }
        T* element = m_free.back();
        m_free.pop_back();
        return element;
    }
    void Release(T* element) {
        if (element != nullptr) {
            m_free.push_back(element);
        }
    }

    size_t GetBlockCount() const { return m_blocks.size(); }
    size_t GetFreeCount() const { return m_free.size(); }

private:
    size_t m_blockSize;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::vector<T*> m_free;
};
