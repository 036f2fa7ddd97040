#pragma once

#include <cstdint>

namespace vantor::video {
class ITexture;
}

// What the texture budget reads and changes of the engine's textures and their manager: a texture's
// size, mip levels, memory size, client-side pixel copy, eviction rank and last-use frame, the engine's
// frame number, and the dropping of a client copy. The texture manager that the policy serves answers
// these; its implementation calls may come from loader threads.
class ITextureResidency {
public:
    struct SFacts {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t mipLevels = 0;
        int32_t memorySize = 0;
        // The texture keeps a client-side copy of its pixels that can be dropped.
        bool clientCopy = false;
        int32_t evictionRank = 0;
        uint32_t lastUseFrame = 0;
    };

    virtual ~ITextureResidency() = default;

    virtual SFacts GetFacts(const vantor::video::ITexture& texture) const = 0;
    virtual void SetLastUseFrame(vantor::video::ITexture& texture, uint32_t frame) = 0;
    // The engine's current frame number.
    virtual uint32_t GetCurrentFrame() const = 0;
    // Frees the texture's client copy, clears its flag and unbinds it, holding a reference on the
    // texture for the call; releasing that reference hands the texture back to its manager when only the
    // manager still holds it.
    virtual void DropClientData(vantor::video::ITexture& texture) = 0;
};
