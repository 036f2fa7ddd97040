#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"

#include <cstdint>

namespace BKonlineLib {
class YsoldeComponent;
}
namespace BKBaseLib {
class EventDispatcher;
class BKXEvent;
} // namespace BKBaseLib

// The configuration step of the sign-in: fetches the game's configuration through the process's
// configuration client and says whether it names a locator (ready) or failed.
class CYsolde {
public:
    explicit CYsolde(const BKonlineLib::AuthorizeParam& parameters);
    ~CYsolde();
    CYsolde(const CYsolde&) = delete;
    CYsolde& operator=(const CYsolde&) = delete;

    // Clears both flags and asks for the configuration.
    void Initialize();
    bool IsReady() const { return m_ready != 0; }
    bool IsFailed() const { return m_failed != 0; }
    BKonlineLib::YsoldeComponent& GetComponent() const { return *m_component; }

    void HandleResponse(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);

private:
    uint8_t m_ready = 0;
    uint8_t m_failed = 0;
    BKonlineLib::AuthorizeParam m_parameters;
    BKonlineLib::YsoldeComponent* m_component;
};

// The idle seconds after which the handlers' service clients close their connection.
inline constexpr int kServiceIdleSeconds = 8;

// Logs a service client's failure event at level 1; shared by the handlers.
void LogServiceFailure(const BKBaseLib::BKXEvent& event);
