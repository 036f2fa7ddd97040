#pragma once

#include "lumet/CEmitterInstance.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class CDataStream;
class CPSEffect;

// Whoever built an effect and takes it back: the level's effect pools.
class IPSEffectOwner {
public:
    // Takes the effect back when it is handed out; nothing otherwise.
    virtual void Release(CPSEffect* effect) = 0;

protected:
    ~IPSEffectOwner() = default;
};

// One playing particle effect of the effects library: its emitter nodes, which the effect places, shows,
// starts and stops together, each operation applied to every node in list order. An effect belongs to its
// level pool, which hands it out and takes it back (Remove, or the effects manager once a released effect has
// died out). The pool also gives it its slot in the game's handle table, through which holders keep it.
class CPSEffect {
public:
    // An empty effect of the name with the given number of emitters of the default definition (what an emitter
    // emits before it reads one); the pools make empty effects and Load them.
    explicit CPSEffect(std::string name = std::string(), int emitterCount = 0);
    CPSEffect(const CPSEffect&) = delete;
    CPSEffect& operator=(const CPSEffect&) = delete;
    ~CPSEffect();

    // Rebuilds the effect from the record at the stream's position (in the library version of the effects
    // manager): the old nodes go first; a record with fewer than one emitter, or one that does not read, leaves
    // the effect empty. False in the second case.
    bool Load(CDataStream& stream);

    const std::string& GetName() const { return m_name; }
    const std::vector<vantor::Ptr<lumet::CEmitterInstance>>& GetEmitters() const { return m_emitters; }

    // Makes the node the parent of every emitter node (kept, counted, for nodes made later).
    void AttachTo(vantor::scene::ISceneNode* node);
    vantor::scene::ISceneNode* GetParent() const { return m_parent.get(); }
    // Every emitter node gives its particles back, leaves its parent and loses its foreground mark; the parent
    // is kept.
    void Detach();
    // Hangs every emitter node under the node (or detaches it, without one) where it stands in the world,
    // so that it stays there while what it hung on moves on.
    void MoveUnder(vantor::scene::ISceneNode* node);
    // True when any emitter still has live particles.
    bool HasParticles() const;
    // True when every emitter has finished (hidden, or ended without particles and not repeating); true
    // without emitters.
    bool IsFinished() const;
    // True when every emitter ends by itself (finite emission, no repeat); true without emitters.
    bool IsOneShot() const;
    // True when every emitter has stopped emitting or is past its finite duration.
    bool IsEmissionDone() const;
    // Restarts every emitter; with reset their particles and sounds go first.
    void Restart(bool reset);
    // Every emitter gives its particles back and stays where it is.
    void ClearParticles();
    // Particles born from now on are clipped by the plane through the point with the normal; the plane lives
    // here and every emitter keeps a copy.
    void SetClipPlane(const vantor::core::vector3df& point, const vantor::core::vector3df& normal);
    void ClearClipPlane();
    bool HasClipPlane() const { return m_hasClipPlane; }
    // Normal x, y, z, distance.
    const float* GetClipPlane() const { return m_clipPlane; }
    // The emit flag of every emitter (off: particles live on).
    void SetEmitting(bool emitting);
    // True while any emitter still emits.
    bool IsEmitting() const;
    void SetPaused(bool paused);
    // Places every emitter node.
    void SetPosition(const vantor::core::vector3df& position);
    // Turns every emitter node.
    void SetRotation(const vantor::core::quaternion& rotation);
    void SetVisible(bool visible);
    // Marks every emitter as dying out (particles stop following the node).
    void SetReleased(bool released);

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
    // A new emitter node hung under the parent with its render buffers.
    vantor::Ptr<lumet::CEmitterInstance> AddEmitter();
    void DropEmitters();

    std::vector<vantor::Ptr<lumet::CEmitterInstance>> m_emitters;
    std::string m_name;
    vantor::Ptr<vantor::scene::ISceneNode> m_parent;
    IPSEffectOwner* m_owner = nullptr;
    bool m_hasClipPlane = false;
    float m_clipPlane[4] = {0.0f, 1.0f, 0.0f, -0.0f};
    bool m_inUse = false;
    uint32_t m_handleSlot = 0;
};
