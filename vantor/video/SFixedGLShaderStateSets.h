#pragma once

#include "vantor/video/SFixedGLShaderFragmentState.h"
#include "vantor/video/SFixedGLShaderVertexState.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace vantor::video {

// Fragment states ordered by their hash as an unsigned number, then by their 132 bytes in memcmp order.
struct SFixedGLShaderStateComparator {
    using Entry = std::pair<uint32_t, SFixedGLShaderFragmentState>;
    bool operator()(const Entry& left, const Entry& right) const;
};

// The interned vertex and fragment states of the fixed shaders: one record per distinct state, which never
// moves once made, so that shaders keep pointers to them and the driver compares states by identity.
struct SFixedGLShaderStateSets {
    struct SVertexStateOrder {
        bool operator()(const SFixedGLShaderVertexState& left, const SFixedGLShaderVertexState& right) const {
            return left.bits < right.bits;
        }
    };

    // The record equal to state, made on first use.
    const SFixedGLShaderVertexState& intern(const SFixedGLShaderVertexState& state);
    const SFixedGLShaderFragmentState& intern(const SFixedGLShaderFragmentState& state);

    // The name of the shader of a pair of interned records: their addresses as "%lx_%lx", so that two pairs
    // never share a name.
    static std::string makeShaderName(const SFixedGLShaderVertexState& vertex,
                                      const SFixedGLShaderFragmentState& fragment);

    std::set<SFixedGLShaderVertexState, SVertexStateOrder> vertexStates;
    std::set<SFixedGLShaderStateComparator::Entry, SFixedGLShaderStateComparator> fragmentStates;
};

} // namespace vantor::video
