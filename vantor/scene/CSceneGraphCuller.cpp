/*
 * Runs the culling walk for the active camera and keeps the counts of nodes visited, tests made
 * and rejections. The single-root form restarts the counts on each call, so the list form adds
 * them up in locals and stores the totals at the end.
 */
#include "vantor/scene/CSceneGraphCuller.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/SCameraContext.h"
#include "vantor/scene/SSceneGraphCulling.h"

namespace vantor::scene {

void CSceneGraphCuller::cull(CSceneManager* manager, ISceneNode* root) {
    m_visited = m_tested = m_culled = 0;
    if (manager == nullptr) {
        return;
    }
    // A null root means the manager's whole tree; the reference holds the start node during the
    // walk.
    const Ptr<ISceneNode> start(root != nullptr ? root : manager->getRootSceneNode());
    SCameraContext context;
    context.camera = manager->getActiveCamera();
    if (!start || !context.camera) {
        return;
    }
    m_visited = SSceneGraphCullingTraversalTraits<SCameraContext>::cull(*start, context);
    m_tested = context.tests;
    m_culled = context.rejections;
}

void CSceneGraphCuller::cull(CSceneManager* manager, const std::vector<ISceneNode*>& roots) {
    uint32_t visited = 0;
    uint32_t tested = 0;
    uint32_t culled = 0;
    for (ISceneNode* root : roots) {
        cull(manager, root);
        visited += m_visited;
        tested += m_tested;
        culled += m_culled;
    }
    m_visited = visited;
    m_tested = tested;
    m_culled = culled;
}

} // namespace vantor::scene
