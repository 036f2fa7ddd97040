// Drives one script thread through wait requests and game events made from the input: the thread's
// requests (modes, event names, operands, numbers of every kind) and the driver's events, time steps,
// owner resumes, stops and restarts all come from the bytes. Nothing may crash, the host stack never
// fills up, and once the threads are stopped no subscription is left on the global event manager.
#include "FuzzProperty.h"
#include "ScriptWaitFuzzFormat.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Script/CScriptManager.h"
#include "Script/LevelScriptCommands.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// The input both the driver and the thread's request function read.
struct SScriptWaitFuzzInput {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;

    bool AtEnd() const { return position >= size; }
    // Past the end this gives 0 without moving, so position stops at size and AtEnd stays true.
    std::uint8_t Byte() { return position < size ? data[position++] : 0; }
    // Builds the word low byte first: 2F 00 00 00 gives 47 and FF FF FF FF gives -1.
    std::int32_t Word() {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        }
        return static_cast<std::int32_t>(word);
    }
    // The index byte 255 takes the next eight bytes as the raw bits of a double, so values outside
    // the table can be reached too. Other indices wrap over the 19 entries: 20 gives entry 1, the
    // value 3.
    double Number() {
        const std::uint8_t index = Byte();
        if (index == scriptwaitfuzz::kNumberAsDouble) {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) {
                bits |= static_cast<std::uint64_t>(Byte()) << (8 * i);
            }
            double value = 0.0;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        return scriptwaitfuzz::kNumbers[index % std::size(scriptwaitfuzz::kNumbers)];
    }
};

// Global because a Lua C function is handed just its lua_State. The driver and the request
// function advance the same position, so whichever runs next takes the next bytes. FuzzScriptWait
// resets it at the start of each run.
SScriptWaitFuzzInput s_scriptWaitFuzzInput;

// The thread's request function: pushes the request's values and yields them (or hands them to the
// waiting command that makes the request). At the end of the input the thread is held.
int ScriptWaitFuzzRequest(lua_State* state) {
    SScriptWaitFuzzInput& input = s_scriptWaitFuzzInput;
    lua_settop(state, 0);
    // Bytes past the end read as 0 and would form a raw yield of no values, so the end needs a
    // request of its own: the single number 5.
    if (input.AtEnd()) {
        lua_pushnumber(state, 5);
        return lua_yield(state, 1);
    }
    const int how = input.Byte() % 4;
    // At most seven values are pushed, within the 20 free stack slots Lua guarantees a C function.
    const int count = input.Byte() % 8;
    for (int i = 0; i < count; ++i) {
        switch (input.Byte() % 4) {
        case 0:
            lua_pushnumber(state, input.Number());
            break;
        case 1: {
            const std::string_view name = scriptwaitfuzz::kNames[input.Byte() % std::size(scriptwaitfuzz::kNames)];
            lua_pushlstring(state, name.data(), name.size());
            break;
        }
        case 2: {
            char text[24];
            // The modulo keeps the length at 0 to 23, inside the buffer. Zero bytes in the text
            // survive, as lua_pushlstring takes the length.
            const int length = input.Byte() % 24;
            for (int c = 0; c < length; ++c) {
                text[c] = static_cast<char>(input.Byte());
            }
            lua_pushlstring(state, text, static_cast<std::size_t>(length));
            break;
        }
        default:
            lua_pushboolean(state, input.Byte() & 1);
            break;
        }
    }
    // Lua wants a yield to be the C function's return expression, so each case returns its call
    // directly.
    switch (how) {
    case 1:
        return scriptcommands::WaitForMultipleEvents(state);
    case 2:
        return scriptcommands::WaitForEnemiesDead(state);
    case 3:
        return scriptcommands::Wait(state);
    default:
        return lua_yield(state, count);
    }
}

// Reads every operand before choosing the record, even those it will not carry, so a full event
// takes 14 bytes after its operation byte whatever its kind. The reads must come before the
// delivery: a thread that runs during it takes its next request from the same input.
void ScriptWaitFuzzDeliver(GlobalEventManager& events, SScriptWaitFuzzInput& input, bool post) {
    const std::int32_t id = scriptwaitfuzz::kEventIds[input.Byte() % std::size(scriptwaitfuzz::kEventIds)];
    const int record = input.Byte() % 3;
    const std::int32_t word = input.Word();
    const std::int32_t command = input.Word();
    const std::int32_t flag = input.Word();
    const auto deliver = [&](const EventRecord& event) {
        if (post) {
            events.PostEvent(event);
            events.Update();
        } else {
            events.SendEvent(event);
        }
    };
    // Record 1 sends the bare head for any id. Record 2 forces the object-id record, and record 0
    // falls back to it for ids other than the two handled below.
    if (record == 1) {
        deliver(EvGeneric(id));
    } else if (record == 2 || (id != EVENT_SERVER_RESUME && id != EVENT_NPC_CMD_FINISHED)) {
        deliver(EvObjectId(sizeof(EvObjectId), id, word));
    } else if (id == EVENT_SERVER_RESUME) {
        EvServerResume event;
        event.value = word;
        deliver(event);
    } else {
        EvNpcCmdFinished event;
        event.actorId = word;
        // The words are narrowed to the fields: a command of 65539 becomes 3, a flag of 256
        // becomes 0.
        event.command = static_cast<std::int16_t>(command);
        event.flag = static_cast<std::uint8_t>(flag);
        deliver(event);
    }
}

} // namespace

int FuzzScriptWait(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 14)) {
        return 0;
    }
    s_scriptWaitFuzzInput = {data, size, 0};
    SScriptWaitFuzzInput& input = s_scriptWaitFuzzInput;
    // Declared before the host, so it is destroyed after it.
    GlobalEventManager events;
    SScriptLimits limits;
    limits.instructionBudget = 100'000;
    limits.memoryCap = std::size_t{4} << 20;
    limits.timeLimitMs = 500;
    CScriptManager host(limits);
    RequireProperty(host.Init(), "the host starts");
    host.RegisterFunction("FuzzRequest", ScriptWaitFuzzRequest);
    // The values a resume passes in come back as the request's result, the first landing in the
    // global "this", and the endless loop makes the next request.
    const char* const chunk = "function Main() while true do this = FuzzRequest() end end";
    RequireProperty(host.LoadChunk(chunk, std::strlen(chunk), "fuzz", true) == 0, "the chunk runs");
    const ScriptRef main = host.GetFunctionRef("Main");
    host.StartThread(main.Get(), 0, nullptr, -1);

    // The limit of 512 bounds long inputs, such as 16384 one-byte stops.
    for (int operations = 0; !input.AtEnd() && operations < 512; ++operations) {
        switch (input.Byte() % scriptwaitfuzz::kOperationCount) {
        case scriptwaitfuzz::OP_UPDATE:
            host.Update(scriptwaitfuzz::kElapsedTimes[input.Byte() % std::size(scriptwaitfuzz::kElapsedTimes)]);
            break;
        case scriptwaitfuzz::OP_SEND_EVENT:
            ScriptWaitFuzzDeliver(events, input, false);
            break;
        case scriptwaitfuzz::OP_POST_EVENT:
            ScriptWaitFuzzDeliver(events, input, true);
            break;
        case scriptwaitfuzz::OP_EVENTS_UPDATE:
            events.Update();
            break;
        case scriptwaitfuzz::OP_RESUME_HELD: {
            CScriptThread& thread = host.GetThread(0);
            // The count byte is taken whatever the state, but the numbers only when the thread is
            // held; otherwise the bytes after the count are read as the next operations.
            const int count = input.Byte() % 3;
            if (thread.GetState() == CScriptThread::STATE_HELD) {
                for (int i = 0; i < count; ++i) {
                    lua_pushnumber(thread.GetCoroutine(), input.Number());
                }
                thread.Resume(count);
            }
            break;
        }
        case scriptwaitfuzz::OP_STOP_KEY:
            host.StopThreadForKey(main.Get());
            break;
        case scriptwaitfuzz::OP_STOP_ALL:
            host.StopAllThreads();
            break;
        default:
            host.StartThread(main.Get(), 0, nullptr, -1);
            break;
        }
        RequireProperty(lua_gettop(host.GetState()) == 0, "the host stack stays empty between operations");
    }

    host.StopAllThreads();
    // Runs after the stop so that operations still queued in the manager are applied before the
    // checks below.
    events.Update();
    // Checks every slot, not just the first, since a restart starts Main again without stopping a
    // thread that is still busy.
    for (int slot = 0; slot < CScriptManager::kThreadCount; ++slot) {
        const CScriptThread& thread = host.GetThread(slot);
        RequireProperty(!thread.IsBusy() && thread.GetAwaitedEventIds().empty(), "every slot is free after the stop");
        for (const std::int32_t id : scriptwaitfuzz::kEventIds) {
            RequireProperty(!events.HasReceiver(id, &thread), "no subscription is left after the stop");
        }
    }
    RequireProperty(events.GetQueuedOperationCount() == 0, "the manager's queue is applied");
    RequireProperty(host.GetSandbox().GetMemoryUsed() <= limits.memoryCap, "the state stays below its cap");
    host.Shutdown();
    return 0;
}
