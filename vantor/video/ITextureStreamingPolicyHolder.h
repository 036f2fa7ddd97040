#pragma once

namespace vantor::video {

class ITexture;
class ITextureStreamingPolicy;

// The object in a texture manager's policy slot: the manager asks it for the policy of each texture it
// loads. The slot owns its holder and destroys it when another replaces it.
class ITextureStreamingPolicyHolder {
public:
    virtual ~ITextureStreamingPolicyHolder() = default;

    // The policy for the texture; it stays the holder's.
    virtual ITextureStreamingPolicy* GetPolicy(const ITexture* texture) = 0;
};

} // namespace vantor::video
