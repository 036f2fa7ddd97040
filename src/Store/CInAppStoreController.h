#pragma once

#include "Store/InAppPurchaseQueue.h"
#include "in_app_purchase/source/ios/StoreItem.h"

#include <cstdint>
#include <memory>
#include <vector>

class InAppStore_iOS;
namespace iap {
class StoreItem;
class StoreTransactionInfo;
} // namespace iap

// The game's glue to the in-app store: it creates and configures the store front, drives it once per tick
// of the view's frame driver (Update), lists its coin and credit packs, starts purchases and delivers what
// was bought in the game's frame (ProcessDeliveries): credits at once, coins once the player's profile on
// the back end holds them. The application owns it.
//
// States: -1 unavailable, 0 checking payments, 1 no item list, 2 loading the list, 3 ready, 4 reading an
// ended purchase, 5 delivering it, 6 delivered and 7 failed (until the screens acknowledge, ClearResult).
class CInAppStoreController {
public:
    enum EState : int32_t {
        STATE_FAILED = -1,
        STATE_CHECKING_PAYMENTS = 0,
        STATE_LIST_NEEDED = 1,
        STATE_REQUESTING = 2,
        STATE_READY = 3,
        STATE_TRANSACTION_ENDED = 4,
        STATE_DELIVERING = 5,
        STATE_PURCHASE_ENDED = 6,
        STATE_PURCHASE_FAILED = 7,
    };
    // A purchase blocks the next one this long, unless it ends first; then the time-out alert shows.
    static constexpr int32_t kPurchaseTimeoutMs = 120000;
    // The store front's step, whatever the frame's length.
    static constexpr int32_t kStoreStepMs = 33;
    // A purchase the e-commerce server did not validate is tried again this many times before it fails.
    static constexpr int32_t kMaxRetries = 3;
    static constexpr int32_t kRetryStatusBelow = -10000;
    static constexpr int32_t kCancelledStatus = -4;
    static constexpr const char* kApplicationIdentifier = "com.vesk.vesk3";

    // On the process-wide store front.
    CInAppStoreController();
    // On a store front of the caller's, which the glue never destroys (tests).
    explicit CInAppStoreController(InAppStore_iOS& front);
    CInAppStoreController(const CInAppStoreController&) = delete;
    CInAppStoreController& operator=(const CInAppStoreController&) = delete;
    virtual ~CInAppStoreController();

    int32_t GetState() const { return m_state; }
    // Sets the store up (at construction and when the application becomes active again): a working store
    // refreshes its list, any other is made anew and checked from state 0.
    virtual void InitStore();
    // Once per tick of the view's frame driver: the store front's step, the state machine, the purchase wait.
    virtual void Update(int elapsedMs);
    // Once per game frame: queued purchases are delivered.
    virtual void ProcessDeliveries();

    // In states 1 and 3: the store's list is loaded again (state 2), after a reset of the store with reset.
    void RequestItems(bool reset);
    // The packs whose cash type is "gold" (true) or "credit" (false), the smaller amount first.
    std::vector<const iap::StoreItem*> GetItems(bool gold) const;
    int GetItemCount() const;
    // In state 3 with no purchase running: the purchase of item index of GetItems(gold) starts. True when it
    // started.
    bool Buy(int index, bool gold);
    // States 6 and 7 become 3: the screens have shown the result.
    void ClearResult();
    // The store front failed for being busy.
    bool IsBusy() const;
    int32_t GetPurchaseTimer() const { return m_purchaseTimerMs; }
    int32_t GetRetries() const { return m_retries; }
    InAppPurchaseQueue& GetQueue() { return m_queue; }

private:
    void ReleaseStore();
    void UpdateReady();
    void ReadTransaction();
    void QueueDelivery(const iap::StoreTransactionInfo& transaction);
    void FinishDelivery();
    void UpdatePurchaseWait(int elapsedMs);
    // Carries out one command; false when the deliveries stop for this frame.
    bool Deliver(InAppPurchaseCommand& command);
    // Raises and saves the balance with the purchase in the delivery journal; the command's result.
    int32_t DeliverCredits(const InAppPurchaseCommand& command);
    // Coins: journals the balance the purchase must reach and writes it into the profile on the back end;
    // then, once the write has ended, journals the purchase as delivered. Both as Deliver.
    bool StartCoinWrite(InAppPurchaseCommand& command);
    bool EndCoinWrite(InAppPurchaseCommand& command);

    int32_t m_state = STATE_CHECKING_PAYMENTS;
    int32_t m_retries = 0;
    int32_t m_purchaseTimerMs = 0;
    InAppStore_iOS* m_store = nullptr;
    // The caller's store front; null when the glue uses the process-wide one.
    InAppStore_iOS* m_callerFront = nullptr;
    bool m_refreshWanted = false;
    bool m_showWaiting = false;
    InAppPurchaseQueue m_queue;
    // The array behind the pointers GetItems handed out last.
    mutable iap::StoreItemArrayRef m_listedItems;
};
