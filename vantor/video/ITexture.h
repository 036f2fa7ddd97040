#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/video/STextureDesc.h"

#include <cstdint>

namespace vantor::video {

// The engine's counted texture object. So far: its name, the id the texture manager gave it, and the
// description and level locking through which texture files are read into it.
class ITexture : public IReferenceCounted {
public:
    // The id of a texture the texture manager has not registered.
    static constexpr uint16_t kNoId = 0xFFFF;

    explicit ITexture(const char* name) : m_name(name != nullptr ? name : "") {}

    const core::stringc& getName() const { return m_name; }
    uint16_t getId() const { return m_id; }
    void setId(uint16_t id) { m_id = id; }

    // What the texture is: kind, pixel format, layout, size and whether it has mip levels. A texture
    // that keeps no description answers the default one.
    virtual STextureDesc getTextureDesc() const { return {}; }
    // The pixels of one level of one face (access 4 writes, 5 reads and writes), rows at the format's
    // pitch for that level; null when the texture cannot give them. A lock that answers pixels is
    // ended by unlock.
    virtual void* lock(uint32_t access, uint32_t face, uint32_t level) {
        (void)access;
        (void)face;
        (void)level;
        return nullptr;
    }
    virtual void unlock() {}

private:
    core::stringc m_name;
    uint16_t m_id = kNoId;
};

} // namespace vantor::video
