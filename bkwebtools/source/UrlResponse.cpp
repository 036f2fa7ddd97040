/*
 * Keeps a transfer's answer: a body buffer created and deleted with the response, and headers
 * stored one value per name.
 */
#include "bkwebtools/source/UrlResponse.h"

#include "bkwebtools/source/MutableData.h"

namespace bkwt {

UrlResponse::UrlResponse() : m_body(New<MutableData>("UrlResponse", SourcePosition::Here(), kBodyGranularity)) {}

UrlResponse::~UrlResponse() {
    Delete(m_body);
}

bool UrlResponse::GetData(const uint8_t*& bytes, unsigned& size) const {
    if (m_body == nullptr) {
        return false;
    }
    return m_body->GetData(bytes, size);
}

bool UrlResponse::AddHeader(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) {
        return false;
    }
    // Names compare by exact bytes, so "ETag" and "etag" are separate entries.
    m_headers.insert_or_assign(std::string(name), std::string(value));
    return true;
}

} // namespace bkwt
