#pragma once

#include <cstdint>

namespace vantor::video {

class ITexture;

// What a texture budget reads and changes of the textures it keeps within its bytes: a texture's size, mip
// levels, memory sizes, client-side pixel copy, eviction rank and last-use frame, the engine's frame number, and
// the dropping of a client copy. The engine's client-data budget and the game's texture list both see textures
// through it; getTextureResidency answers for the engine's textures. Calls may come from loader threads.
class ITextureResidency {
public:
    struct SFacts {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t mipLevels = 0;
        // Bytes of the device's copy (every level and face).
        int32_t memorySize = 0;
        // Bytes of the client-side copy (faces included), whether or not it exists now.
        uint32_t clientDataSize = 0;
        // The texture keeps a client-side copy of its pixels.
        bool clientCopy = false;
        // The texture's data is on the device, so its client copy can go without losing it.
        bool deviceCopy = false;
        int32_t evictionRank = 0;
        uint32_t lastUseFrame = 0;
    };

    virtual ~ITextureResidency() = default;

    virtual SFacts GetFacts(const ITexture& texture) const = 0;
    virtual void SetLastUseFrame(ITexture& texture, uint32_t frame) = 0;
    // The engine's current frame number.
    virtual uint32_t GetCurrentFrame() const = 0;
    // Frees the texture's client copy, clears its pending-load bit and unbinds it, holding a reference on the
    // texture for the call; releasing that reference hands the texture back to its manager when only the
    // manager still holds it.
    virtual void DropClientData(ITexture& texture) = 0;
};

// The engine's textures as a budget sees them: the engine timer's frame counter and the texture manager's
// dropping of a client copy. It holds no state, so the one instance outlives every texture and budget.
ITextureResidency& getTextureResidency();

} // namespace vantor::video
