#pragma once

#include "platform/store/ProductList.h"
#include "platform/store/StoreItem.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The device's in-app store front. Its product list and how each purchase ends come from the sandbox's
// "store-products.txt" (ProductList): asking for the list reads the file on the next step, a purchase ends
// on the step after it started. States: 5 items ready, 2 loading the list, 4 paying, 8 busy (the file says
// so), -1 failed (no readable list). One process-wide instance (GetStoreInstance).
class InAppStore_iOS {
public:
    enum EState : int32_t {
        STATE_FAILED = -1,
        STATE_NONE = 0,
        STATE_LOADING = 2,
        STATE_PAYING = 4,
        STATE_READY = 5,
        STATE_BUSY = 8,
    };

    // Reads the list from this folder's product file (the sandbox root by default).
    void Initialize(const std::string& folder);
    int32_t GetState() const { return m_state; }
    // Starts loading the item list (from any state but paying).
    void RequestItems();
    // The step: a loading list is read, a payment ends.
    void Update(int32_t elapsedMs);
    // The items whose field key equals value, in the store's order; empty unless ready.
    std::vector<const iap::StoreItem*> GetItemArray(const std::string& key, const std::string& value) const;
    int GetItemCount() const { return m_state == STATE_READY ? static_cast<int>(m_list.items.size()) : 0; }
    // Only when ready and with an id and a quantity: the purchase starts (state 4). True when started.
    bool Purchase(const char* itemId, int32_t quantity);
    // The oldest ended purchase, taken out.
    std::optional<iap::StoreTransactionInfo> GetFinishedTransaction();

private:
    void LoadList();

    std::string m_folder;
    int32_t m_state = STATE_NONE;
    iap::ProductList m_list;
    std::string m_pendingId;
    std::mutex m_lock;
    std::deque<iap::StoreTransactionInfo> m_finished;
};

// The process-wide store front, made on first use.
InAppStore_iOS& GetStoreInstance();
void DestroyStoreInstance();
