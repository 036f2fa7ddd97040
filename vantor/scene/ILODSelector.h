#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/aabbox3d.h"

#include <cstdint>

namespace vantor::io {
class IWriteFile;
}

namespace vantor::scene {

class ICameraSceneNode;

// Chooses which detail level of a node to show (0 the finest) from the camera and the node's world box,
// with hysteresis margins so that a node near a boundary does not flicker between two levels. Selectors keep
// no per-frame state: the caller keeps the level and passes it back.
class ILODSelector : public virtual IReferenceCounted {
public:
    // The level passed while none has been chosen yet.
    static constexpr uint32_t kNoLevel = 0xFFFFFFFF;

    // The level to show. camera may be null; cutOff is a distance beyond which the coarsest level is shown
    // (negative: none).
    virtual uint32_t selectLevel(ICameraSceneNode* camera, const core::aabbox3df& worldBox, uint32_t currentLevel,
                                 float cutOff) const = 0;
    virtual uint32_t getLevelCount() const = 0;
    // The four-character code of the selector's kind.
    virtual uint32_t getType() const = 0;
    // Writes the values, the margins and the name (a 32-bit length with its terminating zero, then the bytes).
    virtual void write(io::IWriteFile& file) const = 0;
    virtual const char* getName() const { return nullptr; }
    virtual void setName(const char* /*name*/) {}
};

} // namespace vantor::scene
