#pragma once

#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

// The behaviour of component type id 64: a scripted cannon. It does nothing by itself; a level script fires
// it at a point, and a rocket (a pooled shot of template 27) leaves from the node "rocket" of its model.
class CCannonAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 64;
    static constexpr int32_t kRocketTemplateId = 27;
    static constexpr const char* kRocketNodeName = "rocket";

    explicit CCannonAIComponent(CGameObject* owner) : IComponent(owner) {}

    void Init() override { OnNodesChanged(); }
    // The model may have been loaded again: the rocket node is looked up anew.
    void OnNodesChanged() override;
    void Reset() override { m_rocketNode = nullptr; }
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // Launches one rocket from the rocket node at the target. With an arrival time of 1 ms or more a rocket
    // whose natural flight is longer is moved ahead along its path so that it arrives after about that time;
    // a shorter flight is not slowed down. Without a rocket node or a pooled rocket nothing happens, nor (one
    // log line) with the target at the rocket node, which gives the rocket no direction.
    void Fire(const vantor::core::vector3df& target, int32_t arrivalMs);

    const vantor::Ptr<vantor::scene::ISceneNode>& GetRocketNode() const { return m_rocketNode; }

private:
    // The rocket node's absolute position after its ancestors' transforms are refreshed.
    vantor::core::vector3df RocketNodePosition() const;

    vantor::Ptr<vantor::scene::ISceneNode> m_rocketNode;
};
