#pragma once

#include "vantor/core/CMatrix4.h"

namespace lumet {

class IEmitterShape;

// What the force fields ask of the emitter whose particles they move: where it stands in the world, the
// shape it emits from and whether its particles live in world space.
class IParticleEmitter {
public:
    virtual const vantor::core::matrix4& GetEmitterTransformation() const = 0;
    // Null while the emitter has no shape.
    virtual const IEmitterShape* GetShape() const = 0;
    virtual bool IsWorldSpace() const = 0;

protected:
    ~IParticleEmitter() = default;
};

} // namespace lumet
