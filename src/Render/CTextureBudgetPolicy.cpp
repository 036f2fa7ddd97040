/*
 * Works out how many top mip levels a texture drops and caps the level count it reports. The
 * arithmetic is in a static function that takes plain numbers; the query for a texture feeds it
 * the size and level count from the residency and a device profile read afresh on each call, so a
 * changed option counts from the next query.
 */
#include "Render/CTextureBudgetPolicy.h"

#include "Device/DeviceOptions.h"

#include "vantor/video/ITexture.h"

#include <algorithm>

CTextureBudgetPolicy::CTextureBudgetPolicy(int32_t budget, vantor::video::ITextureResidency& residency)
    : m_budget(budget), m_residency(residency), m_list(budget, residency) {}

int CTextureBudgetPolicy::ComputeMipLevelsToSkip(const SMipProfile& profile, uint32_t width, uint32_t height,
                                                 uint32_t mipLevels) {
    if (mipLevels < 2) {
        return 0;
    }
    int skip = profile.mipmapsToSkip;
    // Compression takes back one skipped level only where there is one, so it cannot push the
    // count below 0.
    if (skip >= 1 && profile.textureCompression > 0) {
        --skip;
    }
    if (profile.maxTextureSize >= 1) {
        const uint32_t limit = profile.maxTextureSize == 1 ? 1024 : 512;
        uint32_t size = std::max(width, height);
        // The size test starts from the side as the skip so far leaves it. Shifting a 32-bit value
        // by 32 or more is undefined, so such a skip counts as size 0.
        if (skip > 0) {
            size = skip < 32 ? size >> skip : 0;
        }
        // A side equal to the limit still loses a level. With limit 512, side 2048 and skip 1, the
        // size goes 1024, 512, 256 and the skip ends at 3.
        while (size >= limit) {
            ++skip;
            size >>= 1;
        }
    }
    // Never below none, and never all of the texture's levels.
    return std::clamp(skip, 0, static_cast<int>(std::min<uint32_t>(mipLevels - 1, 31)));
}

CTextureBudgetPolicy::SMipProfile CTextureBudgetPolicy::CurrentProfile() {
    SMipProfile profile;
    if (const DeviceOptions* options = DeviceOptions::GetInstance()) {
        profile.mipmapsToSkip = options->mipmapsToSkip;
        profile.textureCompression = options->textureCompression;
        profile.maxTextureSize = options->maxTextureSize;
    }
    return profile;
}

int CTextureBudgetPolicy::GetMipLevelsToSkip(const vantor::video::ITexture* texture) {
    if (texture == nullptr) {
        return 0;
    }
    const vantor::video::ITextureResidency::SFacts facts = m_residency.GetFacts(*texture);
    return ComputeMipLevelsToSkip(CurrentProfile(), facts.width, facts.height, facts.mipLevels);
}

int CTextureBudgetPolicy::GetMaxMipLevels(const vantor::video::ITexture* texture) {
    if (texture == nullptr) {
        return 0;
    }
    return static_cast<int>(std::min<uint32_t>(m_residency.GetFacts(*texture).mipLevels, kMaxMipLevels));
}

void CTextureBudgetPolicy::GetPlaceholder(const vantor::video::ITexture* /*texture*/,
                                          vantor::Ptr<vantor::video::ITexture>& placeholder) {
    placeholder.reset();
}
