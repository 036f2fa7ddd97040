#pragma once

#include <cstddef>

class CScriptSandbox;
struct lua_State;

// A block in which a library function of the sandbox builds a long result before it becomes a Lua string:
// allocated through the sandbox, so that the memory cap counts it, and freed when the block goes (also when
// a Lua error unwinds past it). A block that would pass the cap (or whose size is beyond any block) stops
// the call with the cap's stop.
class CScriptScratch {
public:
    // The size as a number: a result's size may be computed past what size_t holds.
    CScriptScratch(lua_State* state, double bytes);
    ~CScriptScratch();
    CScriptScratch(const CScriptScratch&) = delete;
    CScriptScratch& operator=(const CScriptScratch&) = delete;

    char* Data() { return m_data; }
    size_t Size() const { return m_bytes; }
    // Pushes the block's bytes as a Lua string.
    void Push(lua_State* state) const;

private:
    CScriptSandbox* m_sandbox;
    size_t m_bytes = 0;
    char* m_data = nullptr;
};
