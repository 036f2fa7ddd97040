/*
 * Keeps a fixed table of search parameters by index: storing replaces the whole slot and marks it
 * set, and reading gives null for a slot without that mark.
 */
#include "Multiplayer/CLobbyParameterAndQuery.h"

bool CLobbyParameterAndQuery::SetParameter(int32_t index, int32_t kind, const std::string& text) {
    if (index < 0 || index >= kParameterCount) {
        return false;
    }
    m_parameters[static_cast<size_t>(index)] = {true, kind, text};
    return true;
}

const CLobbyParameterAndQuery::SParameter* CLobbyParameterAndQuery::GetParameter(int32_t index) const {
    if (index < 0 || index >= kParameterCount || !m_parameters[static_cast<size_t>(index)].set) {
        return nullptr;
    }
    return &m_parameters[static_cast<size_t>(index)];
}
