#pragma once

#include "Render/CLockedTextureList.h"
#include "vantor/video/ITextureResidency.h"

#include "vantor/video/ITextureStreamingPolicy.h"

#include <cstdint>

// The game's texture policy: large textures skip top mip levels by the device profile, at most 8 levels
// are kept, and the textures whose pixels the manager holds are kept within a byte budget
// (CLockedTextureList). Placeholders and loading tasks are not used.
class CTextureBudgetPolicy : public vantor::video::ITextureStreamingPolicy {
public:
    static constexpr int kMaxMipLevels = 8;

    // The device-profile settings of the skip rule: "Mipmaps to skip", "Texture compression" and
    // "Max texture size".
    struct SMipProfile {
        int mipmapsToSkip = 0;
        int textureCompression = 0;
        int maxTextureSize = 0;
    };

    CTextureBudgetPolicy(int32_t budget, vantor::video::ITextureResidency& residency);

    // The profile's skip count (one less with texture compression), then one more level while the
    // larger side is at least the limit (1,024 for "Max texture size" 1, else 512; no limit below 1).
    // Textures with fewer than 2 levels skip none, and at least one level is always kept.
    static int ComputeMipLevelsToSkip(const SMipProfile& profile, uint32_t width, uint32_t height, uint32_t mipLevels);
    // The settings of the device profile in use (defaults without one).
    static SMipProfile CurrentProfile();

    int GetMipLevelsToSkip(const vantor::video::ITexture* texture) override;
    bool UsesPlaceholder(const vantor::video::ITexture* /*texture*/) override { return false; }
    bool LoadsInTask(const vantor::video::ITexture* /*texture*/) override { return false; }
    bool AllowsPolicyPlaceholder(const vantor::video::ITexture* /*texture*/) override { return true; }
    // The texture's level count, 8 at most.
    int GetMaxMipLevels(const vantor::video::ITexture* texture) override;
    int GetStreamingHint(const vantor::video::ITexture* /*texture*/) override { return 0; }
    // None: the output becomes null.
    void GetPlaceholder(const vantor::video::ITexture* texture,
                        vantor::Ptr<vantor::video::ITexture>& placeholder) override;
    bool AddTexture(vantor::video::ITexture* texture) override { return m_list.Add(texture); }
    bool RemoveTexture(vantor::video::ITexture* texture) override { return m_list.Remove(texture); }
    void TouchTexture(vantor::video::ITexture* texture) override { m_list.Touch(texture); }
    // Adding makes its own room: this answers true.
    bool MakeRoom(int32_t /*bytes*/) override { return true; }

    int32_t GetBudget() const { return m_budget; }
    const CLockedTextureList& GetList() const { return m_list; }

private:
    int32_t m_budget;
    vantor::video::ITextureResidency& m_residency;
    CLockedTextureList m_list;
};
