#pragma once

#include "Render/ITextureResidency.h"

// The texture budget's view of the engine's textures: their sizes, client copies and last-use stamps, the
// engine timer's frame counter, and the texture manager's dropping of a client copy. It holds no state, so the
// one instance outlives every texture and policy that refers to it.
class CEngineTextureResidency : public ITextureResidency {
public:
    static CEngineTextureResidency& GetInstance();

    SFacts GetFacts(const vantor::video::ITexture& texture) const override;
    void SetLastUseFrame(vantor::video::ITexture& texture, uint32_t frame) override;
    uint32_t GetCurrentFrame() const override;
    void DropClientData(vantor::video::ITexture& texture) override;
};
