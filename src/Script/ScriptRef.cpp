/*
 * Moves a function's registry key from holder to holder, leaving the source empty so that the key
 * is released once; assignment and destruction both release through Reset.
 */
#include "Script/ScriptRef.h"

#include "Script/CScriptManager.h"

#include <utility>

ScriptRef::ScriptRef(ScriptRef&& other) noexcept
    : m_key(std::exchange(other.m_key, kNoFunction)), m_hostSerial(other.m_hostSerial) {}

ScriptRef& ScriptRef::operator=(ScriptRef&& other) noexcept {
    // Without this test a self-move would release the key it is meant to keep.
    if (this != &other) {
        Reset();
        m_key = std::exchange(other.m_key, kNoFunction);
        m_hostSerial = other.m_hostSerial;
    }
    return *this;
}

ScriptRef::~ScriptRef() {
    Reset();
}

void ScriptRef::Reset() {
    if (m_key >= 0) {
        CScriptManager* host = CScriptManager::GetInstance();
        if (host != nullptr && host->GetSerial() == m_hostSerial) {
            host->ReleaseRef(m_key);
        }
    }
    m_key = kNoFunction;
}
