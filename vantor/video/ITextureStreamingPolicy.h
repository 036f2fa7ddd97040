#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::video {

class ITexture;

// What a texture manager asks when it loads textures, and what it reports of the textures whose pixel
// data it keeps in memory. One policy serves the textures of a manager; the manager reaches it through
// the policy holder in its policy slot (ITextureStreamingPolicyHolder). The operations are in the
// interface's fixed order; the answers of the engine's default policy are given with each.
class ITextureStreamingPolicy {
public:
    virtual ~ITextureStreamingPolicy() = default;

    // How many of the texture's top mip levels to leave out when it loads (default 0).
    virtual int GetMipLevelsToSkip(const ITexture* texture) = 0;
    // Whether the texture shows through a small placeholder until its data is in (default false).
    virtual bool UsesPlaceholder(const ITexture* texture) = 0;
    // Whether the texture's data loads in a task (default false).
    virtual bool LoadsInTask(const ITexture* texture) = 0;
    // Whether a placeholder may come from the policy (default true).
    virtual bool AllowsPolicyPlaceholder(const ITexture* texture) = 0;
    // How many mip levels to keep at most; the level count of a made placeholder (default 2).
    virtual int GetMaxMipLevels(const ITexture* texture) = 0;
    // A query whose meaning is the texture manager's (default 0).
    virtual int GetStreamingHint(const ITexture* texture) = 0;
    // The policy's own placeholder for the texture, written to the output; null for none (default).
    virtual void GetPlaceholder(const ITexture* texture, Ptr<ITexture>& placeholder) = 0;
    // The texture's pixel data is now in memory: true when it is counted against the budget.
    virtual bool AddTexture(ITexture* texture) = 0;
    // The texture's pixel data is going (the texture is re-initialised or destroyed).
    virtual bool RemoveTexture(ITexture* texture) = 0;
    // The texture was used in this frame.
    virtual void TouchTexture(ITexture* texture) = 0;
    // Makes room in the budget for the bytes; true when they fit.
    virtual bool MakeRoom(int32_t bytes) = 0;
};

} // namespace vantor::video
