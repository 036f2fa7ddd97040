#pragma once

#include <cstdint>

namespace vantor::collada {

// What an emitter-parameter channel (types 32 to 98) animates: the particle system's parameter of that name,
// and for a gated type the parameter that switches it on (its first 32-bit word non-zero), else null. The
// four types of a vector group (the whole vector, then its x, y and z) share one parameter.
struct SEmitterParameterChannel {
    const char* parameter;
    const char* gate;
};

// Null for a type outside 32 to 98.
const SEmitterParameterChannel* findEmitterParameterChannel(uint32_t type);

} // namespace vantor::collada
