#pragma once

#include <cstdint>

class CGameObject;
class IComponent;

// A procedural rig of an actor: it turns bone nodes of the actor's scene-node tree directly, after the
// frame's animation, so its rotations come on top of the animated pose. The actor creates it from its
// data (type 1: the biped aim rig, type 2: the sentinel tails), binds its bones when its scene node is
// loaded and unbinds them when it is unloaded, resets it with the actor and updates it every frame.
class IProceduralSkeleton {
public:
    IProceduralSkeleton(CGameObject* owner, IComponent* actor) : m_owner(owner), m_actor(actor) {}
    IProceduralSkeleton(const IProceduralSkeleton&) = delete;
    IProceduralSkeleton& operator=(const IProceduralSkeleton&) = delete;

    virtual int32_t GetType() const = 0;
    virtual void Reset() = 0;
    virtual void Update(int elapsedMs) = 0;
    // Looks the rig's bones up below the owner's scene node (missing names stay null).
    virtual void BindBones() = 0;
    virtual void UnbindBones() = 0;
    virtual ~IProceduralSkeleton() = default;

    CGameObject* GetOwner() const { return m_owner; }
    IComponent* GetActor() const { return m_actor; }

protected:
    CGameObject* m_owner;
    IComponent* m_actor;
};
