// Writes the seed corpus of the script-wait fuzz target into the folder given as the argument: the wait
// rows woken by their events, time waits, a held thread resumed by its owner, stops and restarts, and
// hostile values, each in the byte format of ScriptWaitFuzzFormat.h.
#include "ScriptWaitFuzzFormat.h"
#include "WriteSeed.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using namespace scriptwaitfuzz;

// Appends the input in the order the target reads it.
class ScriptWaitSeed {
public:
    ScriptWaitSeed& Op(EOperation operation) {
        m_bytes += static_cast<char>(operation);
        return *this;
    }
    ScriptWaitSeed& Update(int32_t elapsedMs) {
        Op(OP_UPDATE);
        m_bytes += static_cast<char>(IndexOf(kElapsedTimes, elapsedMs));
        return *this;
    }
    // An event with its own record (record 0), the bare head (1) or an object-id record (2).
    ScriptWaitSeed& Event(EOperation operation, int32_t id, int32_t word = 0, int32_t command = 0, int32_t flag = 0,
                          int record = 0) {
        Op(operation);
        m_bytes += static_cast<char>(IndexOf(kEventIds, id));
        m_bytes += static_cast<char>(record);
        for (const int32_t value : {word, command, flag}) {
            for (int i = 0; i < 4; ++i) {
                m_bytes += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
            }
        }
        return *this;
    }
    // A request: how it is made (0 raw, 1 WaitForMultipleEvents, 2 WaitForEnemiesDead, 3 Wait) and the
    // number of values that follow.
    ScriptWaitSeed& Request(int how, int count) {
        // Exactly this many value calls must follow, and fewer than 8, or the target reads the
        // bytes after them with another meaning.
        m_bytes += static_cast<char>(how);
        m_bytes += static_cast<char>(count);
        return *this;
    }
    ScriptWaitSeed& Number(double value) {
        m_bytes += '\0';
        // A value missing from the table goes out as the index 255 and its raw bytes. NaN takes
        // this path too, since it does not compare equal to its own entry.
        const auto found = std::find(std::begin(kNumbers), std::end(kNumbers), value);
        if (found != std::end(kNumbers)) {
            m_bytes += static_cast<char>(found - std::begin(kNumbers));
        } else {
            m_bytes += static_cast<char>(kNumberAsDouble);
            char bytes[sizeof value];
            std::memcpy(bytes, &value, sizeof value);
            m_bytes.append(bytes, sizeof bytes);
        }
        return *this;
    }
    // The owner resumes a held thread with these numbers (each one of kNumbers).
    ScriptWaitSeed& ResumeHeld(std::initializer_list<double> values) {
        // The numbers go without the kind byte that Number writes, since the driver reads them
        // itself: {2, 0} gives the bytes 4, 2, 0, 5. At most two fit the target's modulo 3, and
        // the thread must be held by then.
        Op(OP_RESUME_HELD);
        m_bytes += static_cast<char>(values.size());
        for (const double value : values) {
            m_bytes += static_cast<char>(IndexOf(kNumbers, value));
        }
        return *this;
    }
    ScriptWaitSeed& Name(std::string_view name) {
        m_bytes += '\1';
        m_bytes += static_cast<char>(IndexOf(kNames, name));
        return *this;
    }
    ScriptWaitSeed& Text(std::string_view text) {
        m_bytes += '\2';
        // The text must be shorter than 24 bytes, as the target takes this length modulo 24.
        m_bytes += static_cast<char>(text.size());
        m_bytes.append(text);
        return *this;
    }
    ScriptWaitSeed& Flag(bool value) {
        m_bytes += '\3';
        m_bytes += static_cast<char>(value ? 1 : 0);
        return *this;
    }
    std::string Bytes() const { return m_bytes; }

private:
    // Gives the entry's place, such as 1 for event 47 in kEventIds. A missing value gives the
    // table's length, which the target's modulo turns into entry 0, so callers must pass values
    // that are in the table.
    template <class Table, class Value> static size_t IndexOf(const Table& table, const Value& value) {
        return static_cast<size_t>(std::find(std::begin(table), std::end(table), value) - std::begin(table));
    }

    std::string m_bytes;
};

// Each request stands where the thread runs next: at the start, then right after the event that
// completes its wait. An event that leaves it waiting is followed by another event.
std::string ScriptWaitEventRowsSeed() {
    ScriptWaitSeed seed;
    seed.Request(0, 4).Number(4).Name("WaitForEnemiesDead").Number(5).Number(7);
    // The update lets the manager apply its queue before the events go out. The wait names 5 and
    // 7: reporting 7 twice does not complete it, 5 does.
    seed.Op(OP_EVENTS_UPDATE).Event(OP_SEND_EVENT, 47, 7).Event(OP_SEND_EVENT, 47, 7).Event(OP_SEND_EVENT, 47, 5);
    seed.Request(0, 3).Number(4).Name("AllEnemiesDead").Name("MessageEnd");
    seed.Op(OP_EVENTS_UPDATE).Event(OP_SEND_EVENT, 69);
    seed.Request(1, 3).Name("NpcCmdFinished").Number(12).Number(-1);
    // Flag 0 leaves the wait for 12 in place and flag 1 ends it, so the next request follows the
    // second event.
    seed.Op(OP_EVENTS_UPDATE).Event(OP_SEND_EVENT, 65, 12, 3, 0).Event(OP_SEND_EVENT, 65, 12, 3, 1);
    seed.Request(0, 3).Number(4).Name("WaitForServer").Number(7);
    seed.Op(OP_EVENTS_UPDATE).Event(OP_SEND_EVENT, 63, 6).Event(OP_POST_EVENT, 63, 7);
    seed.Request(0, 3).Number(4).Name("SpawnEnd_12").Name("ThrowableDied");
    seed.Op(OP_EVENTS_UPDATE).Event(OP_SEND_EVENT, 48, 11).Event(OP_SEND_EVENT, 60, 44);
    seed.Request(2, 2).Number(5).Number(7);
    seed.Request(0, 1).Number(5);
    return seed.Bytes();
}

std::string ScriptWaitTimeSeed() {
    ScriptWaitSeed seed;
    seed.Request(3, 1).Number(5);
    seed.Update(16);
    seed.Request(0, 3).Number(3).Number(12).Number(12345);
    seed.Update(1000);
    seed.Request(0, 1).Number(7);
    seed.Update(16);
    seed.Request(0, 1).Number(5);
    // Wakes the held thread with two values. The input is then used up, so its next request holds
    // it again.
    seed.ResumeHeld({2, 0});
    return seed.Bytes();
}

std::string ScriptWaitStopSeed() {
    ScriptWaitSeed seed;
    seed.Request(0, 2).Number(4).Name("MessageEnd");
    seed.Op(OP_EVENTS_UPDATE).Op(OP_STOP_KEY).Event(OP_SEND_EVENT, 69).Op(OP_RESTART);
    seed.Request(0, 2).Number(4).Name("CinematicEnd_5");
    seed.Op(OP_EVENTS_UPDATE).Event(OP_POST_EVENT, 68, 4).Event(OP_POST_EVENT, 68, 5);
    seed.Request(0, 3).Number(4).Name("AllEnemiesDead").Name("TargetableDied");
    // Here the stop comes before the manager's update, unlike the first stop above, which follows
    // one.
    seed.Op(OP_STOP_ALL).Op(OP_EVENTS_UPDATE).Event(OP_SEND_EVENT, 46).Op(OP_RESTART);
    seed.Request(0, 2).Number(4).Name("EnemyAware");
    return seed.Bytes();
}

std::string ScriptWaitHostileSeed() {
    ScriptWaitSeed seed;
    // Seven is the most values a request can have. Both 1e300 and the digits in the first name are
    // beyond 32-bit integers, and the explicit length 11 keeps the zero byte inside the text.
    seed.Request(0, 7)
        .Number(4)
        .Name("SpawnEnd_-99999999999")
        .Number(-1e300)
        .Text(std::string_view("Message\0End", 11))
        .Flag(true)
        .Name("NpcCmdFinished")
        .Number(1e300);
    // Record 1 sends 65 and 48 as bare heads, without their operands; record 2 sends 65 as an
    // object-id record.
    seed.Op(OP_EVENTS_UPDATE)
        .Event(OP_SEND_EVENT, 65, 0, 0, 0, 1)
        .Event(OP_SEND_EVENT, 48, 0, 0, 0, 1)
        .Event(OP_SEND_EVENT, 65, 2147483647, -1, 1, 2);
    seed.Update(2147483647).Update(-16).Event(OP_SEND_EVENT, 65, 2147483647, 0, 0);
    seed.Request(0, 3).Number(3).Number(-1e300).Number(9007199254740992.0);
    seed.Update(2147483647);
    seed.Request(1, 4).Flag(false).Text("").Number(0.5).Name("Unknown");
    return seed.Bytes();
}

} // namespace

bool WriteScriptWaitSeeds(const std::filesystem::path& folder) {
    // The empty seed runs no operation: the first request holds the thread, and the target goes
    // straight to its final stop and checks.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"event-rows", ScriptWaitEventRowsSeed()},
        {"time-waits", ScriptWaitTimeSeed()},
        {"stops", ScriptWaitStopSeed()},
        {"hostile", ScriptWaitHostileSeed()},
        {"empty", ""},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
