#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/MerrowComponent.h"

#include <deque>
#include <memory>
#include <string>

namespace BKonlineLib {

// The authentication client's interface.
class Tollan : public APIBase {
public:
    virtual bool SendAuthorize(const AuthorizeParam& parameters, const std::string& scope,
                               const std::string& forUsername, const std::string& forCredentialType) = 0;
    virtual std::string GetAccessToken() const = 0;
    virtual bool SendCheckAccountExists(const std::string& username, const std::string& credentialType) = 0;
    virtual bool AddCredentials(const std::string& username, const std::string& password,
                                const std::string& credentialType, const AuthorizeParam& parameters) = 0;
    virtual bool AddPermission(const std::string& username, const std::string& credentialType,
                               const AuthorizeParam& parameters, const std::string& scope) = 0;
    virtual bool SendAuthenticate(const std::string& username, const std::string& password,
                                  const std::string& credentialType) = 0;
    virtual bool SendEncyptToken(const std::string& accessToken, const std::string& nonce) = 0;
    virtual bool SendVerifyToken(const std::string& accessToken, const std::string& nonce) = 0;
    virtual bool SendCreateAccount(const std::string& username, const std::string& password,
                                   const std::string& credentialType, const std::string& contactAddress,
                                   const std::string& contactAddressType, const std::string& language) = 0;
    virtual bool ChangeCredential(const std::string& username, const std::string& credentialType,
                                  const AuthorizeParam& parameters, const std::string& newPassword,
                                  const std::string& newContactAddress, const std::string& newContactAddressType) = 0;
    virtual bool SendChangeCredential(const std::string& username, const std::string& credentialType,
                                      const std::string& accessToken, const std::string& newPassword,
                                      const std::string& newContactAddress,
                                      const std::string& newContactAddressType) = 0;
    virtual bool SendRetrievePassword(const std::string& username, const std::string& credentialType) = 0;
};

// The arguments of a request that goes out behind an authorize, kept until the authorize reply.
struct ParamAddCredentials {
    std::string username;
    std::string password;
    std::string credentialType;
};
struct ParamAddPermission {
    std::string username;
    std::string credentialType;
    std::string scope;
};
struct ParamChangeCredential {
    std::string username;
    std::string credentialType;
    std::string newPassword;
    std::string newContactAddress;
    std::string newContactAddressType;
};

// The client of the back end's authentication service ("auth"): it locates the service with a locator
// of its own, then sends REST requests over verified HTTPS and reports each reply as one event with the
// request's op code. It keeps the access token of the last authorize reply; AddCredentials,
// AddPermission and ChangeCredential run behind a fresh authorize so that they carry its token.
// Passwords travel in the query because the service requires it; they are never logged.
class TollanComponent : public Tollan {
public:
    TollanComponent();
    ~TollanComponent() override;

    bool Update() override;
    // Replaces the locator (its undelivered events are dropped), clears the token and locates "auth";
    // false when the locator refused (no configuration yet).
    bool Initialize(const AuthorizeParam& parameters, int idleSeconds) override;

    bool SendAuthorize(const AuthorizeParam& parameters, const std::string& scope, const std::string& forUsername,
                       const std::string& forCredentialType) override;
    std::string GetAccessToken() const override { return m_accessToken; }
    bool SendCheckAccountExists(const std::string& username, const std::string& credentialType) override;
    bool AddCredentials(const std::string& username, const std::string& password, const std::string& credentialType,
                        const AuthorizeParam& parameters) override;
    bool AddPermission(const std::string& username, const std::string& credentialType,
                       const AuthorizeParam& parameters, const std::string& scope) override;
    bool SendAuthenticate(const std::string& username, const std::string& password,
                          const std::string& credentialType) override;
    bool SendEncyptToken(const std::string& accessToken, const std::string& nonce) override;
    bool SendVerifyToken(const std::string& accessToken, const std::string& nonce) override;
    bool SendCreateAccount(const std::string& username, const std::string& password,
                           const std::string& credentialType, const std::string& contactAddress,
                           const std::string& contactAddressType, const std::string& language) override;
    bool ChangeCredential(const std::string& username, const std::string& credentialType,
                          const AuthorizeParam& parameters, const std::string& newPassword,
                          const std::string& newContactAddress, const std::string& newContactAddressType) override;
    bool SendChangeCredential(const std::string& username, const std::string& credentialType,
                              const std::string& accessToken, const std::string& newPassword,
                              const std::string& newContactAddress, const std::string& newContactAddressType) override;
    bool SendRetrievePassword(const std::string& username, const std::string& credentialType) override;

    // The stored requests, with the stored token.
    bool SendAddCredentials();
    bool SendAddPermission();
    bool SendChangeCredential();

    const ParamAddCredentials& GetAddCredentialsParam() const { return m_addCredentials; }
    const ParamAddPermission& GetAddPermissionParam() const { return m_addPermission; }
    const ParamChangeCredential& GetChangeCredentialParam() const { return m_changeCredential; }
    const std::deque<APIBaseEvent::OpCode>& GetPendingOps() const { return m_pendingOps; }

    // The path segment of an account: "TYPE:USER", each part percent-encoded so that no "/" in a name can
    // change the path.
    static std::string AccountSegment(const std::string& credentialType, const std::string& username);

protected:
    void OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) override;
    void OnRequestFailed() override;

private:
    void HandleResponse(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);
    void HandleAuthorizeReply(const std::string& body);
    bool SendRequest(bool post, APIBaseEvent::OpCode opCode, const char* name, const std::string& path,
                     const TextMap& parameters);
    std::string Url(const std::string& path) const;
    static bool IsMarker(APIBaseEvent::OpCode opCode);

    std::unique_ptr<MerrowComponent> m_locator;
    std::string m_accessToken;
    std::deque<APIBaseEvent::OpCode> m_pendingOps;
    ParamAddCredentials m_addCredentials;
    ParamAddPermission m_addPermission;
    ParamChangeCredential m_changeCredential;
};

// A new authentication client, owned by the caller.
Tollan* CreateTollan();

} // namespace BKonlineLib
