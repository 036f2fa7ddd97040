#pragma once

#include "Script/CScriptSandbox.h"
#include "Script/CScriptThread.h"
#include "Script/ScriptArg.h"
#include "Script/ScriptRef.h"

#include "vantor/ILogSink.h"

#include <lua.hpp>

struct SScriptCommandEntry;

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The game's Lua host: the one Lua state of a level (or of the menus), the 100 script-thread slots and
// the registration of the script commands. There is at most one host, reached through GetInstance;
// whoever needs one first makes it (CreateInstance) and whoever ends it destroys it (DestroyInstance),
// so every level starts with a fresh state.
//
// The state is a sandbox (CScriptSandbox): scripts reach no files, processes or compiled code, and a
// call past its instruction budget, time limit or memory cap is stopped and logged alone. Every entry
// of the host runs protected: a failure (the memory cap) fails the entry and is logged, it never ends
// the process. A chunk runs on the host state in a protected call (so coroutine.running() is nil in it
// and a wait in it fails the chunk); a failing one is logged with its traceback.
// Game thread only.
class CScriptManager {
public:
    static constexpr int kThreadCount = 100;
    // StartThread's answers.
    enum EStartResult : int32_t { START_STARTED = 1, START_BUSY = 2, START_FULL = 3 };
    // LoadChunk's answer for a chunk that ran into a wait outside a script thread (Lua's run error).
    static constexpr int kStatusRunError = 2;

    // The limits the next host takes (the settings: 10 million instructions, 64 MiB, 1000 ms).
    static const SScriptLimits& GetDefaultLimits();
    static void SetDefaultLimits(const SScriptLimits& limits);

    static CScriptManager* GetInstance();
    // The host, made (and Init) when there is none.
    static CScriptManager* CreateInstance();
    // Shuts the host down and frees it; nothing without one.
    static void DestroyInstance();

    explicit CScriptManager(const SScriptLimits& limits = GetDefaultLimits());
    CScriptManager(const CScriptManager&) = delete;
    CScriptManager& operator=(const CScriptManager&) = delete;
    // Shuts down when Shutdown was not called.
    ~CScriptManager();

    // Becomes the instance; makes the Lua state with its libraries and the free slots, and registers the
    // script commands (RegisterLevelScriptApi). False (and no state) when the state cannot be made.
    bool Init();
    // Loads the buffer as a chunk of that name; a precompiled chunk is refused. When it loaded and run is
    // set, runs it (no arguments, no results) and empties the host stack. The Lua status: 0, or the load
    // or run failure (logged). A chunk loaded but not run, or the load error's message, stays on the host
    // stack until the next operation empties it.
    int LoadChunk(const char* buffer, size_t length, const char* chunkName, bool run);
    // The key of the global of that name (a key naming no function when the global is nil); the host
    // stack is left empty.
    ScriptRef GetFunctionRef(const char* name);
    // The C function as the global of that name.
    void RegisterFunction(const char* name, lua_CFunction function);
    // A script command as the global of its name, bound through ScriptCommandGuard (ScriptCommandArgs.h),
    // which checks its arguments and names it in their errors. The entry must outlive the host.
    void RegisterCommand(const SScriptCommandEntry& command);
    void SetGlobalNumber(const char* name, int32_t value);
    // Pops the value on top of the host stack into the global of that name.
    void SetGlobal(const char* name);
    // Pushes a new table with room for that many string keys.
    void NewTable(int stringKeys);
    // Sets a field of the table on top of the host stack; the table stays.
    void SetTableNumber(const char* key, int32_t value);
    // Sets every global with a string key and a number or boolean value to nil; functions, tables,
    // strings and the rest stay. Empties the host stack.
    void ResetGlobals();

    // The thread operations below end by emptying the host stack, so that values do not pile up; called
    // from inside a script call (a command or hook starts or stops threads) they leave the stack as they
    // found it instead, since the call around them may still use it.
    //
    // Starts the function of the key in the first free slot: START_BUSY when a busy slot runs the same
    // key (nothing is started), START_FULL when every slot is busy; either refusal is logged. A key naming
    // no function still answers START_STARTED. The owner is kept in the slot for its starter.
    int32_t StartThread(int key, int argCount, const ScriptArg* args, intptr_t owner);
    // The same without the busy-key test; the slot, or null (logged) when every slot is busy.
    CScriptThread* StartThreadAnySlot(int key, int argCount, const ScriptArg* args, intptr_t owner);
    // Stops the first busy slot, in slot order, running the key.
    void StopThreadForKey(int key);
    // Stops every slot. A thread stopped while its coroutine runs (the one calling this) ends when its run
    // returns.
    void StopAllThreads();
    // Every slot's time waits, in slot order, then the host stack is emptied.
    void Update(int elapsedMs);
    // Stops every thread, closes the state and stops being the instance.
    void Shutdown();

    lua_State* GetState() const { return m_state; }
    CScriptThread& GetThread(int index) { return m_threads[static_cast<size_t>(index)]; }
    CScriptSandbox& GetSandbox() { return m_sandbox; }
    // Tells one host from the next: keys are released only into the host that made them.
    uint32_t GetSerial() const { return m_serial; }

    // --- For the slots and keys ------------------------------------------------------------------------

    // Runs the function protected on the host state as one call of the sandbox; false (logged with
    // what) when it failed. The function gets data as a light userdata at index 1.
    bool RunProtected(lua_CFunction function, void* data, const char* what);
    // Releases a registry key of this host.
    void ReleaseRef(int key);
    // Pushes the text "this" (the global a hook's object is named by) onto a coroutine of this host,
    // without allocating: the host keeps the string.
    void PushThisKey(lua_State* coroutine) const;
    // A slot tells the host whether it is busy and whether Update has work for it.
    void OnSlotChanged(int index, bool busy, bool needsUpdate);
    // A coroutine anchored in the registry, a spare one when there is one; false when it cannot be had.
    bool NewCoroutine(lua_State*& coroutine, int& reference);
    // Gives back a coroutine of NewCoroutine with its key: one whose function returned is kept as a spare
    // (up to kSpareCoroutines), any other is let go.
    void ReleaseCoroutine(lua_State* coroutine, int reference);
    // Pushes a copy of the text onto a coroutine of this host; the copy is made inside a protected call,
    // so a state at its memory cap fails here (false, logged) instead of ending the process.
    bool PushText(lua_State* coroutine, std::string_view text);
    // The error of a failed coroutine (or of a call the sandbox stopped) with its traceback, in the log.
    void LogFailure(lua_State* coroutine, int status, const char* what);

private:
    // Coroutines kept for the next starts, and how many Init makes ahead.
    static constexpr size_t kSpareCoroutines = 16;
    static constexpr size_t kCoroutinesMadeAhead = 8;

    // A new coroutine anchored in the registry.
    bool MakeCoroutine(lua_State*& coroutine, int& reference);
    // Runs the loaded chunk on top of the host stack.
    int RunChunk(const char* chunkName);
    // Every start that starts nothing is logged with its reason: a hook that silently never runs is the
    // hardest fault of a level to find.
    static void LogRefusedStart(int key, intptr_t owner, const char* reason);
    // A start refused because the key's thread still runs is how a waiting hook behaves each frame: it is
    // told once per key, as information.
    void LogBusyRefusal(int key, intptr_t owner);
    // The level of a failed or stopped call's line: information when the program's end stopped it.
    vantor::E_LOG_LEVEL FailureLevel() const;
    // The end of a thread operation: the host stack is emptied, or, inside a script call, set back to
    // the top the operation found.
    void EndThreadOperation(int foundTop);

    // One bit per slot.
    using SlotMarks = uint64_t[2];
    static void MarkSlot(SlotMarks& marks, int index, bool on);
    // The first marked slot from that index on; kThreadCount when none is.
    static int NextMarkedSlot(const SlotMarks& marks, int from);

    SScriptLimits m_limits;
    CScriptSandbox m_sandbox;
    lua_State* m_state = nullptr;
    std::unique_ptr<CScriptThread[]> m_threads;
    uint32_t m_serial = 0;
    // A registry slot through which values pass into protected entries (it always holds a value, so
    // setting it never allocates).
    int m_transferRef = -1;
    // The registry key of the string "this".
    int m_thisKeyRef = -1;
    // The trampoline of protected entries is in the registry (once the libraries are open).
    bool m_hasProtectedEntry = false;
    // The spare coroutines, in the order of the spares' table in the registry.
    std::vector<lua_State*> m_spareCoroutines;
    // The traceback of the last chunk run that failed.
    std::string m_chunkTraceback;
    // The busy slots (a start finds a free slot and a busy key without walking all 100) and the slots
    // with work in Update (an idle frame costs next to nothing).
    SlotMarks m_busySlots = {};
    SlotMarks m_updateSlots = {};
    // The keys whose busy refusal has been logged (keys are registry references, reused after a shutdown), in a
    // fixed table: a level's frames allocate nothing. Past its size a refusal is logged each time again.
    static constexpr size_t kLoggedBusyKeys = 64;
    std::array<int, kLoggedBusyKeys> m_busyRefusalsLogged = {};
    size_t m_busyRefusalsLoggedCount = 0;
};

// Prints the values of a Lua stack to standard output: "total in stack %d", then one line per value
// from index 1 ("boolean true", "number: %g", "string: '%s'", or the type's name) and an empty line.
void DumpLuaStack(lua_State* state);
