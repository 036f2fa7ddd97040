/*
 * Holds, for each bank, the list of emitters admitted to it. Admit tests the threshold and the
 * room, lets ChooseVictim pick an entry when the bank is full and has Evict stop it before the
 * newcomer is appended; Remove and Tidy take entries out again. An emitter's inBank flag tells
 * whether it holds an entry, so it changes along with the lists. The table's mutex is taken first
 * and an emitter's mutex inside it, an order callers must keep too.
 */
#include "sonq/src/PriorityBank.h"

#include "sonq/src/Emitter.h"
#include "sonq/src/SonqLog.h"

namespace sonq {

bool PriorityBankTable::SetPriorityBank(int bankId, int threshold, int maxPlaybacks, int behaviour) {
    MutexLock lock(mutex);
    if (bankId < 0) {
        Log(kLogInfo, "%s : Invalid priority bank id : %d", "SetPriorityBank", bankId);
        return false;
    }
    if (bankId >= kBankCount) {
        Log(kLogInfo, "%s : Priority bank %d not defined", "SetPriorityBank", bankId);
        return false;
    }
    // A negative maximum would reserve room for billions of entries.
    if (maxPlaybacks < 0) {
        Log(kLogInfo, "%s : Invalid maximum playbacks %d for priority bank %d", "SetPriorityBank", maxPlaybacks,
            bankId);
        return false;
    }
    PriorityBank& bank = banks[static_cast<size_t>(bankId)];
    bank.threshold = threshold;
    bank.maxPlaybacks = maxPlaybacks;
    bank.behaviour = behaviour;
    // Admissions up to the maximum then need no reallocation. Reserving never shrinks the list, so
    // lowering the maximum drops nothing.
    bank.entries.reserve(static_cast<size_t>(maxPlaybacks));
    return true;
}

int PriorityBankTable::ChooseVictim(const PriorityBank& bank, int32_t priority) {
    if (bank.entries.empty()) {
        return -1; // a bank whose maximum is 0 has nothing to give up
    }
    if (bank.behaviour == PriorityBank::kStealOldest) {
        // Newcomers go to the end and erasing keeps the order, so the first entry is the oldest.
        return 0;
    }
    // kRefuse ends here, as does a behaviour value that is not known.
    if (bank.behaviour != PriorityBank::kStealLowerPriority && bank.behaviour != PriorityBank::kStealNotHigherPriority) {
        return -1;
    }
    int lowest = 0;
    // The strict comparison keeps the earliest of equal entries. With priorities 5, 3, 3 and a
    // newcomer of 3, entry 1 is lowest: kStealNotHigherPriority gives it up, kStealLowerPriority
    // refuses.
    for (int entry = 1; entry < static_cast<int>(bank.entries.size()); ++entry) {
        if (bank.entries[static_cast<size_t>(entry)].priority < bank.entries[static_cast<size_t>(lowest)].priority) {
            lowest = entry;
        }
    }
    const int32_t lowestPriority = bank.entries[static_cast<size_t>(lowest)].priority;
    const bool yields = bank.behaviour == PriorityBank::kStealLowerPriority ? lowestPriority < priority
                                                                             : lowestPriority <= priority;
    return yields ? lowest : -1;
}

void PriorityBankTable::Evict(PriorityBank& bank, int entry) {
    Emitter* victim = bank.entries[static_cast<size_t>(entry)].emitter;
    bank.entries.erase(bank.entries.begin() + entry);
    if (victim != nullptr) {
        // With the flag cleared, a later Remove for the victim returns without searching for an
        // entry that is gone.
        victim->inBank = false;
        MutexLock lock(victim->mutex);
        victim->RequestStop(0.0f);
    }
}

bool PriorityBankTable::Admit(int bankId, Emitter* emitter) {
    MutexLock lock(mutex);
    if (emitter == nullptr || !IsValidId(bankId)) {
        return false;
    }
    if (emitter->inBank) {
        Log(kLogBadCall, "Failed to add emitter to bank %d, emitter already in a bank", bankId);
        return false;
    }
    PriorityBank& bank = banks[static_cast<size_t>(bankId)];
    const int32_t priority = emitter->priority;
    if (priority < bank.threshold) {
        return false;
    }
    // One entry at most is evicted per admission: a bank holding 5 when its maximum is lowered to
    // 3 still holds 5 after a steal.
    if (static_cast<int64_t>(bank.entries.size()) >= bank.maxPlaybacks) {
        const int victim = ChooseVictim(bank, priority);
        if (victim < 0) {
            return false;
        }
        Evict(bank, victim);
    }
    bank.entries.push_back({emitter, priority});
    emitter->inBank = true;
    return true;
}

// The id must be that of the bank which admitted the emitter, as only that list is searched. An
// emitter without an entry still answers true.
bool PriorityBankTable::Remove(int bankId, Emitter* emitter) {
    MutexLock lock(mutex);
    if (!IsValidId(bankId)) {
        return false;
    }
    if (emitter == nullptr || !emitter->inBank) {
        return true;
    }
    emitter->inBank = false;
    std::vector<PriorityBank::Entry>& entries = banks[static_cast<size_t>(bankId)].entries;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->emitter == emitter) {
            entries.erase(entry);
            break;
        }
    }
    return true;
}

void PriorityBankTable::Tidy() {
    MutexLock lock(mutex);
    for (PriorityBank& bank : banks) {
        for (size_t entry = 0; entry < bank.entries.size();) {
            Emitter* emitter = bank.entries[entry].emitter;
            bool keeps = false;
            if (emitter != nullptr) {
                MutexLock emitterLock(emitter->mutex);
                keeps = emitter->IsPlaying() || emitter->state == kEmitterPaused;
                if (!keeps) {
                    emitter->inBank = false;
                }
            }
            if (keeps) {
                ++entry;
            } else {
                // The next entry moves into this index, so the index stays where it is.
                bank.entries.erase(bank.entries.begin() + static_cast<std::ptrdiff_t>(entry));
            }
        }
    }
}

} // namespace sonq
