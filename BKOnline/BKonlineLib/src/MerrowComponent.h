#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"

#include <cstdint>
#include <string>

namespace BKonlineLib {

// The service locator client's interface.
class Merrow : public APIBase {
public:
    virtual bool Sendlocate(const std::string& service) = 0;
    virtual std::string GetHost() const = 0;
    virtual uint16_t GetPort() const = 0;
};

// Asks the locator (at the configuration's "merrow" base URL) where a named service runs; the reply is
// "host:port". Each outcome is one event with op code 3. The locator must be https and both it and the
// located host on the bundle's allowed hosts (ServiceHostPolicy): the located service gets passwords.
class MerrowComponent : public Merrow {
public:
    // Ready at once: the locator needs no locating of its own.
    MerrowComponent();

    // GET merrow + "/locate?service=" + the name; false, logged, before the configuration is in or when
    // the configuration's locator is refused.
    bool Sendlocate(const std::string& service) override;
    std::string GetHost() const override { return m_host; }
    uint16_t GetPort() const override { return m_port; }

protected:
    void OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) override;

private:
    std::string m_host;
    uint16_t m_port = 0;
};

} // namespace BKonlineLib
