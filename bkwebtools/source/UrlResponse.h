#pragma once

#include "bkwebtools/source/Memory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace bkwt {

class MutableData;

// The answer of a connection's transfer: status code, headers (the last header block's) and body.
// Owned by its connection and reused by its next transfer.
class UrlResponse {
public:
    using HeaderMap =
        std::map<std::string, std::string, std::less<>, SAllocator<std::pair<const std::string, std::string>>>;

    static constexpr unsigned kBodyGranularity = 16;

    UrlResponse();
    ~UrlResponse();
    UrlResponse(const UrlResponse&) = delete;
    UrlResponse& operator=(const UrlResponse&) = delete;

    // 0 until a transfer succeeds; a failed transfer keeps the previous value.
    int GetResponseCode() const { return m_statusCode; }
    // The body's bytes (not zero-terminated) and size; false when there is no body.
    bool GetData(const uint8_t*& bytes, unsigned& size) const;
    // Sets the header's value (a later value replaces an earlier one); false when either is missing.
    bool AddHeader(const char* name, const char* value);
    const HeaderMap& GetHeaders() const { return m_headers; }

    // Used by the connection.
    void SetResponseCode(int code) { m_statusCode = code; }
    MutableData* GetBody() { return m_body; }
    void ClearHeaders() { m_headers.clear(); }

private:
    int m_statusCode = 0;
    HeaderMap m_headers;
    MutableData* m_body = nullptr;
};

} // namespace bkwt
