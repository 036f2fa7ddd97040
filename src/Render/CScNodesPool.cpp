/*
 * Keeps the instances of one scene in a single array split by m_inUse: entries below it are handed
 * out and visible, entries from it on are free and hidden. Acquire and Release move that boundary
 * by one instead of building or destroying nodes, and the array only grows. Because Release
 * reorders entries, an index does not stay tied to one node. The pool holds its own reference to
 * each instance, so a caller dropping its pointer does not free the slot; Release or ReleaseAll
 * must be called.
 */
#include "Render/CScNodesPool.h"

#include "GameThread/GameThreadState.h"
#include "Render/ColladaScene.h"

#include "vantor/CDevice.h"
#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/CShadowVolumeSceneNode.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshSceneNode.h"
#include "vantor/scene/ISceneNode.h"

#include <utility>

CScNodesPool::CScNodesPool(std::string fileName) : m_fileName(std::move(fileName)) {}

CScNodesPool::~CScNodesPool() = default;

vantor::scene::ISceneNode* CScNodesPool::GetInstance(int32_t index) const {
    return index >= 0 && index < GetCapacity() ? m_instances[static_cast<size_t>(index)].get() : nullptr;
}

void CScNodesPool::Resize(int32_t n) {
    if (n <= GetCapacity()) {
        return;
    }
    m_instances.reserve(static_cast<size_t>(n));
    while (GetCapacity() < n) {
        vantor::Ptr<vantor::scene::ISceneNode> instance = ConstructColladaScene(m_fileName.c_str(), true, false);
        // A free instance is hidden until it is handed out.
        if (instance) {
            instance->setVisible(false);
        }
        // EnableShadows reaches only the instances present when it runs, so later ones get their
        // volumes here.
        if (instance && m_shadowsEnabled) {
            AttachShadowVolumes(*instance);
        }
        // A failed build is stored as a null entry; without it the capacity would not rise and the
        // loop would not end.
        m_instances.push_back(std::move(instance));
    }
}

vantor::Ptr<vantor::scene::ISceneNode> CScNodesPool::Acquire() {
    if (m_inUse >= GetCapacity()) {
        // With 5 in use out of 5, this grows the pool to 10 and entry 5 is handed out next.
        Resize(m_inUse + kGrowth);
    }
    const vantor::Ptr<vantor::scene::ISceneNode>& instance = m_instances[static_cast<size_t>(m_inUse)];
    if (!instance) {
        // The scene file did not build: there is nothing to hand out.
        return nullptr;
    }
    instance->setVisible(true);
    ++m_inUse;
    return instance;
}

void CScNodesPool::Release(vantor::scene::ISceneNode* node) {
    if (node == nullptr) {
        return;
    }
    // The search covers only entries in use, so releasing a node twice finds nothing the second
    // time.
    const int32_t last = m_inUse - 1;
    int32_t found = last;
    while (found >= 0 && m_instances[static_cast<size_t>(found)].get() != node) {
        --found;
    }
    if (found < 0) {
        return;
    }
    m_inUse = last;
    if (found != last) {
        // Keeps the entries in use contiguous: with A, B, C in use, releasing A leaves C, B in use
        // and A as the first free entry.
        std::swap(m_instances[static_cast<size_t>(found)], m_instances[static_cast<size_t>(last)]);
    }
    m_instances[static_cast<size_t>(last)]->setVisible(false);
}

void CScNodesPool::Add(const vantor::Ptr<vantor::scene::ISceneNode>& instance) {
    if (!instance) {
        return;
    }
    if (m_shadowsEnabled) {
        AttachShadowVolumes(*instance);
    }
    instance->setVisible(false);
    // The next one handed out.
    m_instances.insert(m_instances.begin() + m_inUse, instance);
}

void CScNodesPool::ReleaseAll(int32_t n) {
    while (m_inUse > 0) {
        --m_inUse;
        if (const vantor::Ptr<vantor::scene::ISceneNode>& instance = m_instances[static_cast<size_t>(m_inUse)]) {
            instance->setVisible(false);
        }
    }
    Resize(n);
}

void CScNodesPool::EnableShadows() {
    // A second pass would hang another volume under every skinned mesh.
    if (m_shadowsEnabled) {
        return;
    }
    m_shadowsEnabled = true;
    for (const vantor::Ptr<vantor::scene::ISceneNode>& instance : m_instances) {
        if (instance) {
            AttachShadowVolumes(*instance);
        }
    }
}

void CScNodesPool::AttachShadowVolumes(vantor::scene::ISceneNode& root) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> skinned;
    // The meshes are gathered before any volume is added, so the tree does not change during the
    // search.
    root.collectSceneNodes(vantor::collada::ESNT_COLLADA_SKINNED_MESH, skinned);
    for (const vantor::Ptr<vantor::scene::ISceneNode>& node : skinned) {
        const auto* meshNode = dynamic_cast<const vantor::scene::IMeshSceneNode*>(node.get());
        const vantor::Ptr<vantor::scene::IMesh> mesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
        if (!mesh) {
            continue;
        }
        const vantor::Ptr<vantor::scene::ISceneNode> volume(new vantor::scene::CShadowVolumeSceneNode(
            driver, mesh, -1, vantor::scene::CShadowVolumeSceneNode::kGameMode, kShadowExtrusion));
        volume->setName(kShadowVolumeName);
        node->addChild(volume);
    }
}
