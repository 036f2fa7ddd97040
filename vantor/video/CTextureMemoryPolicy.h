#pragma once

#include "vantor/video/CTextureMemoryBudget.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/ITextureStreamingPolicy.h"

#include <memory>

namespace vantor::video {

// The engine's default texture streaming policy: no skipped levels, placeholders or loading tasks, and the
// client-data budget behind the texture reports. The texture manager makes it with its 64 MiB budget. Owns
// its budget.
class CTextureMemoryPolicy : public ITextureStreamingPolicy {
public:
    // The budget the texture manager makes for itself: 64 MiB.
    static constexpr uint32_t kDefaultCapacity = 64u * 1024u * 1024u;

    explicit CTextureMemoryPolicy(std::unique_ptr<CTextureMemoryBudget> budget) : m_budget(std::move(budget)) {}
    CTextureMemoryPolicy(const CTextureMemoryPolicy&) = delete;
    CTextureMemoryPolicy& operator=(const CTextureMemoryPolicy&) = delete;

    int GetMipLevelsToSkip(const ITexture* /*texture*/) override { return 0; }
    bool UsesPlaceholder(const ITexture* /*texture*/) override { return false; }
    bool LoadsInTask(const ITexture* /*texture*/) override { return false; }
    bool AllowsPolicyPlaceholder(const ITexture* /*texture*/) override { return true; }
    int GetMaxMipLevels(const ITexture* /*texture*/) override { return 2; }
    int GetStreamingHint(const ITexture* /*texture*/) override { return 0; }
    void GetPlaceholder(const ITexture* /*texture*/, Ptr<ITexture>& placeholder) override { placeholder = nullptr; }

    bool AddTexture(ITexture* texture) override { return m_budget->add(texture); }
    bool RemoveTexture(ITexture* texture) override { return m_budget->remove(texture); }
    void TouchTexture(ITexture* texture) override { m_budget->touch(texture); }
    // A negative count always fits.
    bool MakeRoom(int32_t bytes) override { return bytes <= 0 || m_budget->makeRoom(static_cast<uint32_t>(bytes)); }

    CTextureMemoryBudget& getBudget() const { return *m_budget; }

private:
    std::unique_ptr<CTextureMemoryBudget> m_budget;
};

} // namespace vantor::video
