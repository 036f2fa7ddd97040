/*
 * Runs the store as a small state machine driven by Update. RequestItems and Purchase only change
 * the state; the next Update reads the list or ends the payment, and the result waits in a queue
 * until GetFinishedTransaction takes it. The lock covers that queue alone, so the state, the list
 * and the pending id must be used from one thread.
 */
#include "platform/store/InAppStore_iOS.h"

#include "platform/app/NSBundle.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::unique_ptr<InAppStore_iOS> s_store;
// The product file is small; a larger one is refused before it is read.
constexpr std::streamoff kMaxFileBytes = 256 * 1024;

} // namespace

// Forgets the list and any loading or payment under way, but ended purchases not yet taken stay
// queued.
void InAppStore_iOS::Initialize(const std::string& folder) {
    m_folder = folder;
    m_state = STATE_NONE;
    m_list = {};
}

void InAppStore_iOS::RequestItems() {
    // A request during a payment is dropped, since leaving STATE_PAYING would keep Update from
    // ending the purchase.
    if (m_state != STATE_PAYING) {
        m_state = STATE_LOADING;
    }
}

void InAppStore_iOS::LoadList() {
    const std::string folder = m_folder.empty() ? platform::app::NSHomeDirectory() : m_folder;
    const std::string path = folder + "/" + iap::ProductList::kFileName;
    // Opened at the end, so that tellg() gives the size before anything is read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        std::fprintf(stderr, "[store] no product list at %s\n", path.c_str());
        m_state = STATE_FAILED;
        return;
    }
    const std::streamoff size = file.tellg();
    // A failed tellg() gives -1. Exactly 262144 bytes is still accepted, 262145 is not.
    if (size < 0 || size > kMaxFileBytes) {
        std::fprintf(stderr, "[store] %s refused: %lld bytes (at most %lld)\n", path.c_str(),
                     static_cast<long long>(size), static_cast<long long>(kMaxFileBytes));
        m_state = STATE_FAILED;
        return;
    }
    file.seekg(0);
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (!iap::ParseProductList(text.str(), m_list, error)) {
        std::fprintf(stderr, "[store] %s refused: %s\n", path.c_str(), error.c_str());
        // Drops whatever a refused parse may have left in the list.
        m_list = {};
        m_state = STATE_FAILED;
        return;
    }
    m_state = m_list.busy ? STATE_BUSY : STATE_READY;
}

void InAppStore_iOS::Update(int32_t /*elapsedMs*/) {
    if (m_state == STATE_LOADING) {
        LoadList();
    } else if (m_state == STATE_PAYING) {
        iap::StoreTransactionInfo info;
        const auto result = m_list.results.find(m_pendingId);
        // An id without a result in the file ends with status 1. The item below keeps its default
        // when the id matches nothing in the list.
        info.status = result != m_list.results.end() ? result->second : 1;
        for (const iap::StoreItem& item : m_list.items) {
            if (m_pendingId == item.GetId()) {
                info.item = item;
            }
        }
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_finished.push_back(std::move(info));
        }
        m_pendingId.clear();
        m_state = STATE_READY;
    }
}

// The pointers lead into m_list and hold only until Initialize or the next load changes it.
std::vector<const iap::StoreItem*> InAppStore_iOS::GetItemArray(const std::string& key,
                                                                const std::string& value) const {
    std::vector<const iap::StoreItem*> found;
    if (m_state != STATE_READY) {
        return found;
    }
    for (const iap::StoreItem& item : m_list.items) {
        const char* field = item.GetString(key);
        // The null test must come first: a std::string may not be compared with a null pointer.
        if (field != nullptr && value == field) {
            found.push_back(&item);
        }
    }
    return found;
}

// The id is not looked up in the list, and the quantity is checked but not kept. A second call
// before the next Update returns false, because the state is then STATE_PAYING.
bool InAppStore_iOS::Purchase(const char* itemId, int32_t quantity) {
    if (m_state != STATE_READY || itemId == nullptr || *itemId == '\0' || quantity < 1) {
        return false;
    }
    m_pendingId = itemId;
    m_state = STATE_PAYING;
    return true;
}

std::optional<iap::StoreTransactionInfo> InAppStore_iOS::GetFinishedTransaction() {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_finished.empty()) {
        return std::nullopt;
    }
    iap::StoreTransactionInfo info = std::move(m_finished.front());
    m_finished.pop_front();
    return info;
}

InAppStore_iOS& GetStoreInstance() {
    if (s_store == nullptr) {
        s_store = std::make_unique<InAppStore_iOS>();
    }
    return *s_store;
}

// References from GetStoreInstance dangle after this; the next call there makes a fresh store in
// STATE_NONE.
void DestroyStoreInstance() {
    s_store.reset();
}
