/*
 * Works along a node's parent chain: one function composes relative transforms up to a chosen
 * ancestor, the other refreshes absolute transforms.
 */
#include "Scene/NodeTransform.h"

#include <boost/container/small_vector.hpp>

using vantor::core::matrix4;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

// Chains are seldom deeper than this; deeper ones spill to the heap.
constexpr size_t kUsualChainDepth = 30;

} // namespace

vector3df GetAbsoluteTransformChain(ISceneNode*& node, const ISceneNode* stopNode) {
    matrix4 transform;
    while (node != nullptr && node != stopNode) {
        // The parent goes on the left, so what was gathered below it applies first.
        transform = matrix4::affineProduct(node->getRelativeTransformation(), transform);
        node = node->getParent();
    }
    return transform.getTranslation();
}

void UpdateNodeAbsoluteTransform(ISceneNode* node) {
    boost::container::small_vector<ISceneNode*, kUsualChainDepth> chain;
    // Parent links only lead upwards, so the chain is collected first and then run in reverse,
    // parents before children.
    for (ISceneNode* link = node; link != nullptr; link = link->getParent()) {
        chain.push_back(link);
    }
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        (*link)->updateAbsolutePositionTree(false);
    }
}
