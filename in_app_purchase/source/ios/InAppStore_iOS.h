#pragma once

#include "bkwebtools/source/Mutex.h"
#include "in_app_purchase/source/ios/CreationSettings.h"
#include "in_app_purchase/source/ios/ItemListBuilder.h"
#include "in_app_purchase/source/ios/StoreDelegate.h"
#include "in_app_purchase/source/ios/StoreItem.h"
#include "in_app_purchase/source/ios/StorePromotion.h"
#include "in_app_purchase/source/ios/StoreTransactionInfo.h"
#include "in_app_purchase/source/ios/TransactionManager_iOS.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The in-app store front. RefreshItemList builds the catalogue over a few Updates (ItemListBuilder): the
// e-commerce address from the configuration service, the catalogue from the e-commerce server, merged with
// the products the platform store describes. BuyItem sends a payment to the platform store stand-in's
// payment queue on the next step; the transaction manager (made by Initialize) validates what the queue
// reports with the e-commerce server while the store is ready, and the finished purchases wait in the ready
// list until the game retries or finishes them (FinishTransaction registers them for completion: the
// consumable's delivery is confirmed and the payment finished with the platform).
//
// States: 0 created, 1 initialised, 2 building the list, 4 paying, 5 ready, -1 failed (GetErrorCode says
// why: 2 no connection where one was expected, 3 no e-commerce address, 7 the product request failed or
// timed out, 8 the platform store is busy, 9 the catalogue failed). One process-wide instance (GetStoreInstance). Every
// operation but GetState, GetErrorCode and CanMakePayments holds the store's lock.
class InAppStore_iOS {
public:
    enum EState : int32_t {
        STATE_FAILED = -1,
        STATE_NONE = 0,
        STATE_INITIALISED = 1,
        STATE_LOADING = 2,
        STATE_RESTORING = 3,
        STATE_PAYING = 4,
        STATE_READY = 5,
    };
    enum EError : int32_t {
        ERROR_NONE = 0,
        ERROR_INITIALIZE = 1,
        ERROR_NO_CONNECTION = 2,
        ERROR_CONFIG = 3,
        ERROR_RESTORE = 5,
        ERROR_PRODUCTS = 7,
        // The platform store refused the product request: it is busy.
        ERROR_BUSY = 8,
        ERROR_CATALOGUE = 9,
    };

    InAppStore_iOS();
    virtual ~InAppStore_iOS();
    InAppStore_iOS(const InAppStore_iOS&) = delete;
    InAppStore_iOS& operator=(const InAppStore_iOS&) = delete;

    // The folder of the platform store stand-in's product file; empty (the default): the sandbox root.
    void SetProductFolder(const std::string& folder);
    // Keeps a copy of the settings; state 1 (the next step makes it ready). Always 1.
    int32_t Initialize(const CreationSettings& settings);
    const CreationSettings& GetSettings() const { return m_settings; }

    int32_t GetState() const { return m_state.load(std::memory_order_acquire); }
    int32_t GetErrorCode() const { return m_errorCode.load(std::memory_order_acquire); }
    // The step of the list being built (ItemListBuilder::EStep); 0 when none.
    int32_t GetSubState() const;
    // The platform allows payments.
    static bool CanMakePayments();

    // The step: 1 becomes ready, the list is built one step further, a payment goes to the platform store;
    // when ready, one step of the transaction manager, whose finished purchases join the ready list.
    void Update(uint32_t elapsedMs);
    // Only when ready: the list is dropped and built again (state 2). True when accepted.
    bool RefreshItemList();
    // When ready, or failed for any reason but 1: ready with no items and no error. True when done.
    bool ResetStore();

    // 0 unless ready. No key: every item; a key without a value: the items that have that field; both: the
    // items whose field equals the value.
    uint32_t GetItemCount(const char* key, const char* value) const;
    // Those items in the store's order, in a counted array; empty unless ready. The array and its items stay
    // readable while the caller holds the handle, across a refresh or a reset of the store.
    iap::StoreItemArrayRef GetItemArray(const char* key, const char* value) const;
    // A copy of the promotions the last build fetched (empty unless the settings ask for them). The game
    // reads none: its discounts come from the items themselves.
    std::vector<StorePromotion> GetPromotions() const;

    // Only when ready, with an id and a quantity other than 0: the purchase starts (state 4). True when
    // started.
    bool BuyItem(const char* productId, int32_t quantity);
    // The oldest ended purchase, left in the list; null when none.
    iap::StoreTransactionInfo* GetNextTransaction();
    // Only when ready and for the oldest ended purchase: it goes back to the transaction manager for another
    // validation (Retry) or to be completed (Finish) and leaves the list. True when done.
    bool RetryTransaction(const iap::StoreTransactionInfo* transaction);
    bool FinishTransaction(const iap::StoreTransactionInfo* transaction);
    // How the game tells a purchase it delivered already (TransactionManager_iOS::SetDeliveredCheck); kept
    // for the managers made later. Called from Update with the store's lock held.
    void SetDeliveredCheck(TransactionManager_iOS::DeliveredCheck check);
    // How the game gives the kept validation of a purchase it was delivering
    // (TransactionManager_iOS::SetKeptValidationLookup); kept and called like the check above.
    void SetKeptValidationLookup(iap::KeptValidationLookup lookup);

private:
    void BuildList(uint32_t elapsedMs);
    void SendPaymentRequest();
    // Logs "[store] state N" when the state changes.
    void SetState(int32_t state);
    void Fail(int32_t errorCode);
    // Takes the oldest ended purchase out when the conditions of Retry and Finish hold.
    TransactionManager_iOS::Record TakeFront(const iap::StoreTransactionInfo* transaction);
    // The catalogue's word on a product, for the validation answers (under the store's lock).
    iap::CatalogueListing ListCatalogue(const std::string& productId, int32_t& amount) const;
    static bool Matches(const iap::StoreItem& item, const char* key, const char* value);

    mutable bkwt::Mutex m_lock;
    std::atomic<int32_t> m_state{STATE_NONE};
    std::atomic<int32_t> m_errorCode{ERROR_NONE};
    CreationSettings m_settings{false, false};
    std::string m_folder;
    std::vector<std::shared_ptr<iap::StoreItem>> m_items;
    // The items came from a finished build of the list (not from a reset, nor a build under way).
    bool m_catalogueBuilt = false;
    TransactionManager_iOS::DeliveredCheck m_deliveredCheck;
    iap::KeptValidationLookup m_keptValidation;
    // Built with the catalogue, cleared with it.
    std::vector<StorePromotion> m_promotions;
    ItemListBuilder m_builder;
    StoreDelegate m_delegate;
    // The web-tools library, referenced while the store is initialised.
    bool m_holdsWebTools = false;
    std::string m_productId;
    int32_t m_quantity = 0;
    std::unique_ptr<TransactionManager_iOS> m_transactionManager;
    // Finished purchases the game has not retried or finished yet, oldest first.
    std::deque<TransactionManager_iOS::Record> m_readyTransactions;
};

// The process-wide store front, made on first use (state 0).
InAppStore_iOS& GetStoreInstance();
// Destroys it, if any.
void DestroyStoreInstance();
