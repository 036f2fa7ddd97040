#pragma once

namespace vantor::collada {

// Streams animation segments for the engine device that owns it. Only constructed so far.
class CAnimationStreamingManager {
public:
    CAnimationStreamingManager() = default;
    CAnimationStreamingManager(const CAnimationStreamingManager&) = delete;
    CAnimationStreamingManager& operator=(const CAnimationStreamingManager&) = delete;
};

} // namespace vantor::collada
