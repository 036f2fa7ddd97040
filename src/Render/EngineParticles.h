#pragma once

#include <cstddef>

// The engine's particle systems (vantor/ps) as the game's levels hold them: a level's scene databases build them
// with their nodes, and the level's teardown lets them go with those nodes.

// The engine's particle systems alive now, of both families.
std::size_t LiveEngineParticleSystems();

// The end of a level's teardown, once its scenes are gone: drops the quads and index buffers the engine's particle
// nodes share (made again when next asked for), and answers how many more systems are alive than `before` (those
// of scenes older than the level, as the front end's), logging "[level] N engine particle systems outlived the
// level" when any are.
std::size_t ReleaseLevelEngineParticles(std::size_t before);
