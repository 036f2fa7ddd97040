#pragma once

#include "vantor/core/aabbox3d.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One node of the loose octree of triangles of a level's collision data.
struct CTriLooseOctTreeNode {
    int32_t reserved = 0;
    vantor::core::aabbox3df box = vantor::core::aabbox3df::empty();
    int32_t links[9] = {};
    std::vector<int32_t> triangles;
};

// The pool of octree nodes, handed out in blocks of 128. One pool exists at a time; the level's
// collision data creates it and destroys it.
class CTriLooseOctTreeNodePool {
public:
    static constexpr int32_t kNodesPerBlock = 128;

    // The process-wide pool, null while none exists.
    static CTriLooseOctTreeNodePool* GetInstance();
    // Creates the pool with its first block when none exists; answers the process-wide pool.
    static CTriLooseOctTreeNodePool* Create();

    CTriLooseOctTreeNodePool(const CTriLooseOctTreeNodePool&) = delete;
    CTriLooseOctTreeNodePool& operator=(const CTriLooseOctTreeNodePool&) = delete;
    // Frees every block and clears the process-wide pointer.
    ~CTriLooseOctTreeNodePool();

    // Adds a block of 128 empty nodes.
    void AddBlock();

    size_t GetBlockCount() const { return m_blocks.size(); }
    // The first node of a block and the nodes handed out from it.
    CTriLooseOctTreeNode* GetBlockNodes(size_t block) const { return m_blocks[block].second; }
    int32_t GetNodesHandedOut(size_t block) const { return m_blocks[block].first; }

private:
    struct SNodeBlock {
        int32_t count = kNodesPerBlock;
        CTriLooseOctTreeNode nodes[kNodesPerBlock];
    };

    CTriLooseOctTreeNodePool() = default;

    // (nodes handed out, first node of the block), one pair per block.
    std::vector<std::pair<int32_t, CTriLooseOctTreeNode*>> m_blocks;
    std::vector<std::unique_ptr<SNodeBlock>> m_blockStorage;
};
