#include "Script/CScriptThread.h"

#include "Objects/CGameObject.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptValues.h"

#include <lua.hpp>

namespace {

// The global that names the object a hook runs for.
constexpr const char* kThisGlobal = "this";

struct SScriptThisValue {
    bool present = false;
    double number = 0.0;
};

int ScriptThreadReadThis(lua_State* state) {
    auto* value = static_cast<SScriptThisValue*>(lua_touserdata(state, 1));
    lua_getglobal(state, kThisGlobal);
    value->present = lua_type(state, -1) == LUA_TNUMBER;
    value->number = value->present ? lua_tonumber(state, -1) : 0.0;
    return 0;
}

int ScriptThreadWriteThis(lua_State* state) {
    const auto* value = static_cast<const SScriptThisValue*>(lua_touserdata(state, 1));
    if (value->present) {
        lua_pushnumber(state, value->number);
    } else {
        lua_pushnil(state);
    }
    lua_setglobal(state, kThisGlobal);
    return 0;
}

} // namespace

CScriptThread::~CScriptThread() {
    if (m_state != STATE_FREE && m_host != nullptr) {
        m_host->ReleaseRef(m_coroutineRef);
    }
}

void CScriptThread::SetState(int32_t state) {
    m_previousState = m_state;
    m_state = state;
}

void CScriptThread::CaptureThis() {
    SScriptThisValue value;
    m_host->RunProtected(ScriptThreadReadThis, &value, "reading \"this\"");
    m_hasThis = value.present;
    m_this = value.number;
}

void CScriptThread::RestoreThis() {
    SScriptThisValue value;
    value.present = m_hasThis;
    value.number = m_this;
    m_host->RunProtected(ScriptThreadWriteThis, &value, "setting \"this\"");
}

int32_t CScriptThread::Start(int key, int argCount, const ScriptArg* args) {
    CaptureThis();
    if (!m_host->NewCoroutine(m_coroutine, m_coroutineRef)) {
        // No room for a coroutine: the thread ends before it began.
        m_coroutine = nullptr;
        return START_NO_FUNCTION;
    }
    m_functionKey = key;
    m_state = STATE_RUNNING;
    m_stopPending = false;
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
    if (m_state == STATE_FREE || m_resuming) {
        return;
    }
    ResumeCoroutine(argCount);
}

void CScriptThread::ResumeCoroutine(int argCount) {
    int status = 0;
    bool stopped = false;
    m_resuming = true;
    {
        CScriptSandbox::Call call(m_host->GetSandbox());
        status = lua_resume(m_coroutine, argCount);
        stopped = call.WasStopped();
    }
    m_resuming = false;
    if (m_stopPending) {
        // Stopped by its own commands while it ran: it ends here, whatever it did next.
        Free();
        return;
    }
    if (status == LUA_YIELD && !stopped) {
        ParseWaitRequest();
        return;
    }
    if (status != 0 || stopped) {
        m_host->LogFailure(m_coroutine, status, "script thread");
        DumpLuaStack(m_host->GetState());
    }
    Free();
    if (stopped) {
        m_host->GetSandbox().CollectGarbage();
    }
}

void CScriptThread::ParseWaitRequest() {
    const int mode = ScriptNumberToInt32(lua_tonumber(m_coroutine, 1));
    switch (mode) {
    case STATE_WAIT_TIME:
        m_waitTimeMs = ScriptNumberToInt32(lua_tonumber(m_coroutine, 2));
        SetState(STATE_WAIT_TIME);
        break;
    case STATE_WAIT_TIME_ACTIVATE:
        m_waitTimeMs = ScriptNumberToInt32(lua_tonumber(m_coroutine, 2));
        m_waitObject = ObjectHandle::FromNumber(ScriptNumberToHandle(lua_tonumber(m_coroutine, 3)));
        SetState(STATE_WAIT_TIME_ACTIVATE);
        break;
    case STATE_WAIT_EVENTS:
    case STATE_HELD:
        SetState(mode);
        break;
    default:
        // Any other yield leaves the wait as it was.
        break;
    }
    // The request's values are read; the coroutine's stack starts empty for its next resume.
    lua_settop(m_coroutine, 0);
}

void CScriptThread::Update(int elapsedMs) {
    if (m_state != STATE_WAIT_TIME && m_state != STATE_WAIT_TIME_ACTIVATE) {
        return;
    }
    m_waitTimeMs -= elapsedMs;
    if (m_waitTimeMs <= 0) {
        RestoreThis();
        if (m_state == STATE_WAIT_TIME_ACTIVATE) {
            // A stale handle (the object went back to its pool) activates nothing.
            if (CGameObject* object = m_waitObject.Get()) {
                object->SetActive(true);
            }
        }
        if (m_state != STATE_FREE) {
            ResumeCoroutine(0);
        }
    }
    lua_settop(m_host->GetState(), 0);
}

void CScriptThread::Stop() {
    if (m_state == STATE_FREE) {
        m_previousState = STATE_FREE;
        return;
    }
    if (m_resuming) {
        m_stopPending = true;
        return;
    }
    Free();
    m_previousState = STATE_FREE;
}

void CScriptThread::Free() {
    SetState(STATE_FREE);
    m_waitTimeMs = 0;
    m_waitObject.Reset();
    m_stopPending = false;
    m_coroutine = nullptr;
    m_functionKey = -1;
    const int reference = m_coroutineRef;
    m_coroutineRef = -1;
    m_host->ReleaseRef(reference);
}
