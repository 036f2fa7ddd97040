#pragma once

#include "vantor/video/CTextureMemoryBudget.h"
#include "vantor/video/ITexture.h"

#include <memory>

namespace vantor::video {

// The texture manager's memory policy: the engine's default answers to the streaming questions a texture
// asks, and the client-data budget behind add, remove, touch and makeRoom. Owns its budget.
class CTextureMemoryPolicy {
public:
    // The budget the texture manager makes for itself: 64 MiB.
    static constexpr uint32_t kDefaultCapacity = 64u * 1024u * 1024u;

    explicit CTextureMemoryPolicy(std::unique_ptr<CTextureMemoryBudget> budget) : m_budget(std::move(budget)) {}
    virtual ~CTextureMemoryPolicy() = default;
    CTextureMemoryPolicy(const CTextureMemoryPolicy&) = delete;
    CTextureMemoryPolicy& operator=(const CTextureMemoryPolicy&) = delete;

    // Top mip levels to leave out when a texture is loaded.
    virtual uint32_t getSkippedMipLevels(const ITexture* /*texture*/) const { return 0; }
    // Whether a texture shows a placeholder until its data is loaded, and whether it loads in a task.
    virtual bool usePlaceholder(const ITexture* /*texture*/) const { return false; }
    virtual bool loadInTask(const ITexture* /*texture*/) const { return false; }
    // Whether the placeholder may come from the policy, and the levels of a placeholder made for a texture.
    virtual bool mayProvidePlaceholder() const { return true; }
    virtual uint32_t getPlaceholderLevelCount() const { return 2; }
    // The policy's own placeholder for a texture: none.
    virtual Ptr<ITexture> getPlaceholder(const ITexture* /*texture*/) const { return nullptr; }

    virtual bool add(ITexture* texture) { return m_budget->add(texture); }
    virtual bool remove(ITexture* texture) { return m_budget->remove(texture); }
    virtual void touch(ITexture* texture) { m_budget->touch(texture); }
    virtual bool makeRoom(uint32_t bytes) { return m_budget->makeRoom(bytes); }

    CTextureMemoryBudget& getBudget() const { return *m_budget; }

private:
    std::unique_ptr<CTextureMemoryBudget> m_budget;
};

} // namespace vantor::video
