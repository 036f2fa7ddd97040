/*
 * Turns account and token calls into HTTPS requests to the located authentication service and
 * matches the replies to them by order alone. Initialize starts a locator, and HandleResponse
 * takes the host and port from its answer and announces OpServiceReady. After that SendRequest
 * appends each accepted request's op code to m_pendingOps, and OnResponseSuccess or
 * OnRequestFailed takes it off the front. A request that needs a fresh token is kept in a member
 * while an authorize runs; a marker op code queued right behind that authorize makes its reply
 * send the kept request.
 */
#include "BKOnline/BKonlineLib/src/TollanComponent.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpProtocol.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"
#include "BKOnline/BKonlineLib/src/ClientIdentity.h"
#include "bkf/JsonText.h"

#include <json/json.h>

namespace BKonlineLib {
namespace {

using BKBaseLib::BKXEvent;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using BKBaseLib::Log;

constexpr const char* kAuthServiceName = "auth";
// ChangeCredential authorizes with this scope; the other two chained calls use m_scopeName.
constexpr const char* kChangeCredentialScope = "auth_credential";

// Leaves the key out when the value is empty, so the service sees a missing parameter and not a
// blank one.
void AddOptional(APIBase::TextMap& parameters, const char* key, const std::string& value) {
    if (!value.empty()) {
        parameters.emplace(key, value);
    }
}

// The token text of an "access_token" member: a text as it is, an integer in decimal, a boolean as
// "true"/"false". Any other kind has no text: false, and the token stays.
bool TokenText(const Json::Value& value, std::string& text) {
    switch (value.type()) {
    case Json::stringValue:
        text = value.asString();
        return true;
    case Json::intValue:
        text = std::to_string(value.asLargestInt());
        return true;
    case Json::uintValue:
        text = std::to_string(value.asLargestUInt());
        return true;
    case Json::booleanValue:
        text = value.asBool() ? "true" : "false";
        return true;
    default:
        return false;
    }
}

} // namespace

// The service name is what the locator is asked for; the scope name is what AddCredentials and
// AddPermission authorize with. Here both are "auth".
TollanComponent::TollanComponent() {
    m_scopeName = kAuthServiceName;
    m_serviceName = kAuthServiceName;
}

TollanComponent::~TollanComponent() {
    // The locator may be the sender of the event being handled: it goes when the chain is over.
    BKBaseLib::SafePoint::DeleteLater(std::move(m_locator));
}

Tollan* CreateTollan() {
    return new TollanComponent();
}

// Markers are queue entries without a request or a reply of their own: each stands for "now send
// the kept request" and is used up by the reply of the authorize in front of it. A new chained
// call needs its marker listed here, or the loop in OnResponseSuccess stops before reaching it and
// OnRequestFailed leaves it behind.
bool TollanComponent::IsMarker(APIBaseEvent::OpCode opCode) {
    return opCode == APIBaseEvent::OpAddCredentialsAfterAuthorize ||
           opCode == APIBaseEvent::OpAddPermissionAfterAuthorize ||
           opCode == APIBaseEvent::OpChangeCredentialAfterAuthorize;
}

// The colon between the parts is written already encoded, as "%3A", because the result goes into
// the path as it stands: type "email" and user "a/b" give "email%3Aa%2Fb", still one segment.
std::string TollanComponent::AccountSegment(const std::string& credentialType, const std::string& username) {
    return BKBaseLib::BKXHttpProtocol::EncodePathSegment(credentialType) + "%3A" +
           BKBaseLib::BKXHttpProtocol::EncodePathSegment(username);
}

// The scheme is fixed here, so the locator's answer chooses the host and port but cannot turn a
// request into plain http. The host text is filled in by HandleResponse, so requests have a target
// only after OpServiceReady.
std::string TollanComponent::Url(const std::string& path) const {
    return "https://" + m_hostText + path;
}

// The common way out for the requests of this client. The parameters go along in the same argument
// map for GET and POST.
bool TollanComponent::SendRequest(bool post, APIBaseEvent::OpCode opCode, const char* name, const std::string& path,
                                  const TextMap& parameters) {
    const std::string url = Url(path);
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "%s: %s", name, url.c_str());
    const bool accepted = post ? SendPost(opCode, url, "", parameters, TextMap()) : SendGet(opCode, url, parameters);
    // A refused request gets no reply, so its op code must stay out of the queue; otherwise the
    // next reply would be taken for it and each later one would be off by one.
    if (accepted) {
        m_pendingOps.push_back(opCode);
    }
    return accepted;
}

bool TollanComponent::Initialize(const AuthorizeParam& parameters, int idleSeconds) {
    if (!HasClientId(parameters)) {
        return false;
    }
    // The old locator may be the one whose event is being handled right now, so it is handed over
    // for later deletion and not destroyed here.
    BKBaseLib::SafePoint::DeleteLater(std::move(m_locator));
    m_locator = std::make_unique<MerrowComponent>();
    // The listener is attached before the request goes out, so that no answer can come without
    // one.
    BKonlineLib::ListenToEveryType(*m_locator, this, &TollanComponent::HandleResponse);
    m_accessToken.clear();
    if (!m_locator->Sendlocate(m_serviceName)) {
        return false;
    }
    // HandleResponse ends this state: ready once a host is known, idle when the locator reports a
    // failure.
    SetState(kStateInitializing);
    return APIBase::Initialize(parameters, idleSeconds);
}

void TollanComponent::HandleResponse(EventDispatcher& sender, BKXEvent& event) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Event type:%d", event.GetType());
    // A locator replaced meanwhile reports nothing.
    if (&sender != m_locator.get()) {
        return;
    }
    // A locator failure is passed on unchanged, so this client's listeners get the locator's own
    // event with its details.
    if (event.GetType() != APIBaseEvent::EventSuccess) {
        SetState(kStateIdle);
        Dispatch(event);
        return;
    }
    SetHostPort(m_locator->GetHost(), m_locator->GetPort());
    BK_LOG(Log::BKONLINE_LOG_WARNING, "GetHostPort: [%s]", m_hostText.c_str());
    if (!m_locator->GetHost().empty()) {
        SetState(kStateReady);
        // A new event replaces the locator's, so listeners see OpServiceReady and not the op code
        // of the lookup.
        APIBaseEvent ready(APIBaseEvent::EventSuccess);
        ready.SetOpCode(APIBaseEvent::OpServiceReady);
        Dispatch(ready);
    }
}

bool TollanComponent::Update() {
    // The locator's turn comes first, and its false ends the step before the base class does any
    // work.
    if (m_locator != nullptr && !m_locator->Update()) {
        return false;
    }
    return APIBase::Update();
}

// A GET whose reply goes to HandleAuthorizeReply, which stores the token. The two "for" arguments
// are left out when empty, as the chained calls do by passing "".
bool TollanComponent::SendAuthorize(const AuthorizeParam& parameters, const std::string& scope,
                                    const std::string& forUsername, const std::string& forCredentialType) {
    TextMap query{{"client_id", MakeClientId(parameters)},
                  {"username", parameters.username},
                  {"password", parameters.password},
                  {"grant_type", parameters.grantType},
                  {"credential_type", parameters.credentialType},
                  {"scope", scope}};
    AddOptional(query, "for_username", forUsername);
    AddOptional(query, "for_credential_type", forCredentialType);
    return SendRequest(false, APIBaseEvent::OpAuthorize, "SendAuthorize", "/authorize", query);
}

// Uses the same path as SendCreateAccount; the GET asks about the account where the POST creates
// it.
bool TollanComponent::SendCheckAccountExists(const std::string& username, const std::string& credentialType) {
    return SendRequest(false, APIBaseEvent::OpCheckAccountExists, "SendCheckAccountExists",
                       "/" + AccountSegment(credentialType, username), TextMap());
}

// First half of a chain: "parameters" signs in, while the other arguments describe the credentials
// to add. From an empty queue it leaves OpAuthorize, OpAddCredentialsAfterAuthorize. The true
// result means only that the authorize was accepted; the outcome arrives later as an
// OpAddCredentials event.
bool TollanComponent::AddCredentials(const std::string& username, const std::string& password,
                                     const std::string& credentialType, const AuthorizeParam& parameters) {
    // Kept before sending, since SendAddCredentials reads it when the authorize reply arrives.
    // There is one slot, which the next call overwrites.
    m_addCredentials = {username, password, credentialType};
    if (!SendAuthorize(parameters, m_scopeName, "", "")) {
        return false;
    }
    // The marker must stand directly behind its authorize, so it is queued right after the send
    // and only if that was accepted.
    m_pendingOps.push_back(APIBaseEvent::OpAddCredentialsAfterAuthorize);
    return true;
}

// Chained like AddCredentials. The "scope" argument is the permission to grant and travels in the
// second request; the authorize itself asks for m_scopeName.
bool TollanComponent::AddPermission(const std::string& username, const std::string& credentialType,
                                    const AuthorizeParam& parameters, const std::string& scope) {
    m_addPermission = {username, credentialType, scope};
    if (!SendAuthorize(parameters, m_scopeName, "", "")) {
        return false;
    }
    m_pendingOps.push_back(APIBaseEvent::OpAddPermissionAfterAuthorize);
    return true;
}

// Chained like AddCredentials. Empty new values are kept as they are and left out when the second
// request is built.
bool TollanComponent::ChangeCredential(const std::string& username, const std::string& credentialType,
                                       const AuthorizeParam& parameters, const std::string& newPassword,
                                       const std::string& newContactAddress,
                                       const std::string& newContactAddressType) {
    m_changeCredential = {username, credentialType, newPassword, newContactAddress, newContactAddressType};
    if (!SendAuthorize(parameters, kChangeCredentialScope, "", "")) {
        return false;
    }
    m_pendingOps.push_back(APIBaseEvent::OpChangeCredentialAfterAuthorize);
    return true;
}

// Second half of the chain, run from OnResponseSuccess once HandleAuthorizeReply has dealt with
// the token. It queues its own op code, so its reply is reported like that of a direct request.
bool TollanComponent::SendAddCredentials() {
    const TextMap query{{"username", m_addCredentials.username},
                        {"password", m_addCredentials.password},
                        {"credential_type", m_addCredentials.credentialType},
                        {"access_token", m_accessToken}};
    return SendRequest(true, APIBaseEvent::OpAddCredentials, "SendAddCredentials", "/me/credentials", query);
}

bool TollanComponent::SendAddPermission() {
    const TextMap query{{"username", m_addPermission.username},
                        {"credential_type", m_addPermission.credentialType},
                        {"scope", m_addPermission.scope},
                        {"access_token", m_accessToken}};
    return SendRequest(true, APIBaseEvent::OpAddPermission, "SendAddPermission", "/me/permissions", query);
}

// Checks a password without touching m_accessToken: the reply is only reported, and its body is
// left to the listener.
bool TollanComponent::SendAuthenticate(const std::string& username, const std::string& password,
                                       const std::string& credentialType) {
    return SendRequest(true, APIBaseEvent::OpAuthenticate, "SendAuthenticate",
                       "/" + AccountSegment(credentialType, username) + "/authenticate", {{"password", password}});
}

// Works on the token passed in, not on the stored one. The reply body is the encrypted token,
// delivered in a TollanEncryptTokenEvent.
bool TollanComponent::SendEncyptToken(const std::string& accessToken, const std::string& nonce) {
    TextMap query{{"access_token", accessToken}};
    AddOptional(query, "nonce", nonce);
    return SendRequest(true, APIBaseEvent::OpEncryptToken, "SendEncyptToken", "/encrypt_token", query);
}

// Unlike SendEncyptToken, this sends the nonce even when it is empty.
bool TollanComponent::SendVerifyToken(const std::string& accessToken, const std::string& nonce) {
    return SendRequest(false, APIBaseEvent::OpVerifyToken, "SendVerifyToken", "/verify",
                       {{"access_token", accessToken}, {"nonce", nonce}});
}

// The name and type appear only in the path; the four other values are sent even when empty.
bool TollanComponent::SendCreateAccount(const std::string& username, const std::string& password,
                                        const std::string& credentialType, const std::string& contactAddress,
                                        const std::string& contactAddressType, const std::string& language) {
    const TextMap query{{"password", password},
                        {"contact_address", contactAddress},
                        {"contact_address_type", contactAddressType},
                        {"language", language}};
    return SendRequest(true, APIBaseEvent::OpCreateAccount, "SendCreateAccount",
                       "/" + AccountSegment(credentialType, username), query);
}

// Sends only the new values that are not empty, so a caller changes the password alone by leaving
// both contact arguments blank. The account is named in the path, and the token is the caller's.
bool TollanComponent::SendChangeCredential(const std::string& username, const std::string& credentialType,
                                           const std::string& accessToken, const std::string& newPassword,
                                           const std::string& newContactAddress,
                                           const std::string& newContactAddressType) {
    TextMap query{{"access_token", accessToken}};
    AddOptional(query, "new_password", newPassword);
    AddOptional(query, "new_contact_address", newContactAddress);
    AddOptional(query, "new_contact_address_type", newContactAddressType);
    return SendRequest(true, APIBaseEvent::OpChangeCredential, "SendChangeCredential",
                       "/me/credentials/" + AccountSegment(credentialType, username), query);
}

// The chained form: the same request, filled from the kept arguments and the stored token.
bool TollanComponent::SendChangeCredential() {
    return SendChangeCredential(m_changeCredential.username, m_changeCredential.credentialType, m_accessToken,
                                m_changeCredential.newPassword, m_changeCredential.newContactAddress,
                                m_changeCredential.newContactAddressType);
}

bool TollanComponent::SendRetrievePassword(const std::string& username, const std::string& credentialType) {
    return SendRequest(true, APIBaseEvent::OpRetrievePassword, "SendRetrievePassword",
                       "/" + AccountSegment(credentialType, username) + "/password", TextMap());
}

void TollanComponent::OnRequestFailed() {
    // The failed request's op (and the request chained behind it) leave the queue, so that the next
    // reply is matched with the request that produced it.
    if (m_pendingOps.empty()) {
        return;
    }
    m_pendingOps.pop_front();
    // A chained request cannot go out without its authorize, so its marker goes too: OpAuthorize,
    // OpAddPermissionAfterAuthorize, OpVerifyToken becomes just OpVerifyToken.
    if (!m_pendingOps.empty() && IsMarker(m_pendingOps.front())) {
        m_pendingOps.pop_front();
    }
}

// OnResponseSuccess has already taken OpAuthorize off the queue, so what is left shows whether
// something waits behind it.
void TollanComponent::HandleAuthorizeReply(const std::string& body) {
    Json::Value root;
    std::string error;
    if (!bkf::ParseJsonText(body, root, error, true)) {
        BK_LOG(Log::BKONLINE_LOG_WARNING, "authorize reply refused: %s", error.c_str());
        return;
    }
    if (root.isObject() && root.isMember("access_token")) {
        std::string token;
        if (TokenText(root["access_token"], token)) {
            m_accessToken = token;
        }
    }
    // An authorize with nothing behind it reports its own success. With its marker waiting it is
    // only the first half of a chain, and the event comes from the second request.
    if (m_pendingOps.empty()) {
        Raise(APIBaseEvent::EventSuccess, 0, "", body);
        return;
    }
}

void TollanComponent::OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) {
    const std::string& body = response.GetBody();
    // An encrypt-token reply is a token itself: it is never logged.
    const bool bodyIsToken = !m_pendingOps.empty() && m_pendingOps.front() == APIBaseEvent::OpEncryptToken;
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "%s", bodyIsToken ? "(encrypted token)" : body.c_str());
    // One reply uses up one request plus the marker behind it. For OpAuthorize,
    // OpAddPermissionAfterAuthorize the first pass handles the token and the second pass sends the
    // permission request, whose OpAddPermission then waits for a reply of its own.
    while (!m_pendingOps.empty()) {
        const APIBaseEvent::OpCode opCode = m_pendingOps.front();
        // Taken off before any event goes out, so a listener that sends a new request finds the
        // queue without the answered one.
        m_pendingOps.pop_front();
        switch (opCode) {
        case APIBaseEvent::OpAuthorize:
            HandleAuthorizeReply(body);
            break;
        case APIBaseEvent::OpEncryptToken: {
            TollanEncryptTokenEvent event(APIBaseEvent::EventSuccess);
            event.SetOpCode(opCode);
            event.SetResponse(body);
            event.SetEncryptedToken(body);
            Dispatch(event);
            break;
        }
        case APIBaseEvent::OpAddCredentialsAfterAuthorize:
            SendAddCredentials();
            return;
        case APIBaseEvent::OpAddPermissionAfterAuthorize:
            SendAddPermission();
            return;
        case APIBaseEvent::OpChangeCredentialAfterAuthorize:
            SendChangeCredential();
            return;
        default: {
            APIBaseEvent event(APIBaseEvent::EventSuccess);
            event.SetOpCode(opCode);
            event.SetResponse(body);
            Dispatch(event);
            break;
        }
        }
        // An ordinary op code at the front belongs to a later reply, so only a marker keeps the
        // loop going.
        if (m_pendingOps.empty() || !IsMarker(m_pendingOps.front())) {
            return;
        }
    }
}

} // namespace BKonlineLib
