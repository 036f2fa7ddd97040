#pragma once

#include "Render/CPSEmitterSceneNode.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class CPSEffect;

// Whoever built an effect and takes it back: the level's effect pools.
class IPSEffectOwner {
public:
    // Takes the effect back when it is handed out; nothing otherwise.
    virtual void Release(CPSEffect* effect) = 0;

protected:
    ~IPSEffectOwner() = default;
};

// One playing particle effect of the effects library: its emitter nodes, which the effect places,
// shows, starts and stops together. An effect belongs to its level pool, which hands it out and takes it
// back (Remove, or the effects manager once a released effect has died out). The pool also gives it its
// slot in the game's handle table, through which holders keep it.
class CPSEffect {
public:
    // An effect of the named library entry with the given number of emitters.
    explicit CPSEffect(std::string name, int emitterCount = 1);
    CPSEffect(const CPSEffect&) = delete;
    CPSEffect& operator=(const CPSEffect&) = delete;
    ~CPSEffect();

    const std::string& GetName() const { return m_name; }
    const std::vector<vantor::Ptr<CPSEmitterSceneNode>>& GetEmitters() const { return m_emitters; }

    // Makes every emitter node a child of the node.
    void AttachTo(vantor::scene::ISceneNode* node);
    // Detaches every emitter node from its parent.
    void Detach();
    // Hangs every emitter node under the node (or detaches it, without one) where it stands in the world,
    // so that it stays there while what it hung on moves on.
    void MoveUnder(vantor::scene::ISceneNode* node);
    // True when any emitter still has live particles.
    bool HasParticles() const;
    // True when every emitter has finished: hidden, or out of time with no particle left.
    bool IsFinished() const;
    // Restarts every emitter; with reset their particles are freed first.
    void Restart(bool reset);
    void SetClipPlane(const vantor::core::vector3df& point, const vantor::core::vector3df& normal);
    void ClearClipPlane();
    // The emit flag of every emitter (off: particles live on).
    void SetEmitting(bool emitting);
    // True while any emitter still emits.
    bool IsEmitting() const;
    // Places every emitter node.
    void SetPosition(const vantor::core::vector3df& position);
    // Turns every emitter node.
    void SetRotation(const vantor::core::quaternion& rotation);
    void SetVisible(bool visible);

    // Handed out by its pool, or not.
    bool IsInUse() const { return m_inUse; }
    void SetInUse(bool inUse) { m_inUse = inUse; }
    // Back to its owner pool at once (which hides it and takes it back when it is handed out), then
    // detached. Without an owner it is only detached, hidden and marked free.
    void Remove();

    IPSEffectOwner* GetOwner() const { return m_owner; }
    void SetOwner(IPSEffectOwner* owner) { m_owner = owner; }
    // The slot its owner registered it under in the game's handle table; 0: none.
    uint32_t GetHandleSlot() const { return m_handleSlot; }
    void SetHandleSlot(uint32_t slot) { m_handleSlot = slot; }

private:
    std::string m_name;
    std::vector<vantor::Ptr<CPSEmitterSceneNode>> m_emitters;
    bool m_inUse = false;
    IPSEffectOwner* m_owner = nullptr;
    uint32_t m_handleSlot = 0;
};
