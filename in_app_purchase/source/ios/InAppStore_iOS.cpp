#include "in_app_purchase/source/ios/InAppStore_iOS.h"

#include "bkwebtools/source/BkWebTools.h"
#include "platform/app/NSBundle.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::unique_ptr<InAppStore_iOS> s_store;
// The product file is small; a larger one is refused before it is read.
constexpr std::streamoff kMaxFileBytes = 256 * 1024;
// A purchase without a scripted status goes through.
constexpr int32_t kBoughtStatus = 1;

} // namespace

InAppStore_iOS::InAppStore_iOS() = default;

InAppStore_iOS::~InAppStore_iOS() {
    m_readyTransactions.clear();
    m_pendingTransactions.clear();
    m_items.clear();
    if (m_holdsWebTools) {
        // Dropping the last reference lets the library stop; arrays still held are collected by its last pass.
        bkwt::BkWebTools::GetInstance()->Release();
        bkwt::BkWebTools::DestroyInstance();
    }
}

void InAppStore_iOS::SetProductFolder(const std::string& folder) {
    bkwt::MutexLock guard(m_lock);
    m_folder = folder;
}

int32_t InAppStore_iOS::Initialize(const CreationSettings& settings) {
    bkwt::MutexLock guard(m_lock);
    m_settings = settings;
    if (m_settings.useConfigService) {
        // The address is asked from the configuration service.
        m_settings.ecommerceUrl.clear();
    }
    if (!m_holdsWebTools) {
        bkwt::BkWebTools* webTools = bkwt::BkWebTools::GetInstance();
        webTools->AddRef();
        if (!bkwt::BkWebTools::IsInitialized()) {
            webTools->Initialize(bkwt::BkWebToolsSettings());
        }
        m_holdsWebTools = true;
    }
    m_items.clear();
    m_results.clear();
    m_productId.clear();
    m_quantity = 0;
    m_errorCode.store(ERROR_NONE, std::memory_order_release);
    m_state.store(STATE_INITIALISED, std::memory_order_release);
    return 1;
}

void InAppStore_iOS::Fail(int32_t errorCode) {
    m_errorCode.store(errorCode, std::memory_order_release);
    m_state.store(STATE_FAILED, std::memory_order_release);
}

void InAppStore_iOS::LoadList() {
    const std::string folder = m_folder.empty() ? platform::app::NSHomeDirectory() : m_folder;
    const std::string path = folder + "/" + iap::ProductList::kFileName;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        std::fprintf(stderr, "[store] no product list at %s\n", path.c_str());
        Fail(ERROR_CATALOGUE);
        return;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxFileBytes) {
        std::fprintf(stderr, "[store] %s refused: %lld bytes (at most %lld)\n", path.c_str(),
                     static_cast<long long>(size), static_cast<long long>(kMaxFileBytes));
        Fail(ERROR_CATALOGUE);
        return;
    }
    file.seekg(0);
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    iap::ProductList list;
    if (!iap::ParseProductList(text.str(), list, error)) {
        std::fprintf(stderr, "[store] %s refused: %s\n", path.c_str(), error.c_str());
        Fail(ERROR_CATALOGUE);
        return;
    }
    if (list.busy) {
        std::fprintf(stderr, "[store] the store is busy\n");
        Fail(ERROR_BUSY);
        return;
    }
    m_items.clear();
    for (const iap::Product& product : list.items) {
        m_items.push_back(ItemFromProduct(product));
    }
    m_results = std::move(list.results);
    m_state.store(STATE_READY, std::memory_order_release);
}

void InAppStore_iOS::EndPayment() {
    auto transaction = std::make_unique<iap::StoreTransactionInfo>();
    const auto result = m_results.find(m_productId);
    transaction->status = result != m_results.end() ? result->second : kBoughtStatus;
    for (const iap::StoreItemPtr& item : m_items) {
        if (item->GetId() != nullptr && m_productId == item->GetId()) {
            transaction->item = *item;
        }
    }
    if (transaction->item.GetId() == nullptr) {
        // A product the list does not hold: the purchase carries its id only.
        transaction->item.SetString("id", m_productId);
    }
    if (transaction->status == 0) {
        m_pendingTransactions.push_back(std::move(transaction));
    } else {
        m_readyTransactions.push_back(std::move(transaction));
    }
    m_productId.clear();
    m_quantity = 0;
    m_state.store(STATE_READY, std::memory_order_release);
}

void InAppStore_iOS::Update(uint32_t /*elapsedMs*/) {
    bkwt::MutexLock guard(m_lock);
    switch (GetState()) {
    case STATE_INITIALISED:
        m_state.store(STATE_READY, std::memory_order_release);
        break;
    case STATE_LOADING:
        LoadList();
        break;
    case STATE_PAYING:
        EndPayment();
        break;
    case STATE_READY:
        // Purchases handed back end again; those that never end stay.
        for (auto it = m_pendingTransactions.begin(); it != m_pendingTransactions.end();) {
            if ((*it)->status != 0) {
                m_readyTransactions.push_back(std::move(*it));
                it = m_pendingTransactions.erase(it);
            } else {
                ++it;
            }
        }
        break;
    default:
        break;
    }
}

bool InAppStore_iOS::RefreshItemList() {
    bkwt::MutexLock guard(m_lock);
    if (GetState() != STATE_READY) {
        return false;
    }
    m_items.clear();
    m_state.store(STATE_LOADING, std::memory_order_release);
    return true;
}

bool InAppStore_iOS::ResetStore() {
    bkwt::MutexLock guard(m_lock);
    const int32_t state = GetState();
    if (state != STATE_READY && !(state == STATE_FAILED && GetErrorCode() != 1)) {
        return false;
    }
    m_items.clear();
    m_errorCode.store(ERROR_NONE, std::memory_order_release);
    m_state.store(STATE_READY, std::memory_order_release);
    return true;
}

iap::StoreItemPtr InAppStore_iOS::ItemFromProduct(const iap::Product& product) {
    auto item = std::make_shared<iap::StoreItem>();
    for (const auto& [key, text] : product.GetFields()) {
        char* end = nullptr;
        errno = 0;
        const long number = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
        if (key != "id" && !text.empty() && errno == 0 && *end == '\0' && number >= INT32_MIN && number <= INT32_MAX) {
            item->SetInt(key, static_cast<int32_t>(number));
        } else {
            item->SetString(key, text);
        }
    }
    return item;
}

bool InAppStore_iOS::Matches(const iap::StoreItem& item, const char* key, const char* value) {
    if (key == nullptr) {
        return true;
    }
    const char* field = item.GetString(key);
    if (value == nullptr) {
        return field != nullptr;
    }
    return field != nullptr && std::strcmp(field, value) == 0;
}

uint32_t InAppStore_iOS::GetItemCount(const char* key, const char* value) const {
    bkwt::MutexLock guard(m_lock);
    if (GetState() != STATE_READY) {
        return 0;
    }
    uint32_t count = 0;
    for (const iap::StoreItemPtr& item : m_items) {
        count += Matches(*item, key, value) ? 1 : 0;
    }
    return count;
}

iap::StoreItemArrayRef InAppStore_iOS::GetItemArray(const char* key, const char* value) const {
    bkwt::MutexLock guard(m_lock);
    iap::StoreItemArrayRef found(iap::StoreItemArray::Create());
    if (found.IsEmpty() || GetState() != STATE_READY) {
        return found;
    }
    for (const iap::StoreItemPtr& item : m_items) {
        if (Matches(*item, key, value)) {
            found->GetItems().push_back(item);
        }
    }
    return found;
}

bool InAppStore_iOS::BuyItem(const char* productId, int32_t quantity) {
    bkwt::MutexLock guard(m_lock);
    if (GetState() != STATE_READY || productId == nullptr || quantity == 0) {
        return false;
    }
    m_productId = productId;
    m_quantity = quantity;
    m_state.store(STATE_PAYING, std::memory_order_release);
    return true;
}

iap::StoreTransactionInfo* InAppStore_iOS::GetNextTransaction() {
    bkwt::MutexLock guard(m_lock);
    return m_readyTransactions.empty() ? nullptr : m_readyTransactions.front().get();
}

std::unique_ptr<iap::StoreTransactionInfo> InAppStore_iOS::TakeFront(const iap::StoreTransactionInfo* transaction) {
    if (transaction == nullptr || GetState() != STATE_READY || m_readyTransactions.empty() ||
        m_readyTransactions.front().get() != transaction) {
        return nullptr;
    }
    std::unique_ptr<iap::StoreTransactionInfo> taken = std::move(m_readyTransactions.front());
    m_readyTransactions.pop_front();
    return taken;
}

bool InAppStore_iOS::RetryTransaction(const iap::StoreTransactionInfo* transaction) {
    bkwt::MutexLock guard(m_lock);
    std::unique_ptr<iap::StoreTransactionInfo> taken = TakeFront(transaction);
    if (taken == nullptr) {
        return false;
    }
    m_pendingTransactions.push_back(std::move(taken));
    return true;
}

bool InAppStore_iOS::FinishTransaction(const iap::StoreTransactionInfo* transaction) {
    bkwt::MutexLock guard(m_lock);
    return TakeFront(transaction) != nullptr;
}

InAppStore_iOS& GetStoreInstance() {
    if (s_store == nullptr) {
        s_store = std::make_unique<InAppStore_iOS>();
    }
    return *s_store;
}

void DestroyStoreInstance() {
    s_store.reset();
}
