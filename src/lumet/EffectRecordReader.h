#pragma once

#include "lumet/SEmitterDefinition.h"

#include <cstdint>

class CDataStream;

namespace lumet {

class IParticleEmitter;

// Reads the effect record at the stream's position (its name, its emitter count, its emitter definitions)
// in the layout of the library version. Every count is checked against the bytes left before use. A record
// that runs past the data, or that holds a shape kind outside 0 to 4 or a force kind outside 1 to 4, leaves
// the effect without emitters, is logged and answers false. Orbit forces are given the owner.
bool ReadEffectRecord(CDataStream& stream, uint32_t version, SEffectRecord& effect,
                      const IParticleEmitter* owner = nullptr);

// Reads one emitter definition; false (the stream then marked unreadable) for a shape or force kind outside
// the format or a count the data cannot hold.
bool ReadEmitterDefinition(CDataStream& stream, uint32_t version, SEmitterDefinition& definition,
                           const IParticleEmitter* owner = nullptr);

} // namespace lumet
