/*
 * Runs the store front as a state machine that Update moves by at most one step a tick: payments
 * allowed, list loaded, purchase read, purchase delivered. ReadTransaction sorts an ended purchase
 * into delivery, retry, cancel or failure, and QueueDelivery hands a validated one to m_queue.
 * FinishDelivery then waits until the queue reports that command done, and closes the transaction
 * if it was delivered. Buy and RequestItems start work only from states that can take it, while
 * the purchase timer runs beside the states.
 */
#include "Store/CInAppStoreController.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Store/MyComparator.h"
#include "Store/StoreServerSettings.h"
#include "Store/StoreTracking.h"

#include "in_app_purchase/source/ios/InAppStore_iOS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kCashTypeKey = "virtual_cash_type";
constexpr const char* kCoinsCashType = "gold";
constexpr const char* kCreditsCashType = "credit";

// A transaction without the field matches neither cash type, and QueueDelivery then fails the
// purchase.
bool HasCashType(const iap::StoreTransactionInfo& transaction, const char* cashType) {
    const char* field = transaction.GetString(kCashTypeKey);
    return field != nullptr && std::strcmp(field, cashType) == 0;
}

// The item the e-commerce server validated; the product id when it named none.
std::string ItemId(const iap::StoreTransactionInfo& transaction) {
    // QueueDelivery files the command under this id and FinishDelivery looks it up by the same
    // one, so both must take it from here.
    const char* id = transaction.GetString("id");
    return id != nullptr ? id : transaction.GetId();
}

bool IsValidated(const iap::StoreTransactionInfo& transaction) {
    return transaction.GetState() == iap::StoreTransactionInfo::STATE_PURCHASED ||
           transaction.GetState() == iap::StoreTransactionInfo::STATE_RESTORED;
}

} // namespace

CInAppStoreController::CInAppStoreController() {
    InitStore();
}

CInAppStoreController::CInAppStoreController(InAppStore_iOS& front) : m_callerFront(&front) {
    InitStore();
}

CInAppStoreController::~CInAppStoreController() {
    ReleaseStore();
}

// Only the process-wide front is destroyed. A caller's front is merely let go, and InitStore takes
// it up again through m_callerFront.
void CInAppStoreController::ReleaseStore() {
    if (m_store != nullptr && m_callerFront == nullptr) {
        DestroyStoreInstance();
    }
    m_store = nullptr;
}

void CInAppStoreController::InitStore() {
    if (m_store != nullptr) {
        // A working front is kept; the flag alone makes UpdateReady reload the list, or lets
        // STATE_FAILED start over.
        if (m_store->GetState() > 0) {
            m_refreshWanted = true;
            return;
        }
        ReleaseStore();
    }
    m_store = m_callerFront != nullptr ? m_callerFront : &GetStoreInstance();
    ApplyStoreServerSettings();
    CreationSettings settings(false, true);
    settings.bundleId = kApplicationIdentifier;
    settings.appCode = GetGameCode();
    if (const ConclaveManager* manager = ConclaveManager::Get()) {
        settings.configClientId = BKonlineLib::MakeClientId(manager->GetParameters());
    }
    m_store->Initialize(settings);
    // A purchase the journal holds was credited before the program ended: it is finished, never validated
    // (nor credited) again.
    m_store->SetDeliveredCheck([](const std::string& transactionId) {
        // Looked up at each call, as the upgrades may be absent when the store asks; without them
        // no purchase counts as delivered.
        const CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
        return upgrades != nullptr && upgrades->GetDeliveryJournal().Holds(transactionId);
    });
    // A coin purchase whose back-end write was under way is delivered again from the journal: its write sets the
    // balance the journal fixed, so it counts once whether or not the first write went through.
    m_store->SetKeptValidationLookup([](const std::string& transactionId, iap::KeptValidation& validation) {
        const CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
        const std::optional<PendingCoinDelivery> pending =
            upgrades != nullptr ? upgrades->GetDeliveryJournal().FindPending(transactionId) : std::nullopt;
        if (!pending) {
            return false;
        }
        validation.itemId = pending->itemId;
        validation.amount = pending->amount;
        validation.cashType = kCoinsCashType;
        validation.validationType = pending->validationType;
        return true;
    });
    m_state = STATE_CHECKING_PAYMENTS;
    // Without a store server named in the bundle the list is asked for only when a screen wants it.
    m_refreshWanted = CreationSettings::HasServer();
}

void CInAppStoreController::Update(int elapsedMs) {
    // The front steps first, so a list or transaction it completes now is seen by the switch in
    // the same tick.
    m_store->Update(kStoreStepMs);
    switch (m_state) {
    case STATE_CHECKING_PAYMENTS:
        m_state = InAppStore_iOS::CanMakePayments() ? STATE_LIST_NEEDED : STATE_FAILED;
        break;
    case STATE_LIST_NEEDED:
        // The flag is tested first, so no list is requested until one is wanted. A refused request
        // leaves the state alone and is tried again next tick.
        if (m_refreshWanted && m_store->RefreshItemList()) {
            m_state = STATE_REQUESTING;
        }
        break;
    case STATE_REQUESTING:
        if (m_store->GetState() == InAppStore_iOS::STATE_READY) {
            m_state = STATE_READY;
            // Cleared on arrival and not at the request: a load that fails with the flag still set
            // starts over from STATE_FAILED.
            m_refreshWanted = false;
        } else if (m_store->GetState() == InAppStore_iOS::STATE_FAILED) {
            m_state = STATE_FAILED;
        }
        break;
    case STATE_READY:
        UpdateReady();
        break;
    case STATE_TRANSACTION_ENDED:
        ReadTransaction();
        break;
    case STATE_DELIVERING:
        FinishDelivery();
        break;
    case STATE_FAILED:
        if (m_refreshWanted) {
            m_state = STATE_CHECKING_PAYMENTS;
        }
        break;
    default:
        // 6 and 7 wait for the screens (ClearResult).
        break;
    }
    // Runs after the switch: when UpdateReady has just zeroed the timer for an ended purchase, no
    // time-out alert follows.
    UpdatePurchaseWait(elapsedMs);
}

void CInAppStoreController::UpdateReady() {
    // A wanted refresh goes before ended purchases, which wait until the list is loaded again.
    if (m_refreshWanted) {
        if (m_store->RefreshItemList()) {
            m_state = STATE_REQUESTING;
        }
        return;
    }
    if (m_store->GetNextTransaction() != nullptr) {
        DismissInAppPurchaseAlert();
        m_purchaseTimerMs = 0;
        m_state = STATE_TRANSACTION_ENDED;
    }
}

void CInAppStoreController::ReadTransaction() {
    const iap::StoreTransactionInfo* transaction = m_store->GetNextTransaction();
    if (transaction == nullptr) {
        m_state = STATE_READY;
        return;
    }
    // The order of the tests matters: -10001 is retried, -4 is a cancel that returns to ready
    // without a failure, and -10000 or -7 fails. A status of zero or above that is not validated
    // changes nothing, so the transaction is read again next tick.
    const int32_t status = transaction->GetState();
    if (IsValidated(*transaction)) {
        QueueDelivery(*transaction);
    } else if (status < kRetryStatusBelow) {
        // The state stays STATE_TRANSACTION_ENDED during a retry, so a later tick reads the
        // outcome. Counting from 0, three failures are retried and the fourth ends the purchase.
        if (m_retries < kMaxRetries) {
            ++m_retries;
            m_store->RetryTransaction(transaction);
        } else {
            m_state = STATE_PURCHASE_FAILED;
            m_store->FinishTransaction(transaction);
        }
    } else if (status == kCancelledStatus) {
        m_state = STATE_READY;
        m_store->FinishTransaction(transaction);
    } else if (status < 0) {
        m_state = STATE_PURCHASE_FAILED;
        m_store->FinishTransaction(transaction);
    }
}

void CInAppStoreController::QueueDelivery(const iap::StoreTransactionInfo& transaction) {
    InAppPurchaseCommand command;
    command.itemId = ItemId(transaction);
    command.transactionId = transaction.GetTransactionId();
    command.amount = transaction.GetInt("amount");
    const char* validationType = transaction.GetString("validation_type");
    command.validationType = validationType != nullptr ? validationType : "";
    if (HasCashType(transaction, kCreditsCashType)) {
        command.currency = InAppPurchaseCommand::CURRENCY_CREDITS;
    } else if (HasCashType(transaction, kCoinsCashType)) {
        command.currency = InAppPurchaseCommand::CURRENCY_COINS;
    } else {
        // Nothing could ever deliver it: waiting for its delivery would hold the store for good.
        std::fprintf(stderr, "[store] \"%s\" bought, but its cash type is unknown\n", command.itemId.c_str());
        m_state = STATE_PURCHASE_FAILED;
        m_store->FinishTransaction(&transaction);
        return;
    }
    std::fprintf(stderr, "[store] %s validated, delivering %d\n", command.itemId.c_str(), command.amount);
    m_queue.Add(std::move(command));
    m_state = STATE_DELIVERING;
    m_retries = 0;
}

void CInAppStoreController::FinishDelivery() {
    const iap::StoreTransactionInfo* transaction = m_store->GetNextTransaction();
    if (transaction == nullptr) {
        m_state = STATE_READY;
        return;
    }
    const std::string itemId = ItemId(*transaction);
    // ProcessDeliveries works in the game's frame, not in this tick, so the state holds and each
    // Update asks again until the command is done.
    if (m_queue.FindDeliveryState(itemId) != InAppPurchaseCommand::DELIVERY_DONE) {
        return;
    }
    const int32_t result = m_queue.RemoveCommand(itemId);
    // The result doubles as the next state, so the command's result codes must keep matching
    // EState.
    m_state = result;
    // A purchase is finished with the platform only once what it bought is saved (credits, with the delivery
    // journal) or held by the back end (coins); any other stays open in the store and comes back later.
    if (result == InAppPurchaseCommand::RESULT_DELIVERED) {
        m_store->FinishTransaction(transaction);
    }
}

// The waiting alert appears on the first Update after Buy. At 33 ms a tick the 120000 ms last 3637
// ticks (3636 leave 12 ms); then the time-out alert shows once, as the zeroed timer ends the wait.
void CInAppStoreController::UpdatePurchaseWait(int elapsedMs) {
    if (m_purchaseTimerMs <= 0) {
        return;
    }
    if (m_showWaiting) {
        ShowInAppPurchaseAlert(true);
        m_showWaiting = false;
    }
    m_purchaseTimerMs -= std::max(elapsedMs, 0);
    if (m_purchaseTimerMs <= 0) {
        m_purchaseTimerMs = 0;
        ShowInAppPurchaseAlert(false);
    }
}

void CInAppStoreController::RequestItems(bool reset) {
    // Success sets STATE_REQUESTING, which from another state could overwrite a running delivery
    // or a result the screens have not acknowledged.
    if (m_state != STATE_LIST_NEEDED && m_state != STATE_READY) {
        return;
    }
    if (reset) {
        m_store->ResetStore();
    }
    if (m_store->RefreshItemList()) {
        m_state = STATE_REQUESTING;
    }
}

// The pointers are bare and last only while m_listedItems holds their array, so a caller must not
// keep them across another GetItems, which Buy calls too.
std::vector<const iap::StoreItem*> CInAppStoreController::GetItems(bool gold) const {
    // The glue keeps the last array it took, so the pointers it hands out stay readable until the next list
    // is taken, whatever the store does meanwhile.
    m_listedItems = m_store->GetItemArray(kCashTypeKey, gold ? kCoinsCashType : kCreditsCashType);
    std::vector<const iap::StoreItem*> items;
    if (!m_listedItems.IsEmpty()) {
        for (const iap::StoreItemPtr& item : m_listedItems->GetItems()) {
            items.push_back(item.get());
        }
    }
    if (items.size() >= 2) {
        // Stable: packs of one amount keep the store's order.
        std::stable_sort(items.begin(), items.end(), MyComparator());
    }
    return items;
}

int CInAppStoreController::GetItemCount() const {
    return static_cast<int>(m_store->GetItemCount(nullptr, nullptr));
}

bool CInAppStoreController::Buy(int index, bool gold) {
    // The state stays STATE_READY while a purchase runs, because UpdateReady must pick up its end;
    // the timer is what tells that one is under way.
    if (m_state != STATE_READY || m_purchaseTimerMs > 0) {
        return false;
    }
    const std::vector<const iap::StoreItem*> items = GetItems(gold);
    if (index < 0 || static_cast<size_t>(index) >= items.size()) {
        std::fprintf(stderr, "[store] no item %d to buy (%zu listed)\n", index, items.size());
        return false;
    }
    const iap::StoreItem& item = *items[static_cast<size_t>(index)];
    const std::string itemId = item.GetId() != nullptr ? item.GetId() : "";
    // Read before the purchase starts, so the event reports what the player held when buying.
    int32_t balance = 0;
    if (gold) {
        const CGame* game = GetGameIfCreated();
        balance = game != nullptr ? game->GetCoinsCount() : 0;
    } else if (const CWeaponUpgrades* upgrades = CWeaponUpgrades::Get()) {
        balance = upgrades->GetCredits();
    }
    if (!m_store->BuyItem(itemId.c_str(), 1)) {
        return false;
    }
    ReportStoreEvent(TRACK_STORE_PURCHASE, itemId, balance, 0);
    m_retries = 0;
    m_purchaseTimerMs = kPurchaseTimeoutMs;
    m_showWaiting = true;
    return true;
}

void CInAppStoreController::ClearResult() {
    // Other states pass unchanged, so a late acknowledgement cannot break off a running load or
    // delivery.
    if (m_state == STATE_PURCHASE_ENDED || m_state == STATE_PURCHASE_FAILED) {
        m_state = STATE_READY;
    }
}

bool CInAppStoreController::IsBusy() const {
    return m_store->GetErrorCode() == InAppStore_iOS::ERROR_BUSY;
}
