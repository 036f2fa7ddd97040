/*
 * Keeps one process-wide node pool, made on the first Create with one block ready; GetInstance
 * returns null until then.
 */
#include "Math/CTriLooseOctTreeNodePool.h"

namespace {

CTriLooseOctTreeNodePool* g_triLooseOctTreeNodePool = nullptr;

} // namespace

CTriLooseOctTreeNodePool* CTriLooseOctTreeNodePool::GetInstance() {
    return g_triLooseOctTreeNodePool;
}

CTriLooseOctTreeNodePool* CTriLooseOctTreeNodePool::Create() {
    if (g_triLooseOctTreeNodePool == nullptr) {
        g_triLooseOctTreeNodePool = new CTriLooseOctTreeNodePool();
        g_triLooseOctTreeNodePool->AddBlock();
    }
    return g_triLooseOctTreeNodePool;
}

CTriLooseOctTreeNodePool::~CTriLooseOctTreeNodePool() {
    m_blocks.clear();
    m_blockStorage.clear();
    // Clears the global pointer so that a later Create builds a new pool.
    if (g_triLooseOctTreeNodePool == this) {
        g_triLooseOctTreeNodePool = nullptr;
    }
}

void CTriLooseOctTreeNodePool::AddBlock() {
    // Each block has its own allocation, so its nodes stay put when m_blockStorage grows.
    m_blockStorage.push_back(std::make_unique<SNodeBlock>());
    m_blocks.emplace_back(0, m_blockStorage.back()->nodes);
}
