#pragma once

#include "bkf/Mutex.h"
#include "bkf/SpinLock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One bought pack on its way to the player.
struct InAppPurchaseCommand {
    enum ECurrency : int32_t { CURRENCY_CREDITS = 0, CURRENCY_COINS = 1 };
    enum EDelivery : int32_t { DELIVERY_TO_DO = 0, DELIVERY_WAITING_FOR_BACK_END = 1, DELIVERY_DONE = 2 };
    // The glue's states a delivery ends in.
    enum EResult : int32_t { RESULT_NOT_DELIVERED = 3, RESULT_DELIVERED = 6, RESULT_FAILED = 7 };

    std::string itemId;
    // The platform's identifier of the payment: the delivery journal's key.
    std::string transactionId;
    int32_t currency = CURRENCY_CREDITS;
    int32_t amount = 0;
    // What the validation named it, kept with a coin purchase in the delivery journal.
    std::string validationType;
    // Coins: the balance the profile's write sets (fixed in the journal before the write goes out).
    int32_t targetBalance = 0;
    int32_t deliveryState = DELIVERY_TO_DO;
    int32_t result = RESULT_FAILED;
};

// The deliveries between the store's step (which adds them) and the game's frame (which carries them out),
// possibly on two threads: every access to the commands holds the mutex.
class InAppPurchaseQueue {
public:
    InAppPurchaseQueue() : m_mutex(0) {}
    InAppPurchaseQueue(const InAppPurchaseQueue&) = delete;
    InAppPurchaseQueue& operator=(const InAppPurchaseQueue&) = delete;

    void Add(InAppPurchaseCommand command);
    // The delivery state of the first command for that item; none when there is none.
    std::optional<int32_t> FindDeliveryState(const std::string& itemId);
    // Takes the first command for that item out, keeping the order of the others; its result, -1 when none.
    int32_t RemoveCommand(const std::string& itemId);
    size_t Size();

    // Runs work on the commands with the mutex held.
    template <typename Work> void WithCommands(Work&& work) {
        const bkf::ScopedLock<bkf::Mutex> hold(m_mutex);
        work(m_commands);
    }

private:
    bkf::Mutex m_mutex;
    std::vector<InAppPurchaseCommand> m_commands;
};
