#pragma once

#include "Script/CScriptRandom.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;

// How far one call into script code may go: a chunk's run or a script thread's resume, with every call
// it makes into the host and every coroutine it runs. The memory cap holds for the whole Lua state.
struct SScriptLimits {
    // Lua instructions, counted by a hook every kHookInterval instructions.
    uint64_t instructionBudget = 10'000'000;
    // Bytes the Lua state may hold.
    size_t memoryCap = size_t{64} << 20;
    // Wall-clock time of one call, in milliseconds: catches work the instruction count cannot see
    // (long string operations in C, error handlers that run with hooks off).
    int32_t timeLimitMs = 1000;
};

// The rules of a level's Lua state. Level scripts are data: the state opens only the base, string,
// table, math and coroutine libraries, without the functions that reach files or load compiled code
// (dofile, loadfile, string.dump, newproxy's finalisers), and loadstring and load refuse precompiled
// chunks (a chunk whose first byte is the escape character).
//
// A hook, inherited by every coroutine, counts instructions and sees every call of a function, Lua's or
// C's: it stops a call past its instruction budget or its time limit, or once the program is ending; it
// comes after fewer instructions while they run long (a "..", or a comparison, of long strings). Work
// inside one C function is out of the hook's sight, so every library function that can work long (pattern
// matching, string building, table.concat and sort, loading text, full collections) is the sandbox's own
// and checks the limits as it goes (WorkMeter). The allocator refuses growth past the memory cap, which
// stops the call as well, and checks the limits as the state grows: what the virtual machine does in C in
// proportion to what it allocates (concatenation with "..") is stopped there. The collector's settings are
// kept where its work grows with what the script allocates (collectgarbage's "setpause" and "setstepmul").
// A stop stays stopped: pcall, xpcall, load and coroutine.resume inside the script raise it again instead
// of swallowing it, and every refusal of the sandbox is such a stop, so the call ends and the host logs it.
//
// Calls nest (a script command that starts another thread); the budget and the deadline belong to the
// outermost call, so a stop also ends the calls around the one that was stopped.
class CScriptSandbox {
public:
    // Why a call was stopped.
    enum EStop : int32_t { STOP_NONE = 0, STOP_BUDGET = 1, STOP_TIME = 2, STOP_MEMORY = 3, STOP_ENDING = 4 };

    // The hook counts instructions in steps of this many, fewer while instructions run long.
    static constexpr int kHookInterval = 1000;
    // The time the count hook aims to leave between its checks: an instruction that works in C in proportion
    // to its data (concatenating or comparing strings of megabytes) can take a millisecond, so the hook then
    // comes after fewer instructions.
    static constexpr std::chrono::milliseconds kCountHookSlice{2};
    // The count hook's first interval in a call: it doubles while instructions run short, up to kHookInterval,
    // so that a call whose first instructions run long is checked soon too.
    static constexpr int kFirstHookInterval = 16;
    // The answer to a precompiled chunk.
    static constexpr const char* kPrecompiledChunkRefused = "precompiled chunks are refused";

    // A chunk whose first byte is the escape character: Lua would hand it to its loader of compiled
    // code, which trusts what it reads.
    static bool IsPrecompiledChunk(const char* text, size_t length) { return length > 0 && text[0] == '\x1b'; }

    // The program is ending (SIGTERM, SIGINT, the platform's terminate): from now on every call of every
    // sandbox is stopped at its next check, so that the game thread gets to its last saves. Safe from any
    // thread. Tests clear it again.
    static void RequestEnding();
    static bool IsEndingRequested();
    static void ClearEndingRequest();

    explicit CScriptSandbox(const SScriptLimits& limits);
    CScriptSandbox(const CScriptSandbox&) = delete;
    CScriptSandbox& operator=(const CScriptSandbox&) = delete;

    // A new Lua state that allocates through this sandbox and carries the hook; null when even that
    // cannot be had. The caller opens the libraries (OpenLibraries) inside a protected call and closes
    // the state before the sandbox goes.
    lua_State* NewState();
    // Opens the allowed libraries and puts the sandbox's own functions in place: a lua_CFunction for a
    // protected call on the new state.
    static int OpenLibraries(lua_State* state);

    // One call into script code; calls made while one runs belong to it. A host entry is a call of the host's
    // own C function (taking a key, making a coroutine): the hook lets its functions start even once the
    // program is ending, so that the host can wind down; script code it meets (a metamethod) is still
    // counted and stopped by the instruction count.
    class Call {
    public:
        enum EKind : uint8_t { SCRIPT, HOST_ENTRY };
        // The thread the call runs (the state or a coroutine), when there is one, has its count hook come
        // after kFirstHookInterval instructions first.
        explicit Call(CScriptSandbox& sandbox, EKind kind = SCRIPT, lua_State* thread = nullptr);
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        ~Call();
        // The call, or the one around it, was stopped.
        bool WasStopped() const { return m_sandbox.IsStopped(); }

    private:
        CScriptSandbox& m_sandbox;
        bool m_outerIsHostEntry;
    };

    // Counts the steps of one long piece of C work and checks the limits every kStepsPerCheck steps
    // (raising the stop as a Lua error when one is reached). A step is a small, bounded piece of work:
    // one step of a match, one byte copied, one element moved.
    class WorkMeter {
    public:
        static constexpr uint32_t kStepsPerCheck = 4096;
        // Checks the limits at once.
        explicit WorkMeter(lua_State* state);
        void Step(size_t steps = 1) {
            m_steps += steps;
            if (m_steps >= kStepsPerCheck) {
                m_steps = 0;
                m_sandbox->CheckTime(m_state);
            }
        }

    private:
        lua_State* m_state;
        CScriptSandbox* m_sandbox;
        size_t m_steps = 0;
    };

    // A call into script code runs (or a host entry does).
    bool IsInCall() const { return m_callDepth > 0; }
    bool IsStopped() const { return m_stop != STOP_NONE; }
    EStop GetStop() const { return m_stop; }
    // Why the running call was stopped, for the log; empty while it was not.
    const char* GetStopReason() const;
    // Raises the stop as a Lua error in the state (does not return). Only with IsStopped.
    int RaiseStop(lua_State* state) const;
    // Stops the running call for the reason and raises the stop (does not return): how the sandbox
    // refuses, so that nothing in the script can catch the refusal and go on.
    int Refuse(lua_State* state, EStop reason);
    // Checks the deadline and the end of the program from a C function of the host; raises the stop when
    // the call is stopped.
    void CheckTime(lua_State* state);
    // A full collection, once the host has let go of what a stopped call left (its coroutine): a call
    // stopped at the memory cap leaves the state full of its garbage.
    void CollectGarbage();

    size_t GetMemoryUsed() const { return m_memoryUsed; }
    // Whether a block of that many bytes would fit below the cap; when it would not, the running call is
    // stopped (for C work that would only find out after a long time).
    bool FitsInMemory(size_t bytes);
    const SScriptLimits& GetLimits() const { return m_limits; }
    // The allocator of the state: the engine's LuaAlloc on the system heap (outside the game's pools),
    // keeping the account and refusing growth past the cap; freeing and shrinking never fail.
    void* Allocate(void* block, size_t oldSize, size_t newSize);

    // The generator of the state's math.random (the host seeds it when the state is made).
    CScriptRandom& GetRandom() { return m_random; }

    // The sandbox of a state made by NewState.
    static CScriptSandbox* Of(lua_State* state);

    // The line print builds, emptied and kept between calls: printing a line of usual length takes
    // nothing from the heap.
    std::string& PrintLine() { return m_printLine; }

private:
    // The state's lua_Alloc: the sandbox is its user data.
    static void* AllocateForState(void* sandbox, void* block, size_t oldSize, size_t newSize);
    static void Hook(lua_State* state, struct lua_Debug* debug);
    void Stop(EStop reason);
    // Stops the call when its deadline has passed or the program is ending; whether it is stopped.
    bool ReachedLimit();
    // Sets the running thread's count hook to come after about kCountHookSlice at the pace of the last
    // interval, at most kHookInterval instructions.
    void PaceCountHook(lua_State* state, int interval);
    // The allocator's check of the limits, made once the state has grown by enough since the last one:
    // whether this growth found the running call past its limit (and stopped it).
    bool ReachedLimitWhileGrowing(size_t growth);

    SScriptLimits m_limits;
    lua_State* m_state = nullptr;
    size_t m_memoryUsed = 0;
    size_t m_growthSinceCheck = 0;
    int32_t m_callDepth = 0;
    uint64_t m_instructionsUsed = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::steady_clock::time_point m_lastCountHook;
    EStop m_stop = STOP_NONE;
    // The innermost call is a host entry.
    bool m_inHostEntry = false;
    CScriptRandom m_random;
    std::string m_printLine;
};
