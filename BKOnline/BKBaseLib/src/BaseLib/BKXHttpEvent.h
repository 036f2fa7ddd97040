#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace BKBaseLib {

// What the HTTP component reports: 0 a reply (any status), 1 a failed connection or reply, 2 no reply
// within the bound.
class BKXHttpEvent : public BKXEvent {
public:
    enum : int32_t { kResponseReady = 0, kIoError = 1, kRequestTimeout = 2 };

    BKXHttpEvent(int32_t type, std::string message) : BKXEvent(type), m_message(std::move(message)) {}
    const std::string& GetMessage() const { return m_message; }
    // The lower layer's event that caused this one, when there is one; not owned.
    const BKXEvent* GetSource() const { return m_source; }
    void SetSource(const BKXEvent* source) { m_source = source; }

private:
    std::string m_message;
    const BKXEvent* m_source = nullptr;
};

class BKXHttpEventResponseReady : public BKXHttpEvent {
public:
    BKXHttpEventResponseReady(int32_t statusCode, std::string url, std::string body,
                              std::map<std::string, std::string> headers)
        : BKXHttpEvent(kResponseReady, ""), m_statusCode(statusCode), m_url(std::move(url)), m_body(std::move(body)),
          m_headers(std::move(headers)) {}
    int32_t GetStatusCode() const { return m_statusCode; }
    const std::string& GetUrl() const { return m_url; }
    const std::string& GetBody() const { return m_body; }
    // Names in lower case, with the status line's "response_ver", "response_code" and "response_msg".
    const std::map<std::string, std::string>& GetHeaders() const { return m_headers; }
    std::string GetHeader(const std::string& name) const {
        const auto found = m_headers.find(name);
        return found == m_headers.end() ? std::string() : found->second;
    }
    std::unique_ptr<BKXEvent> Clone() const override { return std::make_unique<BKXHttpEventResponseReady>(*this); }

private:
    int32_t m_statusCode = 0;
    std::string m_url;
    std::string m_body;
    std::map<std::string, std::string> m_headers;
};

class BKXHttpEventIoError : public BKXHttpEvent {
public:
    explicit BKXHttpEventIoError(std::string message) : BKXHttpEvent(kIoError, std::move(message)) {}
};

class BKXHttpEventRequestTimeout : public BKXHttpEvent {
public:
    BKXHttpEventRequestTimeout() : BKXHttpEvent(kRequestTimeout, "Timeout") {}
};

} // namespace BKBaseLib
