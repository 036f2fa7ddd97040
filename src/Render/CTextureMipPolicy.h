#pragma once

#include "Render/CTextureBudgetPolicy.h"

#include "vantor/video/ITextureStreamingPolicyHolder.h"

#include <cstdint>
#include <memory>

// The holder the application installs in the texture manager's policy slot: one CTextureBudgetPolicy
// for every texture. The application makes it at start-up with a budget of kStartupBudget bytes.
class CTextureMipPolicy : public vantor::video::ITextureStreamingPolicyHolder {
public:
    // 196 MiB.
    static constexpr int32_t kStartupBudget = 0xC400000;

    CTextureMipPolicy(int32_t budget, vantor::video::ITextureResidency& textureManager)
        : m_policy(std::make_unique<CTextureBudgetPolicy>(budget, textureManager)) {}

    vantor::video::ITextureStreamingPolicy* GetPolicy(const vantor::video::ITexture* /*texture*/) override {
        return m_policy.get();
    }
    CTextureBudgetPolicy& GetBudgetPolicy() { return *m_policy; }

private:
    std::unique_ptr<CTextureBudgetPolicy> m_policy;
};
