#pragma once

#include "vantor/io/IAttributeExchangingObject.h"

class CDataStream;

namespace lumet {

struct SParticle;

// The force kinds, which are also the kind numbers of force records in the effect library.
enum EForceFieldKind : int {
    EFFK_ATTRACTOR = 1,
    EFFK_ACCELERATION = 2,
    EFFK_ORBIT = 3,
    EFFK_SPIN = 4,
};

// Moves or turns the live particles of an emitter while their life fraction (age / life) lies inside the
// force's window, both ends included. Forces are counted and held by their emitter's force list; they keep
// no per-particle state (what a particle needs lives in its record).
class IForceField : public virtual vantor::io::IAttributeExchangingObject {
public:
    virtual int GetType() const = 0;
    // When a particle is born, before its start point is taken.
    virtual void InitParticle(SParticle& /*particle*/) {}
    // A second birth hook that no update path calls.
    virtual void InitParticleAlt(SParticle& /*particle*/) {}
    // Every update of every live particle; elapsed in seconds.
    virtual void Apply(float elapsed, float lifeFraction, SParticle& particle) = 0;
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    virtual float GetLifeStart() const { return 0.0f; }
    virtual float GetLifeEnd() const { return 1.0f; }
    // Fills the force from its record (big-endian), consuming exactly that record.
    virtual void Read(CDataStream& stream) = 0;
    // A new force of the same kind and parameters; an orbit force's copy turns about the given emitter.
    virtual IForceField* Clone(const class IParticleEmitter* owner) const = 0;

protected:
    // False when the force is off or the particle's life fraction lies outside its window.
    bool ActsAt(float lifeFraction) const {
        return m_enabled && lifeFraction >= GetLifeStart() && lifeFraction <= GetLifeEnd();
    }

private:
    bool m_enabled = true;
};

} // namespace lumet
