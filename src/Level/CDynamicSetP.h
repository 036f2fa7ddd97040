#pragma once

#include "Navigation/CPool.h"

#include <memory>

// An ordered set of values kept in pool nodes as an AA tree (values are ordered with operator<). Nodes are
// never freed one by one: Reset hands every node back at once. Values live in the nodes, so a value found or
// added keeps its address for as long as the set is not reset.
template <class T> class CDynamicSetP {
public:
    struct TreeNode {
        T value;
        int32_t level = 0;
        TreeNode* left = nullptr;
        TreeNode* right = nullptr;
    };

    CDynamicSetP(size_t initialSize, size_t increment) : m_pool(initialSize, increment) { Reset(); }
    CDynamicSetP(const CDynamicSetP&) = delete;
    CDynamicSetP& operator=(const CDynamicSetP&) = delete;

    // Every node back to the pool, a new sentinel, an empty tree.
    void Reset() {
        m_pool.ReleaseAll();
        m_nil = m_pool.ReserveElement();
        m_nil->level = 0;
        m_nil->left = m_nil;
        m_nil->right = m_nil;
        m_root = m_nil;
    }

    // The set's value equal to the value, adding a copy of it when there is none.
    T* FindOrAdd(const T& value) {
        m_inserted = false;
        m_result = nullptr;
        m_root = InsertImpl(value, m_root);
        return &m_result->value;
    }

    // Standard AA-tree insertion below the subtree root; the new subtree root. Sets WasInserted and the
    // node that holds the value.
    TreeNode* InsertImpl(const T& value, TreeNode* node) {
        if (node == m_nil) {
            TreeNode* added = m_pool.ReserveElement();
            // A fresh copy, so the stored value is made when it is added.
            std::destroy_at(&added->value);
            std::construct_at(&added->value, value);
            added->level = 1;
            added->left = m_nil;
            added->right = m_nil;
            m_inserted = true;
            m_result = added;
            return added;
        }
        if (value < node->value) {
            node->left = InsertImpl(value, node->left);
        } else if (node->value < value) {
            node->right = InsertImpl(value, node->right);
        } else {
            m_inserted = false;
            m_result = node;
            return node;
        }
        // Skew: a left child on the same level turns right.
        if (node->left->level == node->level) {
            TreeNode* left = node->left;
            node->left = left->right;
            left->right = node;
            node = left;
        }
        // Split: two right children on the same level turn left, the middle one rising a level.
        if (node != m_nil && node->right->right->level == node->level) {
            TreeNode* right = node->right;
            node->right = right->left;
            right->left = node;
            ++right->level;
            node = right;
        }
        return node;
    }

    bool WasInserted() const { return m_inserted; }
    const TreeNode* GetRoot() const { return m_root; }
    const TreeNode* GetNil() const { return m_nil; }
    const CPool<TreeNode>& GetPool() const { return m_pool; }

private:
    TreeNode* m_root = nullptr;
    TreeNode* m_nil = nullptr;
    CPool<TreeNode> m_pool;
    bool m_inserted = false;
    TreeNode* m_result = nullptr;
};
