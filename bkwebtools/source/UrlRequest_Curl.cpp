/*
 * Collects an HTTP request's URL, port, method, form data and headers, and applies them to a
 * libcurl easy handle. The setters refuse changes while the request is in use, and SetupHandle
 * needs the kReady state that SetUrl sets. libcurl keeps pointers to the header list and the POST
 * body instead of copying them, so the request must outlive the transfer.
 */
#include "bkwebtools/source/Log.h"
#include "bkwebtools/source/UrlRequest.h"

#include <curl/curl.h>

namespace bkwt {

UrlRequest::UrlRequest(const std::string& outputPath) : m_outputPath(outputPath) {}

UrlRequest::~UrlRequest() {
    curl_slist_free_all(m_headers);
}

bool UrlRequest::SetUrl(const char* url, int port) {
    if (IsInUse() || url == nullptr) {
        return false;
    }
    m_url = url;
    m_port = port;
    SetState(kReady);
    return true;
}

bool UrlRequest::SetMethod(int method) {
    if (IsInUse()) {
        return false;
    }
    m_method = method;
    return true;
}

bool UrlRequest::SetData(const ParameterMap& parameters) {
    if (IsInUse()) {
        return false;
    }
    return BuildFormData(parameters, m_data);
}

bool UrlRequest::AddHeader(const char* name, const char* value) {
    if (IsInUse() || name == nullptr || value == nullptr) {
        return false;
    }
    const std::string line = std::string(name) + ": " + value;
    // libcurl copies the line, so the local string may go. On failure it returns null and leaves
    // the old list intact; assigning that straight to m_headers would lose the list.
    curl_slist* appended = curl_slist_append(m_headers, line.c_str());
    if (appended == nullptr) {
        return false;
    }
    m_headers = appended;
    return true;
}

bool UrlRequest::SetupHandle(void* easyHandle) {
    CURL* curl = static_cast<CURL*>(easyHandle);
    if (GetState() != kReady || curl == nullptr) {
        return false;
    }
    // GET and HEAD send the form data in the URL: "/p" with "a=1" becomes "/p?a=1".
    const bool withQuery = (m_method == kGet || m_method == kHead) && !m_data.empty();
    m_requestUrl = withQuery ? m_url + "?" + m_data : m_url;
    if (withQuery) {
        Log(LOG_VERBOSE, "Setting url resquest : %s", m_requestUrl.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, m_requestUrl.c_str());
    if (m_port != 0) {
        curl_easy_setopt(curl, CURLOPT_PORT, static_cast<long>(m_port));
    }
    switch (m_method) {
    case kGet:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case kPost:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // With the size given, libcurl does not look for a terminating zero.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_data.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_data.c_str());
        break;
    case kHead:
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    default:
        break;
    }
    // Also when empty: the handle must not keep an earlier request's list.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_headers);
    return true;
}

} // namespace bkwt
