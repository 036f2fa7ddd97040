#include "Script/CScriptManager.h"

#include "Events/GlobalEventManager.h"
#include "Math/GameRandom.h"
#include "Script/LevelScriptApi.h"
#include "Script/ScriptCommandArgs.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

CScriptManager* s_scriptHost = nullptr;
// The host CreateInstance made, which DestroyInstance frees.
std::unique_ptr<CScriptManager> s_createdScriptHost;
uint32_t s_lastScriptHostSerial = 0;
SScriptLimits s_defaultScriptLimits;

// Frames of a traceback shown before and after the cut of a deep stack.
constexpr int kTracebackHead = 12;
constexpr int kTracebackTail = 8;

// The text of a Lua error value without converting it (a conversion would allocate in the state).
std::string ScriptErrorText(lua_State* state, int index) {
    if (lua_type(state, index) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return std::string(text, length);
    }
    return std::string("(error object is a ") + lua_typename(state, lua_type(state, index)) + " value)";
}

// The frames of a coroutine's stack, innermost first, read with the debug interface (which allocates
// nothing in the state, so it also serves a state at its memory cap).
std::string ScriptTraceback(lua_State* coroutine, int firstLevel = 0) {
    int depth = firstLevel;
    lua_Debug frame;
    while (lua_getstack(coroutine, depth, &frame) != 0) {
        ++depth;
    }
    std::string traceback = "stack traceback:";
    for (int level = firstLevel; level < depth; ++level) {
        if (level == firstLevel + kTracebackHead && depth - firstLevel > kTracebackHead + kTracebackTail) {
            traceback += "\n\t...";
            level = depth - kTracebackTail;
        }
        if (lua_getstack(coroutine, level, &frame) == 0 || lua_getinfo(coroutine, "Sln", &frame) == 0) {
            break;
        }
        traceback += "\n\t";
        traceback += frame.short_src;
        if (frame.currentline > 0) {
            traceback += ":" + std::to_string(frame.currentline);
        }
        if (frame.name != nullptr) {
            traceback += std::string(": in function '") + frame.name + "'";
        } else if (frame.what != nullptr && frame.what[0] == 'm') {
            traceback += ": in main chunk";
        } else if (frame.what != nullptr && frame.what[0] == 'C') {
            traceback += ": in a C function";
        } else {
            traceback +=
                ": in function <" + std::string(frame.short_src) + ":" + std::to_string(frame.linedefined) + ">";
        }
    }
    return traceback;
}

// The error handler of a chunk run: notes the traceback of the failing stack (from the function that
// raised, past the handler itself) in the text the upvalue points at; the message goes on unchanged.
int ScriptHostChunkErrorHandler(lua_State* state) {
    auto* traceback = static_cast<std::string*>(lua_touserdata(state, lua_upvalueindex(1)));
    *traceback = ScriptTraceback(state, 1);
    return 1;
}

// The panic handler: an error outside every protected call. The host runs everything protected, so
// this only drops the message; Lua then ends the process.
int LuaPanic(lua_State* state) {
    lua_pop(state, 1);
    return 0;
}

// --- Protected entries: each gets its request as a light userdata at index 1 -------------------------

// The receivers the event lists of waits have room for from the start.
constexpr size_t kWaitReceiversReserved = 8;

// A host entry as the protected call's trampoline finds it: the function and its request.
struct SScriptProtectedEntry {
    lua_CFunction function = nullptr;
    void* data = nullptr;
};

// Runs the entry's function with its request at index 1, as lua_cpcall would. The trampoline is made
// once, so an entry does not make a new C function (a heap block) each time as lua_cpcall does.
int ScriptHostProtectedEntry(lua_State* state) {
    const auto* entry = static_cast<const SScriptProtectedEntry*>(lua_touserdata(state, 1));
    lua_pushlightuserdata(state, entry->data);
    lua_replace(state, 1);
    return entry->function(state);
}

// Registry entries of the host under keys of their own (light userdata): they take no numbered key,
// so the keys scripts' functions get stay the ones they had without them.
const char kProtectedEntryKey = 0;
const char kWakeNamesKey = 0;
const char kSpareCoroutinesKey = 0;

void PushRegistryEntry(lua_State* state, const char* key) {
    lua_pushlightuserdata(state, const_cast<char*>(key));
    lua_rawget(state, LUA_REGISTRYINDEX);
}

// Stores the value on top under the key and pops it.
void SetRegistryEntry(lua_State* state, const char* key) {
    lua_pushlightuserdata(state, const_cast<char*>(key));
    lua_insert(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

struct SScriptHostOpen {
    int transferRef = -1;
    int thisKeyRef = -1;
    int sparesRoom = 0;
    int sparesMade = 0;
    lua_State* spares[64] = {};
};

int ScriptHostOpen(lua_State* state) {
    auto* request = static_cast<SScriptHostOpen*>(lua_touserdata(state, 1));
    CScriptSandbox::OpenLibraries(state);
    lua_pushboolean(state, 0);
    request->transferRef = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_pushliteral(state, "this");
    request->thisKeyRef = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_pushcfunction(state, ScriptHostProtectedEntry);
    SetRegistryEntry(state, &kProtectedEntryKey);
    // The names threads are woken with stay in the state: pushing one again finds the same string.
    CScriptThread::PushWakeNames(state);
    SetRegistryEntry(state, &kWakeNamesKey);
    // The spare coroutines' table, its array part made for all of them, and the ones made ahead.
    lua_createtable(state, request->sparesRoom, 0);
    for (int i = 1; i <= request->sparesMade; ++i) {
        request->spares[i - 1] = lua_newthread(state);
        lua_rawseti(state, -2, i);
    }
    SetRegistryEntry(state, &kSpareCoroutinesKey);
    // The head of the registry's list of free keys (Lua 5.1 keeps it at index 0) holds a number from
    // now on, 0 for an empty list, never nil: releasing a key then only changes fields that exist, which
    // allocates nothing.
    lua_pushinteger(state, 0);
    lua_rawseti(state, LUA_REGISTRYINDEX, 0);
    return 0;
}

struct SScriptNamedValue {
    const char* name = nullptr;
    int number = 0;
    lua_CFunction function = nullptr;
    int transferRef = -1;
};

int ScriptHostFunctionRef(lua_State* state) {
    auto* request = static_cast<SScriptNamedValue*>(lua_touserdata(state, 1));
    lua_getglobal(state, request->name);
    request->number = luaL_ref(state, LUA_REGISTRYINDEX);
    return 0;
}

int ScriptHostReleaseRef(lua_State* state) {
    const auto* request = static_cast<const SScriptNamedValue*>(lua_touserdata(state, 1));
    luaL_unref(state, LUA_REGISTRYINDEX, request->number);
    return 0;
}

int ScriptHostRegister(lua_State* state) {
    const auto* request = static_cast<const SScriptNamedValue*>(lua_touserdata(state, 1));
    lua_pushcfunction(state, request->function);
    lua_setglobal(state, request->name);
    return 0;
}

int ScriptHostRegisterCommand(lua_State* state) {
    const auto* command = static_cast<const SScriptCommandEntry*>(lua_touserdata(state, 1));
    lua_pushlightuserdata(state, const_cast<SScriptCommandEntry*>(command));
    lua_pushcclosure(state, ScriptCommandGuard, 1);
    lua_setglobal(state, command->name);
    return 0;
}

int ScriptHostSetNumber(lua_State* state) {
    const auto* request = static_cast<const SScriptNamedValue*>(lua_touserdata(state, 1));
    lua_pushnumber(state, request->number);
    lua_setglobal(state, request->name);
    return 0;
}

int ScriptHostSetGlobal(lua_State* state) {
    const auto* request = static_cast<const SScriptNamedValue*>(lua_touserdata(state, 1));
    lua_rawgeti(state, LUA_REGISTRYINDEX, request->transferRef);
    lua_setglobal(state, request->name);
    return 0;
}

int ScriptHostNewTable(lua_State* state) {
    const auto* request = static_cast<const SScriptNamedValue*>(lua_touserdata(state, 1));
    lua_createtable(state, 0, request->number);
    lua_rawseti(state, LUA_REGISTRYINDEX, request->transferRef);
    return 0;
}

int ScriptHostSetField(lua_State* state) {
    const auto* request = static_cast<const SScriptNamedValue*>(lua_touserdata(state, 1));
    lua_rawgeti(state, LUA_REGISTRYINDEX, request->transferRef);
    lua_pushnumber(state, request->number);
    lua_setfield(state, -2, request->name);
    return 0;
}

int ScriptHostResetGlobals(lua_State* state) {
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
        const int valueType = lua_type(state, -1);
        if (lua_type(state, -2) == LUA_TSTRING && (valueType == LUA_TNUMBER || valueType == LUA_TBOOLEAN)) {
            // Clearing a field that exists is allowed while the table is walked.
            lua_pushvalue(state, -2);
            lua_pushnil(state);
            lua_rawset(state, LUA_GLOBALSINDEX);
        }
        lua_pop(state, 1);
    }
    return 0;
}

struct SScriptNewCoroutine {
    lua_State* coroutine = nullptr;
    int reference = -1;
    // The place of a spare to take (1 up), or 0 for a new coroutine.
    int spare = 0;
};

// A spare coroutine moves from the spares' table to a numbered key, as a new one would get.
int ScriptHostTakeSpareCoroutine(lua_State* state) {
    auto* request = static_cast<SScriptNewCoroutine*>(lua_touserdata(state, 1));
    PushRegistryEntry(state, &kSpareCoroutinesKey);
    lua_rawgeti(state, -1, request->spare);
    request->reference = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_pushnil(state);
    lua_rawseti(state, -2, request->spare);
    return 0;
}

int ScriptHostNewCoroutine(lua_State* state) {
    auto* request = static_cast<SScriptNewCoroutine*>(lua_touserdata(state, 1));
    request->coroutine = lua_newthread(state);
    request->reference = luaL_ref(state, LUA_REGISTRYINDEX);
    return 0;
}

struct SScriptText {
    std::string_view text;
    int transferRef = -1;
};

int ScriptHostMakeText(lua_State* state) {
    const auto* request = static_cast<const SScriptText*>(lua_touserdata(state, 1));
    lua_pushlstring(state, request->text.data(), request->text.size());
    lua_rawseti(state, LUA_REGISTRYINDEX, request->transferRef);
    return 0;
}

} // namespace

// --- The instance --------------------------------------------------------------------------------------

const SScriptLimits& CScriptManager::GetDefaultLimits() {
    return s_defaultScriptLimits;
}

void CScriptManager::SetDefaultLimits(const SScriptLimits& limits) {
    s_defaultScriptLimits = limits;
}

CScriptManager* CScriptManager::GetInstance() {
    return s_scriptHost;
}

CScriptManager* CScriptManager::CreateInstance() {
    if (s_scriptHost == nullptr) {
        auto host = std::make_unique<CScriptManager>(GetDefaultLimits());
        if (!host->Init()) {
            return nullptr;
        }
        s_createdScriptHost = std::move(host);
    }
    return s_scriptHost;
}

void CScriptManager::DestroyInstance() {
    if (s_scriptHost == nullptr) {
        return;
    }
    if (s_scriptHost == s_createdScriptHost.get()) {
        s_createdScriptHost.reset();
    } else {
        s_scriptHost->Shutdown();
    }
}

CScriptManager::CScriptManager(const SScriptLimits& limits) : m_limits(limits), m_sandbox(limits) {}

CScriptManager::~CScriptManager() {
    Shutdown();
}

bool CScriptManager::Init() {
    if (m_state != nullptr) {
        return true;
    }
    s_scriptHost = this;
    m_serial = ++s_lastScriptHostSerial;
    m_state = m_sandbox.NewState();
    if (m_state == nullptr) {
        vantor::os::Printer::log("[script] the Lua state cannot be made\n", vantor::ELL_ERROR);
        s_scriptHost = nullptr;
        return false;
    }
    lua_atpanic(m_state, LuaPanic);
    // Scripts draw their random numbers from a stream of their own, seeded from the game's generator.
    m_sandbox.GetRandom().Seed(GetRandomSeed());
    SScriptHostOpen open;
    static_assert(kSpareCoroutines <= std::size(SScriptHostOpen{}.spares));
    open.sparesRoom = static_cast<int>(kSpareCoroutines);
    open.sparesMade = static_cast<int>(kCoroutinesMadeAhead);
    if (!RunProtected(ScriptHostOpen, &open, "opening the libraries")) {
        lua_close(m_state);
        m_state = nullptr;
        s_scriptHost = nullptr;
        return false;
    }
    m_transferRef = open.transferRef;
    m_thisKeyRef = open.thisKeyRef;
    m_hasProtectedEntry = true;
    m_threads = std::make_unique<CScriptThread[]>(kThreadCount);
    for (int i = 0; i < kThreadCount; ++i) {
        m_threads[static_cast<size_t>(i)].SetHost(this, i);
    }
    // The lists of the events threads wait on exist from the start, with room for several waits.
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        CScriptThread::ReserveWaitReceivers(*events, kWaitReceiversReserved);
    }
    // Coroutines made ahead: the hooks started while frames run take them and give them back.
    m_spareCoroutines.reserve(kSpareCoroutines);
    m_spareCoroutines.assign(open.spares, open.spares + open.sparesMade);
    // Every command exists before the first chunk runs.
    RegisterLevelScriptApi();
    lua_settop(m_state, 0);
    return true;
}

void CScriptManager::Shutdown() {
    if (m_state != nullptr) {
        // Never while script code runs: the coroutine would lose its state under it.
        assert(!m_sandbox.IsInCall());
        StopAllThreads();
        m_threads.reset();
        m_spareCoroutines.clear();
        m_hasProtectedEntry = false;
        m_busySlots[0] = m_busySlots[1] = 0;
        m_updateSlots[0] = m_updateSlots[1] = 0;
        m_busyRefusalsLoggedCount = 0;
        lua_close(m_state);
        m_state = nullptr;
    }
    if (s_scriptHost == this) {
        s_scriptHost = nullptr;
    }
}

// --- Protected entries ---------------------------------------------------------------------------------

bool CScriptManager::RunProtected(lua_CFunction function, void* data, const char* what) {
    if (m_state == nullptr) {
        return false;
    }
    int status = 0;
    {
        CScriptSandbox::Call call(m_sandbox, CScriptSandbox::Call::HOST_ENTRY);
        if (m_hasProtectedEntry && lua_checkstack(m_state, 3)) {
            SScriptProtectedEntry entry{function, data};
            PushRegistryEntry(m_state, &kProtectedEntryKey);
            lua_pushlightuserdata(m_state, &entry);
            status = lua_pcall(m_state, 1, 0, 0);
        } else {
            status = lua_cpcall(m_state, function, data);
        }
    }
    if (status == 0) {
        return true;
    }
    const std::string message = "[script] " + std::string(what) + " failed: " + ScriptErrorText(m_state, -1) + "\n";
    vantor::os::Printer::log(message.c_str(), vantor::ELL_ERROR);
    lua_pop(m_state, 1);
    return false;
}

void CScriptManager::ReleaseRef(int key) {
    if (key < 0 || m_state == nullptr) {
        return;
    }
    // Releasing changes two fields of the registry that exist, so it cannot fail; it needs one free slot
    // on the host stack, which holds a few values at most (else the protected way is taken).
    if (lua_gettop(m_state) < LUA_MINSTACK - 1) {
        luaL_unref(m_state, LUA_REGISTRYINDEX, key);
        return;
    }
    SScriptNamedValue request;
    request.number = key;
    RunProtected(ScriptHostReleaseRef, &request, "releasing a key");
}

void CScriptManager::PushThisKey(lua_State* coroutine) const {
    lua_rawgeti(coroutine, LUA_REGISTRYINDEX, m_thisKeyRef);
}

void CScriptManager::MarkSlot(SlotMarks& marks, int index, bool on) {
    const uint64_t bit = uint64_t{1} << (index & 63);
    uint64_t& word = marks[index >> 6];
    word = on ? (word | bit) : (word & ~bit);
}

int CScriptManager::NextMarkedSlot(const SlotMarks& marks, int from) {
    for (int wordIndex = from >> 6; wordIndex < 2 && from < kThreadCount; ++wordIndex) {
        const uint64_t word = marks[wordIndex] & (~uint64_t{0} << (from & 63));
        if (word != 0) {
            const int index = (wordIndex << 6) + std::countr_zero(word);
            return index < kThreadCount ? index : kThreadCount;
        }
        from = (wordIndex + 1) << 6;
    }
    return kThreadCount;
}

void CScriptManager::OnSlotChanged(int index, bool busy, bool needsUpdate) {
    MarkSlot(m_busySlots, index, busy);
    MarkSlot(m_updateSlots, index, needsUpdate);
}

bool CScriptManager::NewCoroutine(lua_State*& coroutine, int& reference) {
    if (!m_spareCoroutines.empty() && lua_checkstack(m_state, 1)) {
        SScriptNewCoroutine request;
        request.spare = static_cast<int>(m_spareCoroutines.size());
        if (!RunProtected(ScriptHostTakeSpareCoroutine, &request, "taking a coroutine")) {
            return false;
        }
        lua_State* spare = m_spareCoroutines.back();
        m_spareCoroutines.pop_back();
        // It runs with the state's globals again, whatever its last function did to its own.
        lua_pushvalue(m_state, LUA_GLOBALSINDEX);
        lua_xmove(m_state, spare, 1);
        lua_replace(spare, LUA_GLOBALSINDEX);
        coroutine = spare;
        reference = request.reference;
        return true;
    }
    return MakeCoroutine(coroutine, reference);
}

void CScriptManager::ReleaseCoroutine(lua_State* coroutine, int reference) {
    // Only a coroutine whose function returned (no error, no call left on it) can run another one. It goes
    // into the spares' table, whose array part has room for every spare, so keeping it allocates nothing.
    lua_Debug frame;
    if (coroutine != nullptr && reference >= 0 && m_state != nullptr && m_spareCoroutines.size() < kSpareCoroutines &&
        lua_status(coroutine) == 0 && lua_getstack(coroutine, 0, &frame) == 0 && lua_checkstack(m_state, 3)) {
        lua_settop(coroutine, 0);
        PushRegistryEntry(m_state, &kSpareCoroutinesKey);
        lua_pushthread(coroutine);
        lua_xmove(coroutine, m_state, 1);
        lua_rawseti(m_state, -2, static_cast<int>(m_spareCoroutines.size()) + 1);
        lua_pop(m_state, 1);
        m_spareCoroutines.push_back(coroutine);
    }
    ReleaseRef(reference);
}

bool CScriptManager::MakeCoroutine(lua_State*& coroutine, int& reference) {
    SScriptNewCoroutine request;
    if (!RunProtected(ScriptHostNewCoroutine, &request, "making a coroutine")) {
        return false;
    }
    coroutine = request.coroutine;
    reference = request.reference;
    return true;
}

bool CScriptManager::PushText(lua_State* coroutine, std::string_view text) {
    SScriptText request;
    request.text = text;
    request.transferRef = m_transferRef;
    if (!RunProtected(ScriptHostMakeText, &request, "making a text")) {
        return false;
    }
    // Reading a registry slot and putting the old value back into it allocate nothing.
    lua_rawgeti(coroutine, LUA_REGISTRYINDEX, m_transferRef);
    lua_pushboolean(m_state, 0);
    lua_rawseti(m_state, LUA_REGISTRYINDEX, m_transferRef);
    return true;
}

void CScriptManager::LogFailure(lua_State* coroutine, int status, const char* what) {
    std::string message = "[script] " + std::string(what) + ": ";
    if (status == LUA_YIELD || lua_gettop(coroutine) == 0) {
        message += m_sandbox.IsStopped() ? m_sandbox.GetStopReason() : "failed";
    } else {
        message += ScriptErrorText(coroutine, -1);
        if (m_sandbox.IsStopped() && message.find(m_sandbox.GetStopReason()) == std::string::npos) {
            message += std::string(" (") + m_sandbox.GetStopReason() + ")";
        }
    }
    message += "\n" + ScriptTraceback(coroutine) + "\n";
    vantor::os::Printer::log(message.c_str(), FailureLevel());
}

vantor::E_LOG_LEVEL CScriptManager::FailureLevel() const {
    // The program ending stops every script: that is no fault of theirs.
    return m_sandbox.GetStop() == CScriptSandbox::STOP_ENDING ? vantor::ELL_INFORMATION : vantor::ELL_ERROR;
}

// --- Chunks and globals --------------------------------------------------------------------------------

int CScriptManager::LoadChunk(const char* buffer, size_t length, const char* chunkName, bool run) {
    if (m_state == nullptr) {
        return LUA_ERRRUN;
    }
    // What an earlier load left (a chunk not run, a message) goes now.
    lua_settop(m_state, 0);
    const char* name = chunkName != nullptr ? chunkName : "?";
    if (CScriptSandbox::IsPrecompiledChunk(buffer, length)) {
        const std::string message =
            std::string("[script] chunk ") + name + ": " + CScriptSandbox::kPrecompiledChunkRefused + "\n";
        vantor::os::Printer::log(message.c_str(), vantor::ELL_ERROR);
        return LUA_ERRSYNTAX;
    }
    const int status = luaL_loadbuffer(m_state, buffer, length, name);
    if (status != 0) {
        const std::string message =
            std::string("[script] chunk ") + name + " did not load: " + ScriptErrorText(m_state, -1) + "\n";
        vantor::os::Printer::log(message.c_str(), vantor::ELL_ERROR);
        return status;
    }
    if (!run) {
        return 0;
    }
    const int runStatus = RunChunk(name);
    lua_settop(m_state, 0);
    return runStatus;
}

int CScriptManager::RunChunk(const char* chunkName) {
    // The chunk runs on the host state itself, protected, with a handler that notes the traceback while the
    // failing stack still stands.
    lua_pushlightuserdata(m_state, &m_chunkTraceback);
    lua_pushcclosure(m_state, ScriptHostChunkErrorHandler, 1);
    lua_insert(m_state, -2);
    m_chunkTraceback.clear();
    int status = 0;
    bool stopped = false;
    {
        CScriptSandbox::Call call(m_sandbox, CScriptSandbox::Call::SCRIPT, m_state);
        status = lua_pcall(m_state, 0, 0, 1);
        stopped = call.WasStopped();
    }
    if (status != 0 || stopped) {
        std::string message = "[script] chunk " + std::string(chunkName) + ": ";
        message += status != 0 ? ScriptErrorText(m_state, -1) : std::string(m_sandbox.GetStopReason());
        if (stopped && message.find(m_sandbox.GetStopReason()) == std::string::npos) {
            message += std::string(" (") + m_sandbox.GetStopReason() + ")";
        }
        message += "\n" + (m_chunkTraceback.empty() ? std::string("stack traceback: (none)") : m_chunkTraceback) + "\n";
        vantor::os::Printer::log(message.c_str(), FailureLevel());
        status = status == 0 ? kStatusRunError : status;
    }
    lua_settop(m_state, 0);
    if (stopped) {
        m_sandbox.CollectGarbage();
    }
    return status;
}

ScriptRef CScriptManager::GetFunctionRef(const char* name) {
    SScriptNamedValue request;
    request.name = name;
    request.number = ScriptRef::kNoFunction;
    if (name == nullptr || !RunProtected(ScriptHostFunctionRef, &request, "taking a function key")) {
        request.number = ScriptRef::kNoFunction;
    }
    if (m_state != nullptr) {
        lua_settop(m_state, 0);
    }
    return ScriptRef(request.number, m_serial);
}

void CScriptManager::RegisterFunction(const char* name, lua_CFunction function) {
    SScriptNamedValue request;
    request.name = name;
    request.function = function;
    RunProtected(ScriptHostRegister, &request, name);
}

void CScriptManager::RegisterCommand(const SScriptCommandEntry& command) {
    RunProtected(ScriptHostRegisterCommand, const_cast<SScriptCommandEntry*>(&command), command.name);
}

void CScriptManager::SetGlobalNumber(const char* name, int32_t value) {
    SScriptNamedValue request;
    request.name = name;
    request.number = value;
    RunProtected(ScriptHostSetNumber, &request, name);
}

void CScriptManager::SetGlobal(const char* name) {
    if (m_state == nullptr || lua_gettop(m_state) == 0) {
        return;
    }
    // The value passes through the transfer slot: the protected entry cannot reach the host stack.
    lua_rawseti(m_state, LUA_REGISTRYINDEX, m_transferRef);
    SScriptNamedValue request;
    request.name = name;
    request.transferRef = m_transferRef;
    RunProtected(ScriptHostSetGlobal, &request, name);
    lua_pushboolean(m_state, 0);
    lua_rawseti(m_state, LUA_REGISTRYINDEX, m_transferRef);
}

void CScriptManager::NewTable(int stringKeys) {
    if (m_state == nullptr) {
        return;
    }
    SScriptNamedValue request;
    request.number = stringKeys > 0 ? stringKeys : 0;
    request.transferRef = m_transferRef;
    if (RunProtected(ScriptHostNewTable, &request, "making a table")) {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_transferRef);
    } else {
        // The caller goes on as with a table: it fills and names nothing useful, but its stack stays even.
        lua_pushboolean(m_state, 0);
    }
    lua_pushboolean(m_state, 0);
    lua_rawseti(m_state, LUA_REGISTRYINDEX, m_transferRef);
}

void CScriptManager::SetTableNumber(const char* key, int32_t value) {
    if (m_state == nullptr || lua_type(m_state, -1) != LUA_TTABLE) {
        return;
    }
    lua_pushvalue(m_state, -1);
    lua_rawseti(m_state, LUA_REGISTRYINDEX, m_transferRef);
    SScriptNamedValue request;
    request.name = key;
    request.number = value;
    request.transferRef = m_transferRef;
    RunProtected(ScriptHostSetField, &request, key);
    lua_pushboolean(m_state, 0);
    lua_rawseti(m_state, LUA_REGISTRYINDEX, m_transferRef);
}

void CScriptManager::ResetGlobals() {
    RunProtected(ScriptHostResetGlobals, nullptr, "resetting the globals");
    if (m_state != nullptr) {
        lua_settop(m_state, 0);
    }
}

// --- Threads -------------------------------------------------------------------------------------------

void CScriptManager::LogRefusedStart(int key, intptr_t owner, const char* reason) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "[script] thread of function key %d (owner %lld) not started: %s\n",
                              key, static_cast<long long>(owner), reason);
}

void CScriptManager::LogBusyRefusal(int key, intptr_t owner) {
    const auto logged = m_busyRefusalsLogged.begin() + static_cast<std::ptrdiff_t>(m_busyRefusalsLoggedCount);
    if (std::find(m_busyRefusalsLogged.begin(), logged, key) != logged) {
        return;
    }
    if (m_busyRefusalsLoggedCount < kLoggedBusyKeys) {
        m_busyRefusalsLogged[m_busyRefusalsLoggedCount++] = key;
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION,
                              "[script] thread of function key %d (owner %lld) not started: %s\n", key,
                              static_cast<long long>(owner), "a thread of the same function still runs");
}

void CScriptManager::EndThreadOperation(int foundTop) {
    lua_settop(m_state, m_sandbox.IsInCall() ? foundTop : 0);
}

int32_t CScriptManager::StartThread(int key, int argCount, const ScriptArg* args, intptr_t owner) {
    if (m_state == nullptr) {
        LogRefusedStart(key, owner, "there is no script state");
        return START_FULL;
    }
    const int foundTop = lua_gettop(m_state);
    for (int i = NextMarkedSlot(m_busySlots, 0); i < kThreadCount; i = NextMarkedSlot(m_busySlots, i + 1)) {
        if (m_threads[static_cast<size_t>(i)].GetFunctionKey() == key) {
            LogBusyRefusal(key, owner);
            return START_BUSY;
        }
    }
    const SlotMarks freeSlots = {~m_busySlots[0], ~m_busySlots[1]};
    const int freeIndex = NextMarkedSlot(freeSlots, 0);
    if (freeIndex >= kThreadCount) {
        LogRefusedStart(key, owner, "every thread slot is busy");
        EndThreadOperation(foundTop);
        return START_FULL;
    }
    CScriptThread* freeSlot = &m_threads[static_cast<size_t>(freeIndex)];
    // The owner is in place before the thread first runs, so its commands see it.
    freeSlot->SetOwner(owner);
    freeSlot->Start(key, argCount, args);
    EndThreadOperation(foundTop);
    return START_STARTED;
}

CScriptThread* CScriptManager::StartThreadAnySlot(int key, int argCount, const ScriptArg* args, intptr_t owner) {
    if (m_state == nullptr) {
        LogRefusedStart(key, owner, "there is no script state");
        return nullptr;
    }
    const int foundTop = lua_gettop(m_state);
    const SlotMarks freeSlots = {~m_busySlots[0], ~m_busySlots[1]};
    const int freeIndex = NextMarkedSlot(freeSlots, 0);
    if (freeIndex >= kThreadCount) {
        LogRefusedStart(key, owner, "every thread slot is busy");
        return nullptr;
    }
    CScriptThread& slot = m_threads[static_cast<size_t>(freeIndex)];
    slot.SetOwner(owner);
    slot.Start(key, argCount, args);
    EndThreadOperation(foundTop);
    return &slot;
}

void CScriptManager::StopThreadForKey(int key) {
    if (m_state == nullptr) {
        return;
    }
    for (int i = NextMarkedSlot(m_busySlots, 0); i < kThreadCount; i = NextMarkedSlot(m_busySlots, i + 1)) {
        CScriptThread& slot = m_threads[static_cast<size_t>(i)];
        if (slot.GetFunctionKey() == key) {
            slot.Stop();
            return;
        }
    }
}

void CScriptManager::StopAllThreads() {
    if (m_state == nullptr) {
        return;
    }
    const int foundTop = lua_gettop(m_state);
    for (int i = 0; i < kThreadCount; ++i) {
        m_threads[static_cast<size_t>(i)].Stop();
    }
    EndThreadOperation(foundTop);
}

void CScriptManager::Update(int elapsedMs) {
    if (m_state == nullptr) {
        return;
    }
    const int foundTop = lua_gettop(m_state);
    // In slot order, reading the marks as the walk goes: a thread woken in one slot may start or stop
    // another. Slots without work (free, or waiting for events or their owner) would do nothing.
    for (int i = NextMarkedSlot(m_updateSlots, 0); i < kThreadCount; i = NextMarkedSlot(m_updateSlots, i + 1)) {
        m_threads[static_cast<size_t>(i)].Update(elapsedMs);
    }
    EndThreadOperation(foundTop);
}

// --- Diagnostics ---------------------------------------------------------------------------------------

void DumpLuaStack(lua_State* state) {
    const int count = lua_gettop(state);
    std::printf("total in stack %d\n", count);
    for (int i = 1; i <= count; ++i) {
        switch (lua_type(state, i)) {
        case LUA_TBOOLEAN:
            std::printf("  boolean %s\n", lua_toboolean(state, i) != 0 ? "true" : "false");
            break;
        case LUA_TNUMBER:
            std::printf("  number: %g\n", lua_tonumber(state, i));
            break;
        case LUA_TSTRING:
            std::printf("  string: '%s'\n", lua_tostring(state, i));
            break;
        default:
            std::printf("  %s\n", lua_typename(state, lua_type(state, i)));
            break;
        }
    }
    std::printf("\n");
}
