#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"

#include <cstdint>

namespace vantor::video {

// The engine's counted texture object. So far: its name and the id the texture manager gave it.
class ITexture : public IReferenceCounted {
public:
    // The id of a texture the texture manager has not registered.
    static constexpr uint16_t kNoId = 0xFFFF;

    explicit ITexture(const char* name) : m_name(name != nullptr ? name : "") {}

    const core::stringc& getName() const { return m_name; }
    uint16_t getId() const { return m_id; }
    void setId(uint16_t id) { m_id = id; }

private:
    core::stringc m_name;
    uint16_t m_id = kNoId;
};

} // namespace vantor::video
