/*
 * Loads the product list from disk and plays a product request against it. Send reads the whole
 * list at once and starts the request; Poll later decides the end from that copy, so changes to
 * the file after Send have no effect on it. A request that has left kRunning ignores Poll and
 * Cancel until the next Send.
 */
#include "platform/store/ProductsRequest.h"

#include "platform/app/NSBundle.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace iap {

namespace {

// The product file is small; a larger one is refused before it is read.
constexpr std::streamoff kMaxFileBytes = 256 * 1024;

} // namespace

bool ReadProductList(const std::string& folder, ProductList& list) {
    const std::string root = folder.empty() ? platform::app::NSHomeDirectory() : folder;
    const std::string path = root + "/" + ProductList::kFileName;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        std::fprintf(stderr, "[store] no product list at %s\n", path.c_str());
        return false;
    }
    // Opened at its end, so the position is the size; seekg goes back before the read.
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxFileBytes) {
        std::fprintf(stderr, "[store] %s refused: %lld bytes (at most %lld)\n", path.c_str(),
                     static_cast<long long>(size), static_cast<long long>(kMaxFileBytes));
        return false;
    }
    file.seekg(0);
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (!ParseProductList(text.str(), list, error)) {
        std::fprintf(stderr, "[store] %s refused: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void ProductsRequest::Send(const std::string& folder, const std::vector<std::string>& ids) {
    // ReadProductList leaves the list alone on failure, so without this reset a resend would keep
    // the previous list.
    m_list = {};
    m_readable = ReadProductList(folder, m_list);
    m_mode = m_list.requestMode;
    m_ids = ids;
    m_products.clear();
    m_invalidIds.clear();
    m_state = State::kRunning;
}

void ProductsRequest::Poll() {
    if (m_state != State::kRunning) {
        return;
    }
    // Looked at first, so busy wins over "requests fail" and "requests never".
    if (m_readable && m_list.busy) {
        m_state = State::kBusy;
        return;
    }
    if (!m_readable || m_mode == ProductList::RequestMode::kFail) {
        m_state = State::kFailed;
        return;
    }
    if (m_mode == ProductList::RequestMode::kNever) {
        return;
    }
    for (const std::string& id : m_ids) {
        const Product* found = nullptr;
        for (const Product& product : m_list.items) {
            // No break: among complete items with the same id the last one wins. GetId is not null
            // here, as ParseItem refuses items without an id.
            if (id == product.GetId() && IsCompleteProduct(product)) {
                found = &product;
            }
        }
        if (found != nullptr) {
            m_products.push_back(*found);
        } else {
            m_invalidIds.push_back(id);
        }
    }
    m_state = State::kAnswered;
}

void ProductsRequest::Cancel() {
    if (m_state == State::kRunning) {
        m_state = State::kCancelled;
    }
}

} // namespace iap
