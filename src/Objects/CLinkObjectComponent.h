#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/CListenerSet.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

class CComponentLinkObject;

// The behaviour of component type id 23: makes its owner ride on another object. Linking records where the
// owner sits in the target's frame; every time the target reports a move (event 64) the owner is put back
// at that place in the target's new frame, takes the target's velocity and tells its listeners by how much
// it moved (message 35 with three floats). A hidden or inactive owner stays behind and jumps to its place
// at the next event after it shows again. The target is kept as a handle; the subscription to event 64 is
// withdrawn by Unlink and by destruction.
class CLinkObjectComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = 23;
    static constexpr int kMessageMoved = 35;
    // A move no larger than this on every axis is none.
    static constexpr float kMoveTolerance = 1e-5f;

    explicit CLinkObjectComponent(CGameObject* owner) : IComponent(owner) {}
    ~CLinkObjectComponent() override;

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }
    // Rides on the data's target, when it names one in the owner's zone.
    void OnSceneNodeLoaded() override;
    // Follows the target's moves.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // Rides on the target from where the owner is now; nothing for null. An NPC owner is marked linked and
    // drops its actions.
    void LinkTo(CGameObject* target);
    // Stops riding; an NPC owner is no longer linked.
    void Unlink();

    CGameObject* GetTarget() const { return m_target.Get(); }
    const vantor::core::vector3df& GetOffset() const { return m_offset; }
    // Components that move their own bodies with the owner (message 35).
    CListenerSet& GetListeners() { return m_listeners; }

private:
    const CComponentLinkObject* GetRecord() const;
    void Unsubscribe();

    ObjectHandle m_target;
    vantor::core::vector3df m_offset;
    CListenerSet m_listeners;
    bool m_subscribed = false;
};
