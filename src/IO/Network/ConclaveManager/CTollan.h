#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace BKonlineLib {
class Tollan;
}

// The account step of the sign-in: locate the authentication service, authorize, check the account,
// add its credentials, authenticate, then encrypt and verify the token with a nonce drawn afresh for
// each sign-in. Done (flag 1) when the sequence ended, well or not; failed (flag 2) on any failure,
// which also drops the authentication client.
class CTollan {
public:
    explicit CTollan(const BKonlineLib::AuthorizeParam& parameters);
    ~CTollan();
    CTollan(const CTollan&) = delete;
    CTollan& operator=(const CTollan&) = delete;

    void Initialize();
    bool IsDone() const { return m_done != 0; }
    bool IsFailed() const { return m_failed != 0; }
    bool IsLocated() const { return m_located != 0; }
    // Null after a failure.
    BKonlineLib::Tollan* GetComponent() const { return m_component.get(); }
    const std::string& GetNonce() const { return m_nonce; }

    bool SendAuthorize();
    void HandleResponse(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);

private:
    uint8_t m_done = 0;
    uint8_t m_failed = 0;
    uint8_t m_located = 0;
    std::string m_accessToken;
    BKonlineLib::AuthorizeParam m_parameters;
    std::unique_ptr<BKonlineLib::Tollan> m_component;
    std::string m_nonce;
};
