/*
 * Forwards each question of the texture budget to the engine's texture, timer or texture manager,
 * reading afresh on every call and caching nothing.
 */
#include "Render/CEngineTextureResidency.h"

#include "vantor/os/Timer.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"

CEngineTextureResidency& CEngineTextureResidency::GetInstance() {
    // Built on the first call; the language guarantees that this happens once, even with several
    // threads.
    static CEngineTextureResidency instance;
    return instance;
}

ITextureResidency::SFacts CEngineTextureResidency::GetFacts(const vantor::video::ITexture& texture) const {
    SFacts facts;
    facts.width = texture.getWidth();
    facts.height = texture.getHeight();
    facts.mipLevels = texture.getMipCount();
    facts.memorySize = static_cast<int32_t>(texture.getMemorySize());
    facts.clientCopy = texture.getClientData() != nullptr;
    facts.lastUseFrame = texture.getLastUseStamp();
    return facts;
}

void CEngineTextureResidency::SetLastUseFrame(vantor::video::ITexture& texture, uint32_t frame) {
    texture.setLastUseStamp(frame);
}

uint32_t CEngineTextureResidency::GetCurrentFrame() const {
    return vantor::os::Timer::getFrameCounter();
}

void CEngineTextureResidency::DropClientData(vantor::video::ITexture& texture) {
    // The engine function takes a counted pointer, so the plain reference is wrapped for the
    // length of the call.
    vantor::Ptr<vantor::video::ITexture> held(&texture);
    vantor::video::dropTextureClientData(held);
}
