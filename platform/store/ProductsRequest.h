#pragma once

#include "platform/store/ProductList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace iap {

// A product request to the platform store stand-in: it reads the sandbox's product list when sent and ends
// on the first poll after, as the list's "requests" line says: answered (the valid products asked for, and
// the invalid ids), never (it runs until cancelled) or failed; a busy store refuses it (kBusy). An unreadable
// list fails the request.
class ProductsRequest {
public:
    enum class State { kIdle, kRunning, kAnswered, kFailed, kCancelled, kBusy };

    // The folder of the product list; empty: the sandbox root.
    void Send(const std::string& folder, const std::vector<std::string>& ids);
    // Ends a request whose list answers or fails; one that never ends keeps running.
    void Poll();
    void Cancel();

    State GetState() const { return m_state; }
    const std::vector<Product>& GetProducts() const { return m_products; }
    const std::vector<std::string>& GetInvalidIds() const { return m_invalidIds; }

private:
    State m_state = State::kIdle;
    ProductList::RequestMode m_mode = ProductList::RequestMode::kAnswer;
    bool m_readable = false;
    ProductList m_list;
    std::vector<std::string> m_ids;
    std::vector<Product> m_products;
    std::vector<std::string> m_invalidIds;
};

// Reads the sandbox's product list (folder empty: the sandbox root); false, with a log line, when it is
// missing, too large or malformed.
bool ReadProductList(const std::string& folder, ProductList& list);

} // namespace iap
