#pragma once

#include "vantor/video/ITexture.h"

namespace vantor::video {

// A texture under its own name over another texture's data: it shares the parent's state record (data,
// sampling state, device copy) and owns nothing. Its device operations are the parent's; drivers bind the
// parent in its place, and materials holding either batch together.
class CTextureView final : public ITexture {
public:
    CTextureView(const char* name, const Ptr<ITexture>& parent) : ITexture(name, parent) {}

    bool bindImpl(uint32_t flags, uint32_t timeoutMs) override;
    bool unbindImpl(uint32_t flags, uint32_t timeoutMs) override;
    void* mapImpl(uint32_t access, uint32_t face, uint32_t level) override;
    void unmapImpl() override;
    void* getDeviceMapping() const override;
    void generateMipmapsImpl() override;
};

} // namespace vantor::video
