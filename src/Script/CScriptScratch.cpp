/*
 * Construction yields the whole block or raises a Lua error; Push copies the bytes, so the block
 * may go afterwards.
 */
#include "Script/CScriptScratch.h"

#include "Script/CScriptSandbox.h"

#include <lua.hpp>

#include <cstdint>

CScriptScratch::CScriptScratch(lua_State* state, double bytes) : m_sandbox(CScriptSandbox::Of(state)) {
    // The negated comparison also refuses NaN, before a cast that would be undefined.
    if (!(bytes < static_cast<double>(SIZE_MAX / 2)) || !m_sandbox->FitsInMemory(static_cast<size_t>(bytes))) {
        m_sandbox->Refuse(state, CScriptSandbox::STOP_MEMORY);
    }
    m_bytes = static_cast<size_t>(bytes);
    if (m_bytes > 0) {
        m_data = static_cast<char*>(m_sandbox->Allocate(nullptr, 0, m_bytes));
        if (m_data == nullptr) {
            m_bytes = 0;
            m_sandbox->Refuse(state, CScriptSandbox::STOP_MEMORY);
        }
    }
}

CScriptScratch::~CScriptScratch() {
    if (m_data != nullptr) {
        // The sandbox subtracts m_bytes from its account, so it must match the allocation.
        m_sandbox->Allocate(m_data, m_bytes, 0);
    }
}

void CScriptScratch::Push(lua_State* state) const {
    lua_pushlstring(state, m_data, m_bytes);
}
