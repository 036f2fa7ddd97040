/*
 * Keeps one shared record per distinct fixed-function state and names shaders after pairs of such
 * records. Fragment states are found by hash first, then by content.
 */
#include "vantor/video/SFixedGLShaderStateSets.h"

#include <cstdio>
#include <cstring>

namespace vantor::video {

bool SFixedGLShaderStateComparator::operator()(const Entry& left, const Entry& right) const {
    if (left.first != right.first) {
        return left.first < right.first;
    }
    // Different states with the same hash stay separate records, because their bytes decide.
    return std::memcmp(&left.second, &right.second, sizeof(SFixedGLShaderFragmentState)) < 0;
}

const SFixedGLShaderVertexState& SFixedGLShaderStateSets::intern(const SFixedGLShaderVertexState& state) {
    // An equal record already present is returned instead; set nodes never move, so the reference
    // outlives later insertions.
    return *vertexStates.insert(state).first;
}

const SFixedGLShaderFragmentState& SFixedGLShaderStateSets::intern(const SFixedGLShaderFragmentState& state) {
    return fragmentStates.emplace(state.getHash(), state).first->second;
}

std::string SFixedGLShaderStateSets::makeShaderName(const SFixedGLShaderVertexState& vertex,
                                                    const SFixedGLShaderFragmentState& fragment) {
    char name[48];
    // Names follow addresses, so equal states that were not interned would get different names.
    std::snprintf(name, sizeof name, "%lx_%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&vertex)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&fragment)));
    return name;
}

} // namespace vantor::video
