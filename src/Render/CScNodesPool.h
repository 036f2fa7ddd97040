#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::scene {
class ISceneNode;
}

// Ready-built instances of one scene file (ConstructColladaScene), handed out and taken back without building
// anything: the instances in use are the first "in use" entries, shown; the others are hidden. An Acquire with
// none free builds five more. Once shadows are enabled every skinned mesh of every instance, present and later,
// carries a stencil shadow volume. The level owns the pools (CLevel::FindOrCreateNodePool).
class CScNodesPool {
public:
    static constexpr int32_t kGrowth = 5;
    static constexpr float kShadowExtrusion = 10000.0f;
    static constexpr const char* kShadowVolumeName = "Shadow Volume Pool";

    explicit CScNodesPool(std::string fileName);
    ~CScNodesPool();
    CScNodesPool(const CScNodesPool&) = delete;
    CScNodesPool& operator=(const CScNodesPool&) = delete;

    // Builds instances up to n; a smaller n changes nothing (a pool never shrinks).
    void Resize(int32_t n);
    // The next free instance, shown; five more are built first when none is free. Null when the scene file
    // does not build.
    vantor::Ptr<vantor::scene::ISceneNode> Acquire();
    // Takes an instance in use back and hides it; the last one in use takes its place. A node that is not in
    // use changes nothing.
    void Release(vantor::scene::ISceneNode* node);
    // Takes an instance built elsewhere into the pool as the next free instance, hidden (a tree made by the
    // caller rather than from the pool's file).
    void Add(const vantor::Ptr<vantor::scene::ISceneNode>& instance);
    // Takes back and hides every instance in use, then Resize(n).
    void ReleaseAll(int32_t n);
    // Once per pool: shadow volumes on every skinned mesh of every instance, and of those built later.
    void EnableShadows();
    // Adds a shadow-volume node under each skinned-mesh node of the tree.
    static void AttachShadowVolumes(vantor::scene::ISceneNode& root);

    int32_t GetCapacity() const { return static_cast<int32_t>(m_instances.size()); }
    int32_t GetInUse() const { return m_inUse; }
    const std::string& GetFileName() const { return m_fileName; }
    bool AreShadowsEnabled() const { return m_shadowsEnabled; }
    // The instance at the index (null when it did not build or the index is outside the pool).
    vantor::scene::ISceneNode* GetInstance(int32_t index) const;

private:
    int32_t m_inUse = 0;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_instances;
    std::string m_fileName;
    bool m_shadowsEnabled = false;
};
