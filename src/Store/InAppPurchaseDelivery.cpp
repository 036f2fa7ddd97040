// The game frame's half of the store glue: the bought packs queued by the store's step reach the player.
// Credits are added and saved at once; coins are first written into the player's profile on the back end
// and counted when that write has gone through.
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
        CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
        const int32_t balance = upgrades != nullptr ? upgrades->GetCredits() : 0;
        if (upgrades != nullptr) {
            upgrades->AddCredits(command.amount);
            const bool saved = upgrades->SaveCredits();
            std::fprintf(stderr, "[store] %d credits delivered for %s: balance %d%s\n", command.amount,
                         command.itemId.c_str(), upgrades->GetCredits(), saved ? ", saved" : ", not saved");
        }
        std::fprintf(stderr, "[store] delivered credits %s %d\n", command.itemId.c_str(), command.amount);
        ReportStoreEvent(TRACK_STORE_DELIVERY, command.itemId, balance, command.amount);
        command.result = InAppPurchaseCommand::RESULT_DELIVERED;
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
