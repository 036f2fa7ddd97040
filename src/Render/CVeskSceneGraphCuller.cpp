/*
 * Decides which render items of a scene subtree are kept for drawing. The cull overloads pass the
 * game's manager to the engine's traversal in a context, and testData uses that manager to judge
 * an item's world box.
 */
#include "Render/CVeskSceneGraphCuller.h"

#include "Render/CVeskSceneManager.h"

#include "vantor/core/aabbox3d.h"

int SCameraVESKContext::STraits::testData(SCameraVESKContext& context, vantor::scene::ISceneNode& node,
                                          const void* item) {
    vantor::core::aabbox3df box = vantor::core::aabbox3df::empty();
    node.getTransformedBoundingBox(item, box);
    return context.manager->IsBoxCulled(box, node.getAutomaticCulling(item)) ? 0 : 2;
}

void CVeskSceneGraphCuller::cull(vantor::scene::CSceneManager* manager, vantor::scene::ISceneNode* root) {
    m_visited = m_tested = m_culled = 0;
    auto* game = dynamic_cast<CVeskSceneManager*>(manager);
    // With another kind of manager the counters are already 0, but m_camera still holds the camera
    // of an earlier cull.
    if (game == nullptr) {
        return;
    }
    m_camera = game->getActiveCamera();
    // Held while the walk runs: a node's registration may take the start out of the tree.
    const vantor::Ptr<vantor::scene::ISceneNode> start(root != nullptr ? root : game->getRootSceneNode());
    SCameraVESKContext context;
    context.manager = game;
    m_visited = SSceneGraphVESKCullingTraversalTraits::cull(*start, context);
}

void CVeskSceneGraphCuller::cull(vantor::scene::CSceneManager* manager,
                                 const std::vector<vantor::scene::ISceneNode*>& roots) {
    uint32_t visited = 0;
    for (vantor::scene::ISceneNode* root : roots) {
        // Each call resets m_visited, hence the separate sum. A null entry walks the manager's
        // whole tree.
        cull(manager, root);
        visited += m_visited;
    }
    m_visited = visited;
}
