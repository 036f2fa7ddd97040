#pragma once

#include <cstdint>

namespace vantor::io {

// What an object's serializeAttributes and deserializeAttributes are asked to include. Objects read
// the flag word themselves (the scene-node base, for one, adds its camera offset and rendering layer
// when it is 2).
struct SAttributeReadWriteOptions {
    int32_t Flags = 0;
};

} // namespace vantor::io
