#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXEvent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace BKonlineLib {

// The outcome of one back-end service operation, as a service client reports it to the game: the
// operation (op code), whether it worked (type code, error code) and the server's reply text.
class APIBaseEvent : public BKBaseLib::BKXEvent {
public:
    // Type codes.
    enum : int32_t { EventSuccess = 0, EventFailure = 1, EventTimeout = 2, EventIoError = 3 };
    enum OpCode : int32_t {
        NoOpCode = -1,
        OpGetConfig = 0,
        OpServiceReady = 2,
        OpLocate = 3,
        OpAuthorize = 19,
        OpCheckAccountExists = 20,
        OpAddCredentials = 21,
        OpAddCredentialsAfterAuthorize = 22,
        OpAddPermission = 23,
        OpAddPermissionAfterAuthorize = 24,
        OpAuthenticate = 25,
        OpEncryptToken = 26,
        OpVerifyToken = 27,
        OpCreateAccount = 28,
        OpChangeCredentialAfterAuthorize = 29,
        OpChangeCredential = 30,
        OpRetrievePassword = 31,
        OpStorageReady = 32,
        OpPutData = 33,
        OpGetData = 34,
    };

    explicit APIBaseEvent(int32_t type) : BKXEvent(type) {}
    APIBaseEvent(const APIBaseEvent&) = default;
    // Copies the fields; the target keeps its type code.
    APIBaseEvent& operator=(const APIBaseEvent& other) {
        if (this != &other) {
            m_opCode = other.m_opCode;
            m_errorCode = other.m_errorCode;
            m_errorMessage = other.m_errorMessage;
            m_response = other.m_response;
        }
        return *this;
    }

    int32_t GetOpCode() const { return m_opCode; }
    void SetOpCode(int32_t opCode) { m_opCode = opCode; }
    int32_t GetErrorCode() const { return m_errorCode; }
    // 200 (HTTP OK) is stored as 0, so that it never reads as an error.
    void SetErrorCode(int32_t errorCode) { m_errorCode = errorCode == 200 ? 0 : errorCode; }
    std::string GetErrorMsg() const { return m_errorMessage; }
    void SetErrorMsg(const std::string& message) { m_errorMessage = message; }
    std::string GetResponse() const { return m_response; }
    void SetResponse(const std::string& response) { m_response = response; }

    std::unique_ptr<BKXEvent> Clone() const override { return std::make_unique<APIBaseEvent>(*this); }

private:
    int32_t m_opCode = NoOpCode;
    int32_t m_errorCode = 0;
    std::string m_errorMessage;
    std::string m_response;
};

// The encrypt-token reply, with the encrypted token.
class TollanEncryptTokenEvent : public APIBaseEvent {
public:
    explicit TollanEncryptTokenEvent(int32_t type) : APIBaseEvent(type) {}
    std::string GetEncryptedToken() const { return m_encryptedToken; }
    void SetEncryptedToken(const std::string& token) { m_encryptedToken = token; }
    std::unique_ptr<BKXEvent> Clone() const override { return std::make_unique<TollanEncryptTokenEvent>(*this); }

private:
    std::string m_encryptedToken;
};

// The storage read reply, with the data read.
class QuorraGetDataEvent : public APIBaseEvent {
public:
    explicit QuorraGetDataEvent(int32_t type) : APIBaseEvent(type) {}
    std::string GetData() const { return m_data; }
    void SetData(const std::string& data) { m_data = data; }
    std::unique_ptr<BKXEvent> Clone() const override { return std::make_unique<QuorraGetDataEvent>(*this); }

private:
    std::string m_data;
};

} // namespace BKonlineLib
