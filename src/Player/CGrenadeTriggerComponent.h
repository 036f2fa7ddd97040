#pragma once

#include "Objects/IComponent.h"

#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CComponentGrenadeTrigger;

// The behaviour of component type id 123: a level object whose named scene node hides when the session
// reports it triggered (message 63) and shows again once respawnSeconds have passed. An object whose node
// name finds no node does nothing.
class CGrenadeTriggerComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 123;

    explicit CGrenadeTriggerComponent(CGameObject* owner) : IComponent(owner) {}
    ~CGrenadeTriggerComponent() override;

    // Runs the node look-up.
    void Init() override { OnNodesChanged(); }
    // The node named by the data under the object's node, none when it has no such node.
    void OnNodesChanged() override;
    // Shows a hidden node once more than respawnSeconds have passed since the last trigger.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Hides the node and starts the wait.
    void Trigger();

    const CComponentGrenadeTrigger* GetTriggerData() const;
    vantor::scene::ISceneNode* GetNode() const { return m_node.get(); }
    int32_t GetTriggerTime() const { return m_triggerTimeMs; }

private:
    int32_t m_triggerTimeMs = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_node;
};
