#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {

class CSceneManager;
class ISceneNode;

// Walks a scene manager's graph with the active camera and registers what is to be drawn. The scene manager
// tells it of every tree, visibility and camera change; the counters describe the last cull.
class ICuller : public virtual IReferenceCounted {
public:
    // True when the culler ran the manager's per-frame animation walk itself.
    virtual bool animateNodes(CSceneManager* /*manager*/, bool /*visibleOnly*/) { return false; }
    // Culls and registers the subtree of root (the manager's root node when null).
    virtual void cull(CSceneManager* manager, ISceneNode* root) = 0;
    // The same for each root in turn; the counters become the sums over all of them.
    virtual void cull(CSceneManager* manager, const std::vector<ISceneNode*>& roots) = 0;

    // A child joined or left parent (addChild, removeChild), or a node's animators changed (parent null).
    virtual void onNodeChanged(ISceneNode* /*parent*/, ISceneNode* /*node*/) {}
    // A node's effective visibility changed.
    virtual void onVisibilityChanged(ISceneNode* /*node*/) {}
    virtual void onActiveCameraChanged(CSceneManager* /*manager*/) {}
    // A subtree was given the culler's scene manager.
    virtual void onSceneManagerJoined(CSceneManager* /*manager*/, ISceneNode* /*node*/) {}

    uint32_t getVisitedCount() const { return m_visited; }
    uint32_t getTestedCount() const { return m_tested; }
    uint32_t getCulledCount() const { return m_culled; }
    virtual uint32_t getAnimatedCount() const { return 0; }

protected:
    uint32_t m_visited = 0;
    uint32_t m_tested = 0;
    uint32_t m_culled = 0;
};

} // namespace vantor::scene
