#pragma once

// The byte format the script-wait fuzz target reads and its seed writer writes. The input is one stream
// read by two readers in turn: the driver reads an operation byte and its operands, and whenever the
// script thread runs, its request function reads the next wait request from the same stream. Every read
// past the end gives 0 (a request then holds the thread).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace scriptwaitfuzz {

// Driver operations (the byte modulo kOperationCount).
enum EOperation : uint8_t {
    OP_UPDATE = 0,     // then a byte: index into kElapsedTimes
    OP_SEND_EVENT = 1, // then an event (below), delivered at once
    OP_POST_EVENT = 2, // then an event, posted and delivered by the manager's update
    OP_EVENTS_UPDATE = 3,
    OP_RESUME_HELD = 4, // then a byte: the number of values (0 to 2), each a number (below)
    OP_STOP_KEY = 5,
    OP_STOP_ALL = 6,
    OP_RESTART = 7,
    kOperationCount = 8,
};

// An event: a byte, index into kEventIds; a byte, the record (0 the event's own record, 1 the bare head,
// 2 an object-id record); then three 32-bit little-endian words: object id or value, command, flag.
constexpr int32_t kEventIds[] = {46, 47, 48, 49, 50, 51, 52, 53, 55, 60, 63, 65, 66, 68, 69, 5, 70};

constexpr int32_t kElapsedTimes[] = {0, 1, 16, 1000, std::numeric_limits<int32_t>::max(), -16};

// A request: a byte, how it is made (modulo 4: 0 a raw yield, 1 "WaitForMultipleEvents", 2
// "WaitForEnemiesDead", 3 "Wait"); a byte, the number of values (modulo 8); then each value: a byte, its
// kind (modulo 4: 0 a number, 1 a name, 2 a text of its own, 3 a boolean), and
// - a number: a byte, index into kNumbers, or (for the index 255) 8 bytes of a double;
// - a name: a byte, index into kNames;
// - a text: a byte, its length (modulo 24), then its bytes;
// - a boolean: a byte.
constexpr double kNumbers[] = {2,
                               3,
                               4,
                               5,
                               7,
                               0,
                               -1,
                               1,
                               12,
                               47,
                               65,
                               12345,
                               1e300,
                               -1e300,
                               9007199254740992.0,
                               0.5,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
constexpr std::string_view kNames[] = {
    "AllEnemiesDead", "TargetableDied",        "NpcCmdFinished", "SpawnEnd_12",
    "SpawnEnd_",      "WaitForEnemiesDead",    "Paralyze",       "DeParalyze",
    "TargetHit",      "ActionListEmpty",       "CarPathEnded",   "TutorialStepEnded",
    "ThrowableDied",  "WaitForServer",         "EnemyAware",     "CinematicEnd_5",
    "MessageEnd",     "SpawnEnd_-99999999999", "Unknown",        "",
};
constexpr uint8_t kNumberAsDouble = 255;

} // namespace scriptwaitfuzz
