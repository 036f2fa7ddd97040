#pragma once

#include "Navigation/CIndexedPool.h"

#include <cstdint>

// A find-or-insert map from int keys to values, kept as an AA tree (a balanced binary search tree whose nodes
// carry a level) in an indexed pool: nodes refer to each other by index, and clearing keeps the memory, so a
// search that clears it at its start allocates nothing once the pool has grown. Node 0 after a clear is the
// sentinel (level 0, both children itself). There is no removal.
template <class K, class V> class CDynamicMap {
public:
    struct TreeNode {
        K key{};
        V value{};
        // 0 only for the sentinel
        int32_t level = 0;
        uint32_t left = 0;
        uint32_t right = 0;
    };

    // A pool of n nodes growing by n / 2, or by the increment given.
    explicit CDynamicMap(uint32_t n) : CDynamicMap(n, n / 2) {}
    CDynamicMap(uint32_t n, uint32_t increment) : m_pool(n, increment) { Clear(); }
    CDynamicMap(const CDynamicMap&) = delete;
    CDynamicMap& operator=(const CDynamicMap&) = delete;

    // The node of the key in index: true when it was made now (its value is whatever the slot held last;
    // the caller fills it in), false when the key was there (nothing changes).
    bool Insert(K key, uint32_t& index) {
        m_inserted = false;
        m_lastIndex = kNone;
        // A key already there is found by a plain descent, without the recursion's walk back up.
        const TreeNode* nodes = &m_pool[0];
        for (uint32_t node = m_root; nodes[node].level != 0;) {
            if (key < nodes[node].key) {
                node = nodes[node].left;
            } else if (nodes[node].key < key) {
                node = nodes[node].right;
            } else {
                m_lastIndex = node;
                index = node;
                return false;
            }
        }
        m_pool.AssureIncrSize(1);
        // The storage does not move while the key goes in: the room was made above.
        m_nodes = &m_pool[0];
        m_root = InsertImpl(key, m_root);
        index = m_lastIndex;
        return m_inserted;
    }

    // Every node gone, a new sentinel.
    void Clear() {
        m_pool.Clear();
        m_nil = m_pool.ReserveElement();
        TreeNode& nil = m_pool[m_nil];
        nil.level = 0;
        nil.left = m_nil;
        nil.right = m_nil;
        m_root = m_nil;
    }

    V& GetValue(uint32_t index) { return m_pool[index].value; }
    const V& GetValue(uint32_t index) const { return m_pool[index].value; }
    K GetKey(uint32_t index) const { return m_pool[index].key; }
    // The nodes made since the last clear.
    uint32_t GetCount() const { return m_pool.GetCount() - 1; }
    uint32_t GetRoot() const { return m_root; }
    const TreeNode& GetNode(uint32_t index) const { return m_pool[index]; }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // The index that replaces node in its parent.
    uint32_t InsertImpl(K key, uint32_t node) {
        TreeNode* nodes = m_nodes;
        if (nodes[node].level == 0) {
            const uint32_t added = m_pool.ReserveElement();
            TreeNode& made = nodes[added];
            made.key = key;
            made.level = 1;
            made.left = m_nil;
            made.right = m_nil;
            m_inserted = true;
            m_lastIndex = added;
            return added;
        }
        if (key < nodes[node].key) {
            nodes[node].left = InsertImpl(key, nodes[node].left);
        } else if (nodes[node].key < key) {
            nodes[node].right = InsertImpl(key, nodes[node].right);
        } else {
            m_inserted = false;
            m_lastIndex = node;
            return node;
        }
        // Skew: a left child on the same level turns right.
        if (nodes[nodes[node].left].level == nodes[node].level) {
            const uint32_t left = nodes[node].left;
            nodes[node].left = nodes[left].right;
            nodes[left].right = node;
            node = left;
        }
        // Split: two right children on the node's level turn left, the middle one rising a level.
        const uint32_t right = nodes[node].right;
        if (nodes[nodes[right].right].level == nodes[node].level) {
            nodes[node].right = nodes[right].left;
            nodes[right].left = node;
            ++nodes[right].level;
            node = right;
        }
        return node;
    }

    CIndexedPool<TreeNode> m_pool;
    // The pool's storage while a key goes in
    TreeNode* m_nodes = nullptr;
    uint32_t m_root = 0;
    uint32_t m_nil = 0;
    bool m_inserted = false;
    uint32_t m_lastIndex = kNone;
};
