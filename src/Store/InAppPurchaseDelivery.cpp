// The game frame's half of the store glue: the bought packs queued by the store's step reach the player.
// Credits are added and saved at once, in one save with the purchase's transaction in the delivery journal,
// so that a purchase never finished with the platform is never credited again. Coins live in the player's
// profile on the back end, whose write sets the balance: the balance the purchase must reach is journalled
// first, the write sets it (again, if a kill or a failure cut the first one short: the same value, never a
// second pack), and the purchase is journalled as delivered once the write's answer says it was stored.
#include "Store/CInAppStoreController.h"

#include "Game/CGame.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Store/StoreTracking.h"

#include "bkf/DebugOutput.h"

#include <cstdio>
#include <optional>

namespace {

// The storage handler of a signed-in player; null without one.
CQuorra* SignedInStorage() {
    const ConclaveManager* manager = ConclaveManager::Get();
    CQuorra* storage = manager != nullptr ? manager->GetStorage() : nullptr;
    return storage != nullptr && storage->IsStorageReady() ? storage : nullptr;
}

// The handler's requests have all ended (ours among them: it is queued behind the others).
bool IsStorageSettled(const CQuorra& storage) {
    return storage.IsIdle() && storage.GetQueue().empty();
}

int32_t CoinBalance() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetCoinsCount() : 0;
}

} // namespace

int32_t CInAppStoreController::DeliverCredits(const InAppPurchaseCommand& command) {
    CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    if (upgrades == nullptr) {
        // No balance to raise: the purchase stays open with the platform for a later try.
        return InAppPurchaseCommand::RESULT_NOT_DELIVERED;
    }
    DeliveryJournal& journal = upgrades->GetDeliveryJournal();
    if (journal.Holds(command.transactionId)) {
        // Credited before the program ended, never finished: only the finish is left to do.
        std::fprintf(stderr, "[store] transaction %s was delivered already: balance %d\n",
                     command.transactionId.c_str(), upgrades->GetCredits());
        return InAppPurchaseCommand::RESULT_DELIVERED;
    }
    const int32_t balance = upgrades->GetCredits();
    upgrades->AddCredits(command.amount);
    journal.Add(command.transactionId);
    if (!upgrades->SaveCredits()) {
        // Credits that are not on the disk would be lost with the finished payment: both are taken back, and
        // the payment stays open for a later try.
        upgrades->SetCredits(balance);
        journal.Remove(command.transactionId);
        std::fprintf(stderr, "[store] %d credits for %s not saved: balance %d, kept for later\n", command.amount,
                     command.itemId.c_str(), balance);
        return InAppPurchaseCommand::RESULT_NOT_DELIVERED;
    }
    std::fprintf(stderr, "[store] %d credits delivered for %s: balance %d, saved\n", command.amount,
                 command.itemId.c_str(), upgrades->GetCredits());
    std::fprintf(stderr, "[store] delivered credits %s %d\n", command.itemId.c_str(), command.amount);
    ReportStoreEvent(TRACK_STORE_DELIVERY, command.itemId, balance, command.amount);
    return InAppPurchaseCommand::RESULT_DELIVERED;
}

void CInAppStoreController::ProcessDeliveries() {
    m_queue.WithCommands([this](std::vector<InAppPurchaseCommand>& commands) {
        for (InAppPurchaseCommand& command : commands) {
            if (command.deliveryState != InAppPurchaseCommand::DELIVERY_DONE && !Deliver(command)) {
                return;
            }
        }
    });
}

bool CInAppStoreController::Deliver(InAppPurchaseCommand& command) {
    if (command.currency == InAppPurchaseCommand::CURRENCY_CREDITS &&
        command.deliveryState == InAppPurchaseCommand::DELIVERY_TO_DO) {
        command.result = DeliverCredits(command);
        command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
        return true;
    }
    if (command.currency != InAppPurchaseCommand::CURRENCY_COINS) {
        return false;
    }
    if (command.deliveryState == InAppPurchaseCommand::DELIVERY_TO_DO) {
        return StartCoinWrite(command);
    }
    if (command.deliveryState != InAppPurchaseCommand::DELIVERY_WAITING_FOR_BACK_END) {
        return false;
    }
    return EndCoinWrite(command);
}

bool CInAppStoreController::StartCoinWrite(InAppPurchaseCommand& command) {
    CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    CQuorra* storage = SignedInStorage();
    if (upgrades == nullptr || storage == nullptr) {
        // Not signed in (or nowhere to journal): the store keeps the purchase open for a later try.
        command.result = InAppPurchaseCommand::RESULT_NOT_DELIVERED;
        command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
        return true;
    }
    DeliveryJournal& journal = upgrades->GetDeliveryJournal();
    if (journal.Holds(command.transactionId)) {
        // The back end holds it already: only the finish is left to do.
        std::fprintf(stderr, "[store] transaction %s was delivered already: coins %d\n", command.transactionId.c_str(),
                     CoinBalance());
        command.result = InAppPurchaseCommand::RESULT_DELIVERED;
        command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
        return true;
    }
    if (const std::optional<PendingCoinDelivery> pending = journal.FindPending(command.transactionId)) {
        // A write of this purchase was sent before: the same balance again, whatever the profile holds now.
        command.targetBalance = pending->balance;
    } else {
        PendingCoinDelivery entry;
        entry.transactionId = command.transactionId;
        entry.itemId = command.itemId;
        entry.amount = command.amount;
        entry.balance =
            static_cast<int32_t>(static_cast<uint32_t>(CoinBalance()) + static_cast<uint32_t>(command.amount));
        entry.validationType = command.validationType;
        journal.AddPending(entry);
        if (!upgrades->SaveCredits()) {
            // A write whose balance is not journalled could be sent again on top of itself after a kill.
            journal.RemovePending(command.transactionId);
            std::fprintf(stderr, "[store] %d coins for %s not journalled, kept for later\n", command.amount,
                         command.itemId.c_str());
            command.result = InAppPurchaseCommand::RESULT_NOT_DELIVERED;
            command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
            return true;
        }
        command.targetBalance = entry.balance;
    }
    std::fprintf(stderr, "[store] writing coins %d for transaction %s\n", command.targetBalance,
                 command.transactionId.c_str());
    storage->QueueWriteProfile(command.targetBalance);
    command.deliveryState = InAppPurchaseCommand::DELIVERY_WAITING_FOR_BACK_END;
    return false;
}

bool CInAppStoreController::EndCoinWrite(InAppPurchaseCommand& command) {
    CQuorra* storage = SignedInStorage();
    CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    if (storage == nullptr || upgrades == nullptr) {
        command.result = InAppPurchaseCommand::RESULT_FAILED;
        command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
        return true;
    }
    if (!IsStorageSettled(*storage)) {
        return false;
    }
    command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
    if (storage->IsLastFailed()) {
        // The journal keeps the balance: the next try writes the same one.
        command.result = InAppPurchaseCommand::RESULT_FAILED;
        return true;
    }
    const int32_t balance = CoinBalance();
    if (CGame* game = GetGameIfCreated()) {
        game->SetCoinsCount(command.targetBalance);
    }
    DeliveryJournal& journal = upgrades->GetDeliveryJournal();
    const std::optional<PendingCoinDelivery> pending = journal.FindPending(command.transactionId);
    journal.MarkDelivered(command.transactionId);
    if (!upgrades->SaveCredits()) {
        // Held by the back end but not journalled as delivered: the payment stays open, and its next try writes
        // the same balance again before it is finished.
        journal.Remove(command.transactionId);
        if (pending) {
            journal.AddPending(*pending);
        }
        std::fprintf(stderr, "[store] coins for %s stored, the journal not saved: kept for later\n",
                     command.itemId.c_str());
        command.result = InAppPurchaseCommand::RESULT_NOT_DELIVERED;
        return true;
    }
    bkf::Printf("[store] delivered coins %s %d", command.itemId.c_str(), static_cast<int>(command.amount));
    ReportStoreEvent(TRACK_STORE_DELIVERY, command.itemId, balance, command.amount);
    command.result = InAppPurchaseCommand::RESULT_DELIVERED;
    return true;
}
