#pragma once

#include "vantor/ISystemOperator.h"
#include "vantor/core/stringc.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace vantor {

// Facts about the system the engine runs on: the platform's version text, given by the engine device,
// and the system clock's tick rate; and the system's operator, whose clipboard lives in this process.
class CSystemInfo : public ISystemOperator {
public:
    explicit CSystemInfo(core::stringc versionText) : m_versionText(std::move(versionText)) {}

    virtual const core::stringc& getVersionText() const { return m_versionText; }
    // The system clock's ticks per second. Writes it when the pointer is not null and answers true;
    // answers false, writing nothing, when the system does not tell.
    virtual bool getClockRate(uint32_t* rate) const;

    void copyToClipboard(const char* text) override;
    const char* getTextFromClipboard() const override;

private:
    core::stringc m_versionText;
    std::optional<core::stringc> m_clipboard;
};

} // namespace vantor
