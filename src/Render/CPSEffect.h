#pragma once

#include "Render/CPSEmitterSceneNode.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"

#include <string>
#include <vector>

// One playing particle effect of the effects library: its emitter nodes, which the effect places,
// shows, starts and stops together. An effect belongs to its level pool, which hands it out and takes it
// back (Remove, or the effects manager once a released effect has died out).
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
    // Places every emitter node.
    void SetPosition(const vantor::core::vector3df& position);
    void SetVisible(bool visible);

    // Handed out by its pool, or not.
    bool IsInUse() const { return m_inUse; }
    void SetInUse(bool inUse) { m_inUse = inUse; }
    // Back to its pool at once: detached, hidden and no longer in use.
    void Remove();

private:
    std::string m_name;
    std::vector<vantor::Ptr<CPSEmitterSceneNode>> m_emitters;
    bool m_inUse = false;
};
