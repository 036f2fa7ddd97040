/*
 * Picks the concrete emitter domain for a type code and hands it pointers to the sizes.
 */
#include "vantor/ps/PEmitterDomain.h"

#include "vantor/ps/PBoxDomain.h"
#include "vantor/ps/PCylinderDomain.h"
#include "vantor/ps/PSphereDomain.h"

namespace vantor::ps {

PEmitterDomain* createEmitterDomain(int32_t type, const float* width, const float* height, const float* radiusLength) {
    switch (type) {
    case PEmitterDomain::EDT_BOX:
        return new PBoxDomain(width, height, radiusLength);
    case PEmitterDomain::EDT_SPHERE:
        return new PSphereDomain(radiusLength);
    case PEmitterDomain::EDT_CYLINDER:
        // Radius goes before height; both are const float*, so swapped arguments would still
        // compile.
        return new PCylinderDomain(radiusLength, height);
    default:
        return nullptr;
    }
}

} // namespace vantor::ps
