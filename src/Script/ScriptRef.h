#pragma once

#include <cstdint>

class CScriptManager;

// A key of a script function in the registry of the host's Lua state, released with its holder. A key
// made by one host is never released into another: once its host has shut down the key is only a
// number. The key of "no function" is -1.
class ScriptRef {
public:
    static constexpr int kNoFunction = -1;

    ScriptRef() = default;
    ScriptRef(ScriptRef&& other) noexcept;
    ScriptRef& operator=(ScriptRef&& other) noexcept;
    ScriptRef(const ScriptRef&) = delete;
    ScriptRef& operator=(const ScriptRef&) = delete;
    ~ScriptRef();

    // The key as the host's thread operations take it.
    int Get() const { return m_key; }
    bool IsFunction() const { return m_key >= 0; }
    // Releases the key now; the ref then names no function.
    void Reset();

private:
    friend class CScriptManager;
    ScriptRef(int key, uint32_t hostSerial) : m_key(key), m_hostSerial(hostSerial) {}

    int m_key = kNoFunction;
    uint32_t m_hostSerial = 0;
};
