#pragma once

#include "sonq/src/Mutex.h"

#include <cstdint>
#include <vector>

namespace sonq {

class Emitter;

// One kind of emitters that may play together only so many at a time. A full bank either refuses a new
// emitter or stops one of its own to make room, by its behaviour.
struct PriorityBank {
    struct Entry {
        Emitter* emitter;
        int32_t priority;
    };
    // Behaviours of a full bank.
    static constexpr int32_t kStealOldest = 0;
    static constexpr int32_t kStealLowerPriority = 1;  // only strictly lower than the new one
    static constexpr int32_t kStealNotHigherPriority = 2;
    static constexpr int32_t kRefuse = 3;

    int32_t threshold = -2147483647; // the lowest priority admitted
    int32_t maxPlaybacks = 2147483647;
    int32_t behaviour = kRefuse;
    std::vector<Entry> entries; // in order of admission
};

// The engine's 32 priority banks. Emitters take a place when they start to play and give it back when
// they stop, finish or go; the table's mutex is taken inside emitter-table read access and an emitter's
// mutex may be taken inside it.
class PriorityBankTable {
public:
    static constexpr int kBankCount = 32;

    PriorityBankTable() : banks(kBankCount) {}

    // False, with its message, for an id outside 0..31 or a negative maximum. Entries already present stay,
    // even beyond a lowered maximum.
    bool SetPriorityBank(int bankId, int threshold, int maxPlaybacks, int behaviour);
    // A place for the emitter in its bank (inBank set), or false; an emitter evicted to make room is stopped
    // at once.
    bool Admit(int bankId, Emitter* emitter);
    // Gives back the emitter's entry when it holds one (inBank cleared); false for a bad bank id.
    bool Remove(int bankId, Emitter* emitter);
    // Once per pass: entries of emitters neither playing, asked to play nor paused are freed.
    void Tidy();

    const PriorityBank& GetBank(int bankId) const { return banks[static_cast<size_t>(bankId)]; }

private:
    static bool IsValidId(int bankId) { return bankId >= 0 && bankId < kBankCount; }
    // The entry a full bank gives up for a newcomer of that priority, or -1 when it refuses.
    static int ChooseVictim(const PriorityBank& bank, int32_t priority);
    // Stops the emitter of the entry at once and removes the entry.
    static void Evict(PriorityBank& bank, int entry);

    std::vector<PriorityBank> banks;
    Mutex mutex;
};

} // namespace sonq
