#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Script/ScriptArg.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CScriptManager;
struct lua_State;

// One of the script host's slots: a Lua coroutine that runs a script function and may wait. The function
// yields a wait request (a mode and its values) and sleeps in its slot until the host wakes it: after a
// time, after a time followed by activating an object, when one of the named game events it waits for
// arrives through the global event manager, or when its owner resumes it.
//
// Wait requests, as yielded values: (2, ms) waits for the time; (3, ms, object handle) waits and then
// activates the object; (4, name, operands..., name, ...) waits for the first named event that passes its
// check (the table is in CScriptThread.cpp); (5) holds the thread for its owner. A yield of any other
// mode leaves the wait as it was.
//
// Every resume is one call of the host's sandbox: a coroutine past its instruction budget, time limit or
// memory cap is stopped, logged with its traceback and its slot freed, while the other slots go on.
// A thread stopped while its coroutine runs (a command of its own stops it, or restarts the level) is
// only marked; the slot is freed as soon as that run returns.
class CScriptThread : public IEventRecv {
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

    CScriptThread();

    // Pushes a table of the names threads are woken with (a host keeps it, so that waking a thread finds
    // its name already in the state).
    static void PushWakeNames(lua_State* state);
    // Gives the manager's list of every event a thread can wait on room for that many receivers.
    static void ReserveWaitReceivers(EventManager& events, std::size_t receivers);
    CScriptThread(const CScriptThread&) = delete;
    CScriptThread& operator=(const CScriptThread&) = delete;
    // Releases a coroutine still held; the event managers forget the slot.
    ~CScriptThread() override;

    // The host whose state the slot's coroutines come from, and the slot's index there; set once by the host.
    void SetHost(CScriptManager* host, int index) {
        m_host = host;
        m_index = index;
    }

    // Captures the Lua global "this", makes the coroutine, pushes the function of the key and the
    // arguments and runs it to its first wait or its end. START_NO_FUNCTION (slot free again) when the
    // key names no function.
    int32_t Start(int key, int argCount, const ScriptArg* args);
    // Resumes a held thread with that many values its owner pushed on the coroutine; "this" stays as it is.
    void Resume(int argCount);
    // Time waits: counts the wait down and, when it has run out, restores "this" and resumes (activating
    // the wait object first in state 3).
    void Update(int elapsedMs);
    // An awaited event: when it passes its check, the whole wait ends, "this" is restored and the
    // coroutine resumes with the event's wake values.
    void OnEvent(const EventRecord* event, EventManager* sender) override;
    // Ends the thread and frees the slot, with every event subscription. A thread stopped while its
    // coroutine runs is freed as soon as that run returns.
    void Stop();

    int32_t GetState() const { return m_state; }
    int32_t GetPreviousState() const { return m_previousState; }
    int32_t GetWaitTime() const { return m_waitTimeMs; }
    // The number an event wait is keyed on: a spawn id, a cinematic id, a server value.
    int32_t GetWaitValue() const { return m_waitValue; }
    // The object ids an enemy wait still waits for, or the NPC and command ids of a command wait.
    const std::vector<int32_t>& GetTargets() const { return m_targets; }
    // The event ids the thread is subscribed for on the global event manager, one entry per name.
    const std::vector<int32_t>& GetAwaitedEventIds() const { return m_awaitedEventIds; }
    int GetFunctionKey() const { return m_functionKey; }
    intptr_t GetOwner() const { return m_owner; }
    void SetOwner(intptr_t owner) { m_owner = owner; }
    // The coroutine while the slot is busy; its owner pushes resume values on it.
    lua_State* GetCoroutine() const { return m_coroutine; }
    bool IsBusy() const { return m_state != STATE_FREE; }
    // The coroutine is running now (the slot is inside a resume).
    bool IsRunning() const { return m_resuming; }
    // Time waits that Update has to count.
    bool IsWaitingForTime() const { return m_state == STATE_WAIT_TIME || m_state == STATE_WAIT_TIME_ACTIVATE; }
    // Update has something to do: a time to count, or subscriptions of a finished event wait to drop.
    bool NeedsUpdate() const {
        return IsWaitingForTime() || (m_state == STATE_FREE && m_previousState == STATE_WAIT_EVENTS);
    }

private:
    // Every change of the state or the previous state goes through here: the host keeps which slots are
    // busy and which have work in Update.
    void ChangeStates(int32_t state, int32_t previousState);
    // A new state, the old one becoming the previous state.
    void SetState(int32_t state) { ChangeStates(state, m_state); }
    // Resumes the coroutine and acts on the result: the next wait, or the end.
    void ResumeCoroutine(int argCount);
    void ParseWaitRequest();
    // Mode 4: the names and their operands from the index on.
    void ParseEventNames(int firstIndex);
    // The integer at the index of the coroutine's stack; 0 past its top.
    int32_t OperandAt(int index) const;
    void Subscribe(int32_t eventId);
    // Unsubscribes from every awaited id, in list order, and empties the list.
    void Unsubscribe();
    // Frees the slot, its subscriptions and its coroutine.
    void Free();
    void CaptureThis();
    void RestoreThis();

    CScriptManager* m_host = nullptr;
    int m_index = 0;
    int32_t m_state = STATE_FREE;
    int32_t m_previousState = STATE_FREE;
    int32_t m_waitTimeMs = 0;
    int32_t m_waitValue = 0;
    intptr_t m_owner = -1;
    // Both lists keep their room between waits: waiting allocates nothing once they have grown.
    std::vector<int32_t> m_targets;
    std::vector<int32_t> m_awaitedEventIds;
    lua_State* m_coroutine = nullptr;
    int m_functionKey = -1;
    int m_coroutineRef = -1;
    // The number "this" held when the thread started (a handle); none when it held no number.
    bool m_hasThis = false;
    double m_this = 0.0;
    ObjectHandle m_waitObject;
    // Counts the threads the slot has started: tells the thread that waited from one started after it.
    uint32_t m_startCount = 0;
    bool m_resuming = false;
    bool m_stopPending = false;
};
