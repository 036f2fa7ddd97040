#include "vantor/collada/CAnimationBlockHolder.h"

#include "vantor/collada/CAnimationStreamingManager.h"

namespace vantor::collada {

void CAnimationBlockHolder::reset(CAnimationBlock* block) {
    if (block == m_block) {
        return;
    }
    CAnimationStreamingManager* manager = CAnimationStreamingManager::getInstance();
    CAnimationBlock* previous = m_block;
    m_block = block;
    // Blocks come from the manager, which outlives every player of the device.
    if (manager != nullptr) {
        if (block != nullptr) {
            manager->grabBlock(block);
        }
        if (previous != nullptr) {
            manager->ReleaseSegment(previous);
        }
    }
}

} // namespace vantor::collada
