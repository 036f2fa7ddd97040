#pragma once

#include "Objects/CHandleTable.h"
#include "Script/ScriptArg.h"

#include <cstdint>

class CScriptManager;
struct lua_State;

// One of the script host's slots: a Lua coroutine that runs a script function and may wait. The function
// yields a wait request (a mode and its values) and sleeps in its slot until the host wakes it: after a
// time, after a time followed by activating an object, or when its owner resumes it. The event waits
// (mode 4) come with the event-name table.
//
// Every resume is one call of the host's sandbox: a coroutine past its instruction budget, time limit or
// memory cap is stopped, logged with its traceback and its slot freed, while the other slots go on.
class CScriptThread {
public:
    enum EState : int32_t {
        STATE_FREE = 0,
        STATE_RUNNING = 1,
        STATE_WAIT_TIME = 2,
        STATE_WAIT_TIME_ACTIVATE = 3,
        STATE_WAIT_EVENTS = 4,
        STATE_HELD = 5,
    };
    // Start's answers.
    enum EStart : int32_t { START_STARTED = 0, START_NO_FUNCTION = 1 };

    CScriptThread() = default;
    CScriptThread(const CScriptThread&) = delete;
    CScriptThread& operator=(const CScriptThread&) = delete;
    // Releases a coroutine still held.
    ~CScriptThread();

    // The host whose state the slot's coroutines come from; set once by the host.
    void SetHost(CScriptManager* host) { m_host = host; }

    // Captures the Lua global "this", makes the coroutine, pushes the function of the key and the
    // arguments and runs it to its first wait or its end. START_NO_FUNCTION (slot free again) when the
    // key names no function.
    int32_t Start(int key, int argCount, const ScriptArg* args);
    // Resumes a held thread with that many values its owner pushed on the coroutine; "this" stays as it is.
    void Resume(int argCount);
    // Time waits: counts the wait down and, when it has run out, restores "this" and resumes (activating
    // the wait object first in state 3).
    void Update(int elapsedMs);
    // Ends the thread and frees the slot. A thread stopped while its coroutine runs (a command of its own
    // stops it) is freed as soon as that resume returns.
    void Stop();

    int32_t GetState() const { return m_state; }
    int32_t GetPreviousState() const { return m_previousState; }
    int32_t GetWaitTime() const { return m_waitTimeMs; }
    int GetFunctionKey() const { return m_functionKey; }
    intptr_t GetOwner() const { return m_owner; }
    void SetOwner(intptr_t owner) { m_owner = owner; }
    // The coroutine while the slot is busy; its owner pushes resume values on it.
    lua_State* GetCoroutine() const { return m_coroutine; }
    bool IsBusy() const { return m_state != STATE_FREE; }

private:
    void SetState(int32_t state);
    // Resumes the coroutine and acts on the result: the next wait, or the end.
    void ResumeCoroutine(int argCount);
    void ParseWaitRequest();
    // Frees the slot and releases its coroutine.
    void Free();
    void CaptureThis();
    void RestoreThis();

    CScriptManager* m_host = nullptr;
    int32_t m_state = STATE_FREE;
    int32_t m_previousState = STATE_FREE;
    int32_t m_waitTimeMs = 0;
    intptr_t m_owner = -1;
    lua_State* m_coroutine = nullptr;
    int m_functionKey = -1;
    int m_coroutineRef = -1;
    // The number "this" held when the thread started (a handle); none when it held no number.
    bool m_hasThis = false;
    double m_this = 0.0;
    ObjectHandle m_waitObject;
    bool m_resuming = false;
    bool m_stopPending = false;
};
