#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"

#include <cstdint>
#include <utility>

namespace vantor {

// Facts about the system the engine runs on: the platform's version text, given by the engine device,
// and the system clock's tick rate.
class CSystemInfo : public IReferenceCounted {
public:
    explicit CSystemInfo(core::stringc versionText) : m_versionText(std::move(versionText)) {}

    virtual const core::stringc& getVersionText() const { return m_versionText; }
    // The system clock's ticks per second. Writes it when the pointer is not null and answers true;
    // answers false, writing nothing, when the system does not tell.
    virtual bool getClockRate(uint32_t* rate) const;

private:
    core::stringc m_versionText;
};

} // namespace vantor
