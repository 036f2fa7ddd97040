#include "Store/CInAppStoreController.h"

#include "Game/CGame.h"
#include "Player/CWeaponUpgrades.h"

#include "platform/store/InAppStore_iOS.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kCashTypeKey = "virtual_cash_type";

} // namespace

CInAppStoreController::CInAppStoreController() : CInAppStoreController(GetStoreInstance()) {}

CInAppStoreController::CInAppStoreController(InAppStore_iOS& front) : m_front(front) {}

CInAppStoreController::~CInAppStoreController() = default;

void CInAppStoreController::InitStore() {
    if (m_state == STATE_FAILED) {
        m_state = STATE_LIST_NEEDED;
    }
}

void CInAppStoreController::Update(int elapsedMs) {
    m_front.Update(elapsedMs);
    if (m_purchaseTimerMs > 0) {
        m_purchaseTimerMs = m_purchaseTimerMs > elapsedMs ? m_purchaseTimerMs - elapsedMs : 0;
    }
    if (m_state != STATE_REQUESTING) {
        return;
    }
    switch (m_front.GetState()) {
    case InAppStore_iOS::STATE_READY:
    case InAppStore_iOS::STATE_BUSY:
        m_state = STATE_READY;
        break;
    case InAppStore_iOS::STATE_FAILED:
        m_state = STATE_FAILED;
        break;
    default:
        break;
    }
}

void CInAppStoreController::ProcessDeliveries() {
    while (std::optional<iap::StoreTransactionInfo> info = m_front.GetFinishedTransaction()) {
        m_purchaseTimerMs = 0;
        if (info->status <= 0) {
            m_state = STATE_PURCHASE_FAILED;
            continue;
        }
        const int32_t amount = info->item.GetInt("amount");
        const char* cashType = info->item.GetString(kCashTypeKey);
        if (cashType != nullptr && std::strcmp(cashType, "gold") == 0) {
            if (CGame* game = GetGameIfCreated()) {
                game->ModifyCoinsCount(amount);
            }
        } else if (CWeaponUpgrades* upgrades = CWeaponUpgrades::Get()) {
            upgrades->AddCredits(amount);
            upgrades->SaveCredits();
        }
        m_state = STATE_PURCHASE_ENDED;
    }
}

void CInAppStoreController::RequestItems(bool ask) {
    if (!ask || (m_state != STATE_LIST_NEEDED && m_state != STATE_READY)) {
        return;
    }
    m_front.RequestItems();
    m_state = STATE_REQUESTING;
}

std::vector<const iap::StoreItem*> CInAppStoreController::GetItems(bool gold) const {
    return m_front.GetItemArray(kCashTypeKey, gold ? "gold" : "credit");
}

int CInAppStoreController::GetItemCount() const {
    return m_front.GetItemCount();
}

bool CInAppStoreController::Buy(int index, bool gold) {
    if (m_state != STATE_READY || m_purchaseTimerMs > 0) {
        return false;
    }
    const std::vector<const iap::StoreItem*> items = GetItems(gold);
    if (index < 0 || static_cast<size_t>(index) >= items.size()) {
        std::fprintf(stderr, "[store] no item %d to buy (%zu listed)\n", index, items.size());
        return false;
    }
    if (!m_front.Purchase(items[static_cast<size_t>(index)]->GetId(), 1)) {
        return false;
    }
    m_purchaseTimerMs = kPurchaseTimeoutMs;
    return true;
}

void CInAppStoreController::ClearResult() {
    if (m_state == STATE_PURCHASE_ENDED || m_state == STATE_PURCHASE_FAILED) {
        m_state = STATE_READY;
    }
}

bool CInAppStoreController::IsBusy() const {
    return m_front.GetState() == InAppStore_iOS::STATE_BUSY;
}
