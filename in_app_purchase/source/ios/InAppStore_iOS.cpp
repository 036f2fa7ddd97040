/*
 * Runs the in-app store as a state machine that the game drives by calling Update. Requests such
 * as RefreshItemList and BuyItem only record what is wanted and change the state; the next Update
 * does the work and in time returns the store to ready, or to failed if the list cannot be built.
 * Transactions are collected in the ready state and wait in a queue until the game finishes or
 * retries the front one. Methods called by the game take m_lock where they touch shared data,
 * while SetState, Fail, BuildList, ListCatalogue, SendPaymentRequest and TakeFront expect it to be
 * held already.
 */
#include "in_app_purchase/source/ios/InAppStore_iOS.h"

#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/Log.h"
#include "platform/store/PaymentQueue.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::unique_ptr<InAppStore_iOS> s_store;

// Copies what the transaction manager needs at the moment it is created. With the configuration
// service in use, ecommerceUrl is still empty here; BuildList passes the address on once the
// catalogue is ready.
TransactionManagerSettings ManagerSettings(const CreationSettings& settings) {
    TransactionManagerSettings manager;
    manager.testServer = settings.testServer;
    manager.noBlob = settings.noBlob;
    manager.connectTimeout = settings.connectTimeout;
    manager.ecommerceUrl = settings.ecommerceUrl;
    manager.udid = settings.udid;
    manager.prx = settings.prx;
    manager.fid = settings.fid;
    manager.bkid = settings.bkid;
    manager.did = settings.did;
    manager.macAddress = settings.macAddress;
    manager.userId = settings.userId;
    return manager;
}

} // namespace

InAppStore_iOS::InAppStore_iOS() = default;

InAppStore_iOS::~InAppStore_iOS() {
    // The list build is stopped first, before the lists it fills are cleared.
    m_builder.Abort();
    // Before the web-tools library goes: the records' running requests are cancelled.
    m_readyTransactions.clear();
    m_transactionManager.reset();
    m_items.clear();
    m_promotions.clear();
    // Set only by Initialize, so a store that was never initialised gives back no reference.
    if (m_holdsWebTools) {
        // Dropping the last reference lets the library stop; arrays still held are collected by its last pass.
        bkwt::BkWebTools::GetInstance()->Release();
        bkwt::BkWebTools::DestroyInstance();
    }
}

void InAppStore_iOS::SetProductFolder(const std::string& folder) {
    bkwt::MutexLock guard(m_lock);
    m_folder = folder;
    m_delegate.SetProductFolder(folder);
    iap::PaymentQueue::DefaultQueue().SetFolder(folder);
}

// May be called again at any time: it stops a running list build, forgets the lists and any unsent
// purchase, and starts from the initialised state. The transaction manager and the transactions
// waiting for the game are kept.
int32_t InAppStore_iOS::Initialize(const CreationSettings& settings) {
    bkwt::MutexLock guard(m_lock);
    m_settings = settings;
    if (m_settings.useConfigService) {
        // The address is asked from the configuration service.
        m_settings.ecommerceUrl.clear();
    }
    // The reference is taken once however often Initialize runs, to match the single Release in
    // the destructor.
    if (!m_holdsWebTools) {
        bkwt::BkWebTools* webTools = bkwt::BkWebTools::GetInstance();
        webTools->AddRef();
        // If the library is already initialised, its present settings are left alone.
        if (!bkwt::BkWebTools::IsInitialized()) {
            webTools->Initialize(bkwt::BkWebToolsSettings());
        }
        m_holdsWebTools = true;
    }
    if (m_transactionManager == nullptr) {
        m_transactionManager =
            std::make_unique<TransactionManager_iOS>(ManagerSettings(m_settings), iap::PaymentQueue::DefaultQueue());
        // Called from the manager's Update, which runs under the store's lock.
        m_transactionManager->SetCatalogueLookup(
            [this](const std::string& productId, int32_t& amount) { return ListCatalogue(productId, amount); });
        // Either callback may have been set before the manager existed; the members kept it until
        // now.
        m_transactionManager->SetDeliveredCheck(m_deliveredCheck);
        m_transactionManager->SetKeptValidationLookup(m_keptValidation);
    }
    m_builder.Abort();
    m_catalogueBuilt = false;
    m_items.clear();
    m_promotions.clear();
    m_productId.clear();
    m_quantity = 0;
    m_errorCode.store(ERROR_NONE, std::memory_order_release);
    SetState(STATE_INITIALISED);
    return 1;
}

// The exchange returns the previous state, so a line is printed only on a real change: ResetStore
// on a ready store prints nothing.
void InAppStore_iOS::SetState(int32_t state) {
    // A run against a store server is followed by the store's state changes in its log. Without a server the
    // store never gets past ready, and its lines (written on the view's tick, not in the game's frame) would
    // only fall between the game's lines differently from run to run.
    if (m_state.exchange(state, std::memory_order_acq_rel) != state && CreationSettings::HasServer()) {
        std::fprintf(stderr, "[store] state %d\n", state);
    }
}

// The code is stored before the state, so a thread that sees STATE_FAILED through an acquire read
// also sees the code that belongs to it.
void InAppStore_iOS::Fail(int32_t errorCode) {
    m_builder.Abort();
    m_errorCode.store(errorCode, std::memory_order_release);
    SetState(STATE_FAILED);
}

// Does one builder step per Update. Any result other than failed or ready leaves the state at
// loading, so the next Update continues the build.
void InAppStore_iOS::BuildList(uint32_t elapsedMs) {
    int32_t errorCode = GetErrorCode();
    const ItemListBuilder::EResult result =
        m_builder.Step(elapsedMs, ItemListBuilder::Target{m_settings, m_items, m_delegate, errorCode, m_promotions});
    if (result == ItemListBuilder::RESULT_FAILED) {
        std::fprintf(stderr, "[store] the item list failed (error %d)\n", errorCode);
        Fail(errorCode);
    } else if (result == ItemListBuilder::RESULT_READY) {
        if (m_transactionManager != nullptr) {
            // The catalogue's address validates the purchases too.
            m_transactionManager->SetUrl(m_settings.ecommerceUrl);
        }
        // Set only after a complete build, because it changes what ListCatalogue says about a
        // product it cannot find.
        m_catalogueBuilt = true;
        SetState(STATE_READY);
    }
}

// Separates "no list yet" from "not in the list", so a purchase is not taken for unlisted while
// the catalogue is being rebuilt. The amount is written only when the product is listed.
iap::CatalogueListing InAppStore_iOS::ListCatalogue(const std::string& productId, int32_t& amount) const {
    if (!m_catalogueBuilt) {
        return iap::CatalogueListing::NoCatalogue;
    }
    for (const std::shared_ptr<iap::StoreItem>& item : m_items) {
        const char* id = item->GetId();
        if (id != nullptr && productId == id) {
            amount = item->GetInt("amount");
            return iap::CatalogueListing::Listed;
        }
    }
    return iap::CatalogueListing::NotListed;
}

// The callback is kept even without a manager, so it may be set before or after Initialize.
void InAppStore_iOS::SetDeliveredCheck(TransactionManager_iOS::DeliveredCheck check) {
    bkwt::MutexLock guard(m_lock);
    m_deliveredCheck = std::move(check);
    if (m_transactionManager != nullptr) {
        m_transactionManager->SetDeliveredCheck(m_deliveredCheck);
    }
}

void InAppStore_iOS::SetKeptValidationLookup(iap::KeptValidationLookup lookup) {
    bkwt::MutexLock guard(m_lock);
    m_keptValidation = std::move(lookup);
    if (m_transactionManager != nullptr) {
        m_transactionManager->SetKeptValidationLookup(m_keptValidation);
    }
}

bool InAppStore_iOS::CanMakePayments() {
    return iap::PaymentQueue::DefaultQueue().CanMakePayments();
}

// Sends what BuyItem recorded, then clears it. The store is ready again at once and does not wait
// for the payment's outcome.
void InAppStore_iOS::SendPaymentRequest() {
    bkwt::Log(bkwt::LOG_INFO, "Sending request to Apple for %d x %s", m_quantity, m_productId.c_str());
    std::fprintf(stderr, "[store] buying %d x %s\n", m_quantity, m_productId.c_str());
    iap::PaymentQueue::DefaultQueue().AddPayment(m_productId, m_quantity);
    m_productId.clear();
    m_quantity = 0;
    SetState(STATE_READY);
}

// Each call handles one state only. After Initialize, the first Update makes the store ready and
// the second is the first to run the transaction manager. Nothing happens in the failed state;
// ResetStore or Initialize must lead out of it.
void InAppStore_iOS::Update(uint32_t elapsedMs) {
    bkwt::MutexLock guard(m_lock);
    switch (GetState()) {
    case STATE_INITIALISED:
        SetState(STATE_READY);
        break;
    case STATE_LOADING:
        BuildList(elapsedMs);
        break;
    case STATE_PAYING:
        SendPaymentRequest();
        break;
    case STATE_READY:
        if (m_transactionManager != nullptr) {
            // Transactions advance only here, so they pause while a list is loading or a payment
            // is waiting to be sent.
            m_transactionManager->Update();
            m_transactionManager->CollectFinishedTransactions(&m_readyTransactions);
        }
        break;
    default:
        break;
    }
}

int32_t InAppStore_iOS::GetSubState() const {
    bkwt::MutexLock guard(m_lock);
    return GetState() == STATE_LOADING ? m_builder.GetStep() : 0;
}

bool InAppStore_iOS::RefreshItemList() {
    bkwt::MutexLock guard(m_lock);
    // Refused before anything is cleared, so a call at the wrong time keeps the present list.
    if (GetState() != STATE_READY) {
        return false;
    }
    m_items.clear();
    m_catalogueBuilt = false;
    m_promotions.clear();
    m_builder.Start();
    SetState(STATE_LOADING);
    return true;
}

// Empties the catalogue even when the store is already ready, so RefreshItemList is needed to get
// items again. Waiting transactions stay. After a failure with code 1 it refuses, and only
// Initialize leaves that state.
bool InAppStore_iOS::ResetStore() {
    bkwt::MutexLock guard(m_lock);
    const int32_t state = GetState();
    if (state != STATE_READY && !(state == STATE_FAILED && GetErrorCode() != 1)) {
        return false;
    }
    m_items.clear();
    m_catalogueBuilt = false;
    m_promotions.clear();
    m_errorCode.store(ERROR_NONE, std::memory_order_release);
    SetState(STATE_READY);
    return true;
}

// A null key matches every item, and a null value asks only whether the field exists. For example,
// "localized_regular_price" with a null value finds the items for which the merge set a regular
// price.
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
    for (const auto& item : m_items) {
        count += Matches(*item, key, value) ? 1 : 0;
    }
    return count;
}

// The array shares the items with the catalogue, so they outlive a later refresh that clears
// m_items. When the store is not ready, the array is empty.
iap::StoreItemArrayRef InAppStore_iOS::GetItemArray(const char* key, const char* value) const {
    bkwt::MutexLock guard(m_lock);
    iap::StoreItemArrayRef found(iap::StoreItemArray::Create());
    if (found.IsEmpty() || GetState() != STATE_READY) {
        return found;
    }
    for (const auto& item : m_items) {
        if (Matches(*item, key, value)) {
            found->GetItems().push_back(item);
        }
    }
    return found;
}

// Returns a copy made under the lock, which a later refresh does not change.
std::vector<StorePromotion> InAppStore_iOS::GetPromotions() const {
    bkwt::MutexLock guard(m_lock);
    return m_promotions;
}

// Leaving the ready state makes a second purchase fail until Update has sent this one, so the
// single pair of id and quantity is not overwritten.
bool InAppStore_iOS::BuyItem(const char* productId, int32_t quantity) {
    bkwt::MutexLock guard(m_lock);
    if (GetState() != STATE_READY || productId == nullptr || quantity == 0) {
        return false;
    }
    m_productId = productId;
    m_quantity = quantity;
    SetState(STATE_PAYING);
    return true;
}

// The store keeps ownership and the record stays at the front: repeated calls return the same one
// until FinishTransaction or RetryTransaction takes it. The caller should not use the pointer
// after that.
iap::StoreTransactionInfo* InAppStore_iOS::GetNextTransaction() {
    bkwt::MutexLock guard(m_lock);
    return m_readyTransactions.empty() ? nullptr : m_readyTransactions.front().get();
}

// Gives up the front record only if it is the very one the caller was shown. The pointer is
// compared, not read. A refusal leaves the queue as it was, so a call made while the list loads
// can be repeated once the store is ready.
TransactionManager_iOS::Record InAppStore_iOS::TakeFront(const iap::StoreTransactionInfo* transaction) {
    if (transaction == nullptr || m_transactionManager == nullptr || GetState() != STATE_READY ||
        m_readyTransactions.empty() || m_readyTransactions.front().get() != transaction) {
        return nullptr;
    }
    TransactionManager_iOS::Record taken = std::move(m_readyTransactions.front());
    m_readyTransactions.pop_front();
    return taken;
}

bool InAppStore_iOS::RetryTransaction(const iap::StoreTransactionInfo* transaction) {
    bkwt::MutexLock guard(m_lock);
    TransactionManager_iOS::Record taken = TakeFront(transaction);
    if (taken == nullptr) {
        return false;
    }
    m_transactionManager->RetryTransaction(std::move(taken));
    return true;
}

bool InAppStore_iOS::FinishTransaction(const iap::StoreTransactionInfo* transaction) {
    bkwt::MutexLock guard(m_lock);
    TransactionManager_iOS::Record taken = TakeFront(transaction);
    if (taken == nullptr) {
        return false;
    }
    // Logged before the move below, which leaves taken empty.
    std::fprintf(stderr, "[store] finishing %s (state %d)\n", taken->GetId(), taken->GetState());
    m_transactionManager->RegisterForCompletion(std::move(taken));
    return true;
}

// The reference holds until DestroyStoreInstance; a call after that makes a new store, which needs
// Initialize again.
InAppStore_iOS& GetStoreInstance() {
    if (s_store == nullptr) {
        s_store = std::make_unique<InAppStore_iOS>();
    }
    return *s_store;
}

void DestroyStoreInstance() {
    s_store.reset();
}
