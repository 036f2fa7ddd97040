#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"
#include "BKOnline/BKonlineLib/src/MerrowComponent.h"
#include "BKOnline/BKonlineLib/src/TollanComponent.h"

#include <memory>
#include <string>

namespace BKonlineLib {

// The storage client's interface.
class Quorra : public APIBase {
public:
    virtual bool SendQuorraPutData(const std::string& key, const std::string& data, const std::string& owner,
                                   bool isPublic) = 0;
    virtual bool SendQuorraGetData(const std::string& key, const std::string& owner) = 0;
};

// The client of the back end's storage service ("storage"): text records under a key, the signed-in
// player's own (owner "me") or another player's ("credentialtype:username"). It signs in by itself: its
// own authentication client authorizes with the scope "storage", then its own locator finds the service;
// op code 32 says reads and writes may start.
class QuorraComponent : public Quorra {
public:
    static constexpr int kSignInIdleSeconds = 8;

    QuorraComponent();
    ~QuorraComponent() override;

    bool Update() override;
    // False, with nothing changed, when the sign-in data is incomplete. Otherwise both sub-clients are
    // replaced (their undelivered events dropped) and a fresh sign-in starts.
    bool Initialize(const AuthorizeParam& parameters, int idleSeconds) override;
    // POST /data/OWNER/KEY with the visibility, the token and the data (op 33).
    bool SendQuorraPutData(const std::string& key, const std::string& data, const std::string& owner,
                           bool isPublic) override;
    // GET /data/OWNER/KEY with the token (op 34).
    bool SendQuorraGetData(const std::string& key, const std::string& owner) override;

    const MerrowComponent* GetLocator() const { return m_locator.get(); }
    const TollanComponent* GetTollan() const { return m_tollan.get(); }

protected:
    void OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) override;

private:
    void HandleResponse(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);
    std::string DataUrl(const std::string& owner, const std::string& key) const;

    std::unique_ptr<MerrowComponent> m_locator;
    std::unique_ptr<TollanComponent> m_tollan;
    std::string m_accessToken;
    AuthorizeParam m_signIn;
};

// A new storage client, owned by the caller.
Quorra* CreateQuorra();

} // namespace BKonlineLib
