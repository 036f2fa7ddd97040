#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

namespace vantor::ps {

// Where newborn particles appear: a box, a sphere or a cylinder built by the emitter model over the addresses
// of its own parameters, so that a parameter changed later is read again at the next setTransform.
class PEmitterDomain {
public:
    enum EType : int32_t { EDT_BOX = 0, EDT_SPHERE = 1, EDT_CYLINDER = 2 };

    // One point of the domain; draws its random numbers through state. fraction places the point between the
    // domain's last two placements for the forms that move continuously (the box).
    virtual void generate(core::vector3df& out, int32_t* state, float fraction) = 0;
    // Places the domain with the owner's world matrix.
    virtual void setTransform(const core::matrix4& matrix) = 0;
    virtual int32_t getType() const = 0;
    virtual ~PEmitterDomain() = default;

protected:
    PEmitterDomain() = default;
    PEmitterDomain(const PEmitterDomain&) = default;
    PEmitterDomain& operator=(const PEmitterDomain&) = default;
};

// The domain of a type code over the emitter's parameters: 0 box (width along X, height along Y, radiusLength
// along Z), 1 sphere of radius radiusLength at the origin, 2 cylinder of radius radiusLength and that height;
// null for any other code. Owned by the caller.
PEmitterDomain* createEmitterDomain(int32_t type, const float* width, const float* height, const float* radiusLength);

} // namespace vantor::ps
