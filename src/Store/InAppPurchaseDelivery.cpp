// The game frame's half of the store glue: the bought packs queued by the store's step reach the player.
// Credits are added and saved at once, in one save with the purchase's transaction in the delivery journal,
// so that a purchase never finished with the platform is never credited again; coins are first written into
// the player's profile on the back end and counted when that write has gone through.
#include "Store/CInAppStoreController.h"

#include "Game/CGame.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Store/StoreTracking.h"

#include "bkf/DebugOutput.h"

#include <cstdio>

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
    CQuorra* storage = SignedInStorage();
    if (command.deliveryState == InAppPurchaseCommand::DELIVERY_TO_DO) {
        if (storage == nullptr) {
            // Not signed in: the store keeps the purchase open for a later try.
            command.result = InAppPurchaseCommand::RESULT_NOT_DELIVERED;
            command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
            return true;
        }
        storage->QueueWriteProfile(CoinBalance() + command.amount);
        command.deliveryState = InAppPurchaseCommand::DELIVERY_WAITING_FOR_BACK_END;
        return false;
    }
    if (command.deliveryState != InAppPurchaseCommand::DELIVERY_WAITING_FOR_BACK_END) {
        return false;
    }
    if (storage == nullptr) {
        command.result = InAppPurchaseCommand::RESULT_FAILED;
        command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
        return true;
    }
    if (!IsStorageSettled(*storage)) {
        return false;
    }
    if (storage->IsLastFailed()) {
        command.result = InAppPurchaseCommand::RESULT_FAILED;
    } else {
        const int32_t balance = CoinBalance();
        if (CGame* game = GetGameIfCreated()) {
            game->ModifyCoinsCount(command.amount);
        }
        bkf::Printf("[store] delivered coins %s %d", command.itemId.c_str(), static_cast<int>(command.amount));
        ReportStoreEvent(TRACK_STORE_DELIVERY, command.itemId, balance, command.amount);
        command.result = InAppPurchaseCommand::RESULT_DELIVERED;
    }
    command.deliveryState = InAppPurchaseCommand::DELIVERY_DONE;
    return true;
}
