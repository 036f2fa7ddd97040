#pragma once

#include "Events/IEventRecv.h"
#include "Objects/IComponent.h"
#include "Sound/CSoundManager.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CComponentSoundEmitter;

// The behaviour of component type id 101: a positional sound (machinery, a radio, a waterfall) playing
// while the local player is within its range. One sound of the data's list is drawn at Init from the shared
// generator; it starts when the player first comes within range, is paused (with the fade-out) when the
// player leaves and resumed (with the resume fade) when the player returns, follows its object's position
// and velocity, pauses while its object is paralysed when the data asks for it, and stops for good when its
// object dies or its scene node is unloaded (until the node is loaded again).
class CSoundEmitterComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = 101;
    static constexpr int kMessageDied = 14;

    explicit CSoundEmitterComponent(CGameObject* owner);
    ~CSoundEmitterComponent() override;

    void Init() override;
    // Stops listening to paralysis.
    void Reset() override;
    void Update(int elapsedMs) override;
    // The owner's death stops the sound for good.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    // Paralysis of the owner (EvParalyze, EvUnParalyze).
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    const CComponentSoundEmitter* GetSoundEmitterData() const;
    int32_t GetSoundId() const { return m_soundId; }
    int64_t GetEmitter() const { return m_emitter; }
    bool IsReady() const { return m_ready; }

private:
    void StopEmitter(int fadeMs);
    void ListenToParalysis(bool listen);

    int32_t m_soundId = -1;
    int64_t m_emitter = CSoundManager::kNoEmitter;
    // The next time the player is within range the sound may start or resume.
    bool m_ready = true;
    vantor::Ptr<vantor::scene::ISceneNode> m_attachNode;
};
