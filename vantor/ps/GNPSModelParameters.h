#pragma once

#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PParameter.h"

#include <cstring>
#include <span>

namespace vantor::ps {

// A GNPS model's setting by name: "AnimationDatabase" (the context's database, which all models of one system
// share), else the model's own table over its block of settings.
template <class Particle>
SParameterRef findGNPSParameter(IParticleContext<Particle>& context, std::span<const SParameterInfo> table, void* block,
                                const char* name) {
    if (name != nullptr && std::strcmp(name, "AnimationDatabase") == 0) {
        return {&context.animationDatabase, EParameterType::POINTER};
    }
    return findParameter(table, block, name);
}

} // namespace vantor::ps
