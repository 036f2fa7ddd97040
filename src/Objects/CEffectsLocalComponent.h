#pragma once

#include "Events/IEventRecv.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"

#include <cstdint>
#include <optional>

class CComponentEffectsLocal;

// The behaviour of component type 147: a short shader effect on the owner's own skinned mesh when a shot
// hits it (event 37). Each accepted hit switches the mesh's first material to the hit technique, hands it
// the hit position and drives "HurtDist" along a square curve (0 to 2.5) while the progress runs from the
// start value over the distance to the end value at one unit per second; then the material gets its
// technique back.
class CEffectsLocalComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = 147;
    static constexpr float kMaxHurtDist = 2.5f;

    // What the set-up found on the material, and the running effect's state.
    struct SParams {
        // The hit technique (after the hardware-skinning adjustment); 255 when the renderer lacks it.
        uint8_t hurtTechnique = 0;
        uint16_t hurtDistId = 0;
        uint16_t positionId = 0;
        float progress = 0.0f;
        vantor::core::vector3df hitPosition{1.0f, 0.0f, 0.0f};
    };

    explicit CEffectsLocalComponent(CGameObject* owner) : IComponent(owner) {}
    ~CEffectsLocalComponent() override;

    void Init() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Finds the skinned mesh and its material, looks its parameters up and listens for hits.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    const CComponentEffectsLocal* GetEffectsLocalData() const;
    bool IsActive() const { return m_active; }
    bool IsRunning() const { return m_running; }
    int32_t GetSavedTechnique() const { return m_savedTechnique; }
    const std::optional<SParams>& GetParams() const { return m_params; }
    const vantor::Ptr<vantor::video::CMaterial>& GetMaterial() const { return m_material; }

private:
    bool IsDisabled() const;
    void ListenForHits(bool on);
    void Start();

    bool m_active = true;
    bool m_running = false;
    bool m_listening = false;
    // Empty until the first successful set-up, and again after the node is unloaded.
    std::optional<SParams> m_params;
    // The technique the material had before the effect; -1 when none is remembered.
    int32_t m_savedTechnique = -1;
    vantor::Ptr<vantor::scene::ISceneNode> m_meshNode;
    vantor::Ptr<vantor::video::CMaterial> m_material;
};
