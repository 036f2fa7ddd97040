#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/ps/IParticleSystem.h"
#include "vantor/ps/PParameter.h"

#include <array>
#include <cstdint>

namespace vantor::collada::particle_system {

// Writes scene-file values into a particle system's settings of those names, by each setting's type; a name
// the system does not answer, or a setting of another type, is skipped.
template <class Particle> class TParticleSettingWriter {
public:
    explicit TParticleSettingWriter(ps::IParticleSystem<Particle>& system) : m_system(system) {}

    void real(const char* name, float value) { ps::writeParameter(m_system.findParameter(name), value); }
    void integer(const char* name, int32_t value) {
        const ps::SParameterRef setting = m_system.findParameter(name);
        if (setting.type == ps::EParameterType::BOOL) {
            ps::writeParameter(setting, value != 0);
        } else {
            ps::writeParameter(setting, value);
        }
    }
    // A byte goes into the lowest byte of a 32-bit setting; its other bytes keep their value.
    void byte(const char* name, uint8_t value) {
        const ps::SParameterRef setting = m_system.findParameter(name);
        if (setting.type == ps::EParameterType::I32 && setting.address != nullptr) {
            auto* word = static_cast<int32_t*>(setting.address);
            *word = static_cast<int32_t>((static_cast<uint32_t>(*word) & ~0xFFu) | value);
        } else {
            integer(name, value);
        }
    }
    void vector(const char* name, const std::array<float, 3>& value) {
        ps::writeParameter(m_system.findParameter(name), core::vector3df(value[0], value[1], value[2]));
    }
    void pointer(const char* name, const void* value) { ps::writeParameter(m_system.findParameter(name), value); }

private:
    ps::IParticleSystem<Particle>& m_system;
};

} // namespace vantor::collada::particle_system
