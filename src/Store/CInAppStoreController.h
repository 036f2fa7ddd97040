#pragma once

#include <cstdint>
#include <vector>

class InAppStore_iOS;
namespace iap {
class StoreItem;
}

// The game's glue to the in-app store: it asks the store front for its items, starts purchases and delivers
// what was bought (credits to the upgrades, gold to the coin balance). The application owns it. Its state
// is what the store pages poll: 1 the item list is needed, 2 the request runs, 3 ready, 6 a purchase ended,
// 7 a purchase failed, -1 the store failed.
class CInAppStoreController {
public:
    enum EState : int32_t {
        STATE_FAILED = -1,
        STATE_LIST_NEEDED = 1,
        STATE_REQUESTING = 2,
        STATE_READY = 3,
        STATE_PURCHASE_ENDED = 6,
        STATE_PURCHASE_FAILED = 7,
    };
    // A purchase blocks the next one this long, unless it ends first.
    static constexpr int32_t kPurchaseTimeoutMs = 120000;

    // On the process-wide store front.
    CInAppStoreController();
    // On a store front of the caller's (tests).
    explicit CInAppStoreController(InAppStore_iOS& front);
    CInAppStoreController(const CInAppStoreController&) = delete;
    CInAppStoreController& operator=(const CInAppStoreController&) = delete;
    virtual ~CInAppStoreController();

    int32_t GetState() const { return m_state; }
    // Sets the store up again (the application came back to the foreground): a failed store asks again.
    virtual void InitStore();
    // Once per tick of the view's frame driver: the store front's step, the purchase timer and the state of
    // a list request.
    virtual void Update(int elapsedMs);
    // Once per game frame: purchases that ended are delivered and give state 6 or 7.
    virtual void ProcessDeliveries();

    // In state 1 or 3, with ask set: the store front loads its items (state 2).
    void RequestItems(bool ask);
    // The items whose cash type is "gold" (true) or "credit" (false), in the store's order.
    std::vector<const iap::StoreItem*> GetItems(bool gold) const;
    int GetItemCount() const;
    // In state 3 with no purchase running: the purchase of item index of that cash type starts. True when it
    // started.
    bool Buy(int index, bool gold);
    // States 6 and 7 become 3.
    void ClearResult();
    // The store front reports itself busy.
    bool IsBusy() const;
    int32_t GetPurchaseTimer() const { return m_purchaseTimerMs; }

private:
    InAppStore_iOS& m_front;
    int32_t m_state = STATE_LIST_NEEDED;
    int32_t m_purchaseTimerMs = 0;
};
