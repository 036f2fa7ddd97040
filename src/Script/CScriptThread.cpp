#include "Script/CScriptThread.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptValues.h"
#include "Sound/CSoundManager.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

namespace {

// What a thread has room for from the start: targets or awaited events of one wait, and links to event
// managers (the global one and an object's or a zone's).
constexpr std::size_t kReservedWaitOperands = 8;
constexpr std::size_t kReservedManagerLinks = 4;

// The global that names the object a hook runs for.
constexpr const char* kThisGlobal = "this";

// --- The event names of a wait (mode 4) -------------------------------------------------------------

// What follows a name in the request.
enum class EWaitOperands : uint8_t {
    None,
    // Two integers, which replace the target list.
    CommandPair,
    // One integer, the wait value.
    WaitValue,
    // Every remaining value, as integers: the target list.
    Targets,
    // Nothing: the number after the name's prefix is the wait value.
    PrefixNumber,
};

// What an arriving event must pass to end the wait.
enum class EWaitCheck : uint8_t {
    None,
    // The event's object leaves the target list; the wait ends once the list is empty.
    Targets,
    // The NPC and its command (or, for command -1, a finished queue) match the target pair.
    Command,
    // The event's payload word equals the wait value.
    WaitValue,
};

struct SEventWaitRow {
    std::string_view name;
    // The name is a prefix followed by a number.
    bool prefix;
    int32_t eventId;
    EWaitOperands operands;
    EWaitCheck check;
    // The first value the coroutine is resumed with.
    std::string_view wakeName;
    // The event's payload word follows the name.
    bool wakeWithPayload;
};

// In the order names are tested; for an event id the first row with it decides the check and the wake.
constexpr SEventWaitRow kEventWaitRows[] = {
    {"AllEnemiesDead", false, EVENT_ALL_ENEMIES_DEAD, EWaitOperands::None, EWaitCheck::None, "AllEnemiesDead", false},
    {"TargetableDied", false, EVENT_TARGET_DEAD, EWaitOperands::None, EWaitCheck::Targets, "TargetableDied", false},
    {"NpcCmdFinished", false, EVENT_NPC_CMD_FINISHED, EWaitOperands::CommandPair, EWaitCheck::Command, "NpcCmdFinished",
     false},
    {"SpawnEnd_", true, EVENT_SPAWN_END, EWaitOperands::PrefixNumber, EWaitCheck::WaitValue, "SpawnEnd", false},
    {"WaitForEnemiesDead", false, EVENT_TARGET_DEAD, EWaitOperands::Targets, EWaitCheck::Targets, "TargetableDied",
     false},
    {"Paralyze", false, EVENT_PARALYZE, EWaitOperands::None, EWaitCheck::None, "Paralyze", false},
    {"DeParalyze", false, EVENT_UNPARALYZE, EWaitOperands::None, EWaitCheck::None, "DeParalyze", false},
    {"TargetHit", false, EVENT_TARGET_HIT, EWaitOperands::None, EWaitCheck::None, "TargetHit", false},
    {"ActionListEmpty", false, EVENT_ACTION_LIST_EMPTY, EWaitOperands::None, EWaitCheck::None, "ActionListEmpty",
     false},
    {"CarPathEnded", false, EVENT_CAR_PATH_ENDED, EWaitOperands::None, EWaitCheck::None, "CarPathEnded", false},
    {"TutorialStepEnded", false, EVENT_TUTORIAL_STEP_ENDED, EWaitOperands::None, EWaitCheck::None, "TutorialStepEnded",
     false},
    {"ThrowableDied", false, EVENT_THROWABLE_DIED, EWaitOperands::None, EWaitCheck::None, "ThrowableDied", true},
    {"WaitForServer", false, EVENT_SERVER_RESUME, EWaitOperands::WaitValue, EWaitCheck::WaitValue, "ServerResume",
     true},
    {"EnemyAware", false, EVENT_ENEMY_AWARE, EWaitOperands::None, EWaitCheck::None, "EnemyAware", false},
    {"CinematicEnd_", true, EVENT_CINEMATIC_END, EWaitOperands::PrefixNumber, EWaitCheck::WaitValue, "CinematicEnd",
     false},
    {"MessageEnd", false, EVENT_MESSAGE_END, EWaitOperands::None, EWaitCheck::None, "MessageEnd", false},
};

// The row a name given in a request matches, with the number after a prefix; null for an unknown name.
const SEventWaitRow* ScriptThreadRowForName(std::string_view name, int32_t& number) {
    for (const SEventWaitRow& row : kEventWaitRows) {
        if (row.prefix ? name.substr(0, row.name.size()) == row.name : name == row.name) {
            number = row.prefix ? ScriptTextToInt32(name.substr(row.name.size())) : 0;
            return &row;
        }
    }
    return nullptr;
}

} // namespace

void CScriptThread::PushWakeNames(lua_State* state) {
    lua_createtable(state, static_cast<int>(std::size(kEventWaitRows)), 0);
    int index = 0;
    for (const SEventWaitRow& row : kEventWaitRows) {
        lua_pushlstring(state, row.wakeName.data(), row.wakeName.size());
        lua_rawseti(state, -2, ++index);
    }
}

void CScriptThread::ReserveWaitReceivers(EventManager& events, std::size_t receivers) {
    for (const SEventWaitRow& row : kEventWaitRows) {
        events.ReserveReceivers(row.eventId, receivers);
    }
}

namespace {

const SEventWaitRow* ScriptThreadRowForEvent(int32_t eventId) {
    for (const SEventWaitRow& row : kEventWaitRows) {
        if (row.eventId == eventId) {
            return &row;
        }
    }
    return nullptr;
}

// The first word after the event's head: the object, spawn or cinematic id, or the server's value. False
// for a record too short to carry it (an event of that id raised with another record).
bool ScriptThreadPayloadWord(const EventRecord& event, int32_t& word) {
    if (event.GetId() == EVENT_SERVER_RESUME) {
        if (event.GetSize() < sizeof(EvServerResume)) {
            return false;
        }
        word = static_cast<const EvServerResume&>(event).value;
        return true;
    }
    if (event.GetSize() < sizeof(EvObjectId)) {
        return false;
    }
    word = static_cast<const EvObjectId&>(event).objectId;
    return true;
}

// The wait time less the elapsed time, held inside the 32-bit range.
int32_t ScriptThreadRemainingTime(int32_t waitMs, int32_t elapsedMs) {
    const int64_t remaining = int64_t{waitMs} - elapsedMs;
    return static_cast<int32_t>(
        std::clamp<int64_t>(remaining, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// "this" is read and written raw: no metamethod a script put on the globals runs in between.
struct SScriptThisValue {
    bool present = false;
    double number = 0.0;
};

int ScriptThreadWriteThis(lua_State* state) {
    const auto* value = static_cast<const SScriptThisValue*>(lua_touserdata(state, 1));
    lua_pushstring(state, kThisGlobal);
    if (value->present) {
        lua_pushnumber(state, value->number);
    } else {
        lua_pushnil(state);
    }
    lua_rawset(state, LUA_GLOBALSINDEX);
    return 0;
}

} // namespace

CScriptThread::CScriptThread() {
    // A wait fills these while frames run: the first one takes nothing from the heap.
    m_targets.reserve(kReservedWaitOperands);
    m_awaitedEventIds.reserve(kReservedWaitOperands);
    ReserveLinks(kReservedManagerLinks);
}

CScriptThread::~CScriptThread() {
    // The event managers forget the slot through the receiver's own destructor.
    if (m_state != STATE_FREE && m_host != nullptr) {
        m_host->ReleaseRef(m_coroutineRef);
    }
}

void CScriptThread::ChangeStates(int32_t state, int32_t previousState) {
    m_state = state;
    m_previousState = previousState;
    m_host->OnSlotChanged(m_index, m_state != STATE_FREE, NeedsUpdate());
}

// "this" is read and written on the coroutine (which shares the host's globals) without a protected call:
// the key is the host's anchored string, and reading a field or changing one that exists allocates
// nothing. Only a number written where "this" is absent needs room, and goes through a protected call.
void CScriptThread::CaptureThis() {
    m_host->PushThisKey(m_coroutine);
    lua_rawget(m_coroutine, LUA_GLOBALSINDEX);
    m_hasThis = lua_type(m_coroutine, -1) == LUA_TNUMBER;
    m_this = m_hasThis ? lua_tonumber(m_coroutine, -1) : 0.0;
    lua_pop(m_coroutine, 1);
}

void CScriptThread::RestoreThis() {
    m_host->PushThisKey(m_coroutine);
    lua_pushvalue(m_coroutine, -1);
    lua_rawget(m_coroutine, LUA_GLOBALSINDEX);
    const bool present = !lua_isnil(m_coroutine, -1);
    lua_pop(m_coroutine, 1);
    if (!present && !m_hasThis) {
        lua_pop(m_coroutine, 1);
        return;
    }
    if (!present) {
        lua_pop(m_coroutine, 1);
        SScriptThisValue value;
        value.present = true;
        value.number = m_this;
        m_host->RunProtected(ScriptThreadWriteThis, &value, "setting \"this\"");
        return;
    }
    if (m_hasThis) {
        lua_pushnumber(m_coroutine, m_this);
    } else {
        lua_pushnil(m_coroutine);
    }
    lua_rawset(m_coroutine, LUA_GLOBALSINDEX);
}

// --- Starting and resuming ---------------------------------------------------------------------------

int32_t CScriptThread::Start(int key, int argCount, const ScriptArg* args) {
    ++m_startCount;
    m_targets.clear();
    if (!m_host->NewCoroutine(m_coroutine, m_coroutineRef)) {
        // No room for a coroutine: the thread ends before it began.
        m_coroutine = nullptr;
        return START_NO_FUNCTION;
    }
    CaptureThis();
    m_functionKey = key;
    m_stopPending = false;
    ChangeStates(STATE_RUNNING, m_previousState);
    lua_rawgeti(m_coroutine, LUA_REGISTRYINDEX, key);
    if (lua_isnil(m_coroutine, -1)) {
        lua_pop(m_coroutine, 1);
        Free();
        return START_NO_FUNCTION;
    }
    // A fresh coroutine has room for LUA_MINSTACK values; more arguments than that are not passed.
    const int count = argCount < 0 ? 0 : (argCount > LUA_MINSTACK - 1 ? LUA_MINSTACK - 1 : argCount);
    for (int i = 0; i < count; ++i) {
        const ScriptArg& arg = args[i];
        switch (arg.tag) {
        case ScriptArg::TAG_HANDLE:
            lua_pushnumber(m_coroutine, static_cast<lua_Number>(arg.handle));
            break;
        case ScriptArg::TAG_FLOAT:
            lua_pushnumber(m_coroutine, arg.number);
            break;
        default:
            lua_pushnumber(m_coroutine, arg.integer);
            break;
        }
    }
    ResumeCoroutine(count);
    return START_STARTED;
}

void CScriptThread::Resume(int argCount) {
    if (m_state == STATE_FREE || m_resuming || m_stopPending) {
        return;
    }
    ResumeCoroutine(argCount);
}

void CScriptThread::ResumeCoroutine(int argCount) {
    int status = 0;
    bool stopped = false;
    m_resuming = true;
    {
        CScriptSandbox::Call call(m_host->GetSandbox(), CScriptSandbox::Call::SCRIPT, m_coroutine);
        status = lua_resume(m_coroutine, argCount);
        stopped = call.WasStopped();
    }
    m_resuming = false;
    if (status == LUA_YIELD && !stopped && !m_stopPending) {
        ParseWaitRequest();
        return;
    }
    if ((status != 0 && status != LUA_YIELD) || stopped) {
        m_host->LogFailure(m_coroutine, status, "script thread");
        DumpLuaStack(m_host->GetState());
    }
    // Stopped by its own commands while it ran: it ends here, whatever it did next.
    const bool stopPending = m_stopPending;
    Free();
    if (stopPending) {
        ChangeStates(STATE_FREE, STATE_FREE);
    }
    if (stopped) {
        m_host->GetSandbox().CollectGarbage();
    }
}

// --- Wait requests -----------------------------------------------------------------------------------

void CScriptThread::ParseWaitRequest() {
    const int mode = lua_gettop(m_coroutine) >= 1 ? ScriptNumberToInt32(lua_tonumber(m_coroutine, 1)) : 0;
    switch (mode) {
    case STATE_WAIT_TIME:
        m_waitTimeMs = OperandAt(2);
        SetState(STATE_WAIT_TIME);
        break;
    case STATE_WAIT_TIME_ACTIVATE:
        m_waitTimeMs = OperandAt(2);
        m_waitObject = ObjectHandle::FromNumber(
            lua_gettop(m_coroutine) >= 3 ? ScriptNumberToHandle(lua_tonumber(m_coroutine, 3)) : 0);
        SetState(STATE_WAIT_TIME_ACTIVATE);
        break;
    case STATE_WAIT_EVENTS:
        SetState(STATE_WAIT_EVENTS);
        ParseEventNames(2);
        break;
    case STATE_HELD:
        SetState(STATE_HELD);
        break;
    default:
        // Any other yield leaves the wait as it was.
        break;
    }
    // The request's values are read; the coroutine's stack starts empty for its next resume.
    lua_settop(m_coroutine, 0);
}

int32_t CScriptThread::OperandAt(int index) const {
    return index <= lua_gettop(m_coroutine) ? ScriptNumberToInt32(lua_tonumber(m_coroutine, index)) : 0;
}

void CScriptThread::ParseEventNames(int firstIndex) {
    const int top = lua_gettop(m_coroutine);
    int index = firstIndex;
    while (index <= top) {
        const int nameIndex = index++;
        // Numbers are not names: only strings are read, and a number where a name belongs is skipped.
        if (lua_type(m_coroutine, nameIndex) != LUA_TSTRING) {
            continue;
        }
        size_t length = 0;
        const char* text = lua_tolstring(m_coroutine, nameIndex, &length);
        int32_t number = 0;
        const SEventWaitRow* row = ScriptThreadRowForName(std::string_view(text, length), number);
        if (row == nullptr) {
            continue;
        }
        switch (row->operands) {
        case EWaitOperands::None:
            break;
        case EWaitOperands::CommandPair:
            m_targets.clear();
            m_targets.push_back(OperandAt(index));
            m_targets.push_back(OperandAt(index + 1));
            index += 2;
            break;
        case EWaitOperands::WaitValue:
            m_waitValue = OperandAt(index);
            ++index;
            break;
        case EWaitOperands::Targets:
            m_targets.clear();
            for (; index <= top; ++index) {
                m_targets.push_back(OperandAt(index));
            }
            break;
        case EWaitOperands::PrefixNumber:
            m_waitValue = number;
            break;
        }
        Subscribe(row->eventId);
    }
}

void CScriptThread::Subscribe(int32_t eventId) {
    m_awaitedEventIds.push_back(eventId);
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->AddReceiver(eventId, this);
    }
}

void CScriptThread::Unsubscribe() {
    if (m_awaitedEventIds.empty()) {
        return;
    }
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        for (const int32_t eventId : m_awaitedEventIds) {
            events->RemoveReceiver(eventId, this);
        }
    }
    m_awaitedEventIds.clear();
}

// --- Wakes -------------------------------------------------------------------------------------------

void CScriptThread::Update(int elapsedMs) {
    if (m_state == STATE_FREE) {
        if (m_previousState == STATE_WAIT_EVENTS) {
            Unsubscribe();
            ChangeStates(STATE_FREE, STATE_FREE);
        }
        return;
    }
    if (!IsWaitingForTime() || m_resuming) {
        return;
    }
    lua_State* host = m_host->GetState();
    const int hostTop = lua_gettop(host);
    m_waitTimeMs = ScriptThreadRemainingTime(m_waitTimeMs, elapsedMs);
    if (m_waitTimeMs <= 0) {
        const uint32_t startCount = m_startCount;
        RestoreThis();
        if (m_state == STATE_WAIT_TIME_ACTIVATE) {
            // A stale handle (the object went back to its pool) activates nothing.
            if (CGameObject* object = m_waitObject.Get()) {
                object->SetActive(true);
            }
        }
        // The activation may have run hooks that stopped this thread, or stopped it and started another
        // in this slot: only the thread that waited is resumed.
        if (startCount == m_startCount && IsWaitingForTime() && !m_stopPending) {
            ResumeCoroutine(0);
        }
    }
    lua_settop(host, hostTop);
    // A thread that left an event wait without its wake (its owner resumed it) still holds subscriptions.
    if (m_state != STATE_WAIT_EVENTS && m_previousState == STATE_WAIT_EVENTS) {
        Unsubscribe();
        ChangeStates(m_state, STATE_FREE);
    }
}

void CScriptThread::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (m_state != STATE_WAIT_EVENTS || m_resuming || m_stopPending) {
        return;
    }
    const int32_t eventId = event->GetId();
    const SEventWaitRow* row = ScriptThreadRowForEvent(eventId);
    if (row == nullptr ||
        std::find(m_awaitedEventIds.begin(), m_awaitedEventIds.end(), eventId) == m_awaitedEventIds.end()) {
        return;
    }
    int32_t word = 0;
    const bool hasWord = ScriptThreadPayloadWord(*event, word);
    switch (row->check) {
    case EWaitCheck::None:
        break;
    case EWaitCheck::Targets:
        if (!m_targets.empty()) {
            const auto target = hasWord ? std::find(m_targets.begin(), m_targets.end(), word) : m_targets.end();
            if (target != m_targets.end()) {
                m_targets.erase(target);
            }
            if (!m_targets.empty()) {
                return;
            }
        }
        break;
    case EWaitCheck::Command:
        if (m_targets.size() == 2) {
            if (event->GetSize() < sizeof(EvNpcCmdFinished)) {
                return;
            }
            const auto& finished = static_cast<const EvNpcCmdFinished&>(*event);
            const bool commandMatches = finished.command == m_targets[1] || (m_targets[1] == -1 && finished.flag != 0);
            if (finished.actorId != m_targets[0] || !commandMatches) {
                return;
            }
        }
        break;
    case EWaitCheck::WaitValue:
        if (!hasWord || word != m_waitValue) {
            return;
        }
        break;
    }

    if (eventId == EVENT_CINEMATIC_END) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->SetPlayAllowed(true);
        }
    }
    // The wake runs in the middle of the event manager's delivery, perhaps inside another script call:
    // whatever the host stack held stays as it was found.
    lua_State* host = m_host->GetState();
    const int hostTop = lua_gettop(host);
    RestoreThis();
    // The first event that passes its check ends the whole wait.
    Unsubscribe();
    if (!m_host->PushText(m_coroutine, row->wakeName)) {
        // No room in the state even for the wake's name: the thread cannot go on.
        vantor::os::Printer::log("[script] script thread: no memory to wake it; stopped\n", vantor::ELL_ERROR);
        Stop();
    } else {
        int count = 1;
        if (row->wakeWithPayload) {
            lua_pushnumber(m_coroutine, hasWord ? word : 0);
            ++count;
        }
        ResumeCoroutine(count);
    }
    lua_settop(host, hostTop);
}

// --- Stopping ----------------------------------------------------------------------------------------

void CScriptThread::Stop() {
    Unsubscribe();
    if (m_state != STATE_FREE) {
        if (m_resuming) {
            m_stopPending = true;
            return;
        }
        Free();
    }
    ChangeStates(m_state, STATE_FREE);
}

void CScriptThread::Free() {
    Unsubscribe();
    SetState(STATE_FREE);
    m_waitTimeMs = 0;
    m_waitObject.Reset();
    m_stopPending = false;
    lua_State* coroutine = m_coroutine;
    m_coroutine = nullptr;
    m_functionKey = -1;
    const int reference = m_coroutineRef;
    m_coroutineRef = -1;
    m_host->ReleaseCoroutine(coroutine, reference);
}
