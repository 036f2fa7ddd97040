// A driver over the OpenGL ES 2.0 template whose entry points only count their calls, for benchmarks that
// measure the GL calls an engine module issues and the CPU time it spends itself.
#pragma once

#include "vantor/video/CGLDriverStandIn.h"

#include <cstdint>
#include <type_traits>

namespace vesk::bench {

// Every entry point adds one to the call counter and answers zero.
struct SCallCounter {
    static inline uint64_t calls = 0;
};

template <auto Member, class = decltype(Member)> struct SCountingEntry;

template <auto Member, class Result, class... Arguments>
struct SCountingEntry<Member, Result (*vantor::video::detail::SGLFunctions::*)(Arguments...)> {
    static Result call(Arguments...) {
        ++SCallCounter::calls;
        if constexpr (!std::is_void_v<Result>) {
            return Result{};
        }
    }
};

struct SCountingInstaller {
    vantor::video::detail::SGLFunctions& functions;

    template <auto Member> void entry(const char*, const char*) { functions.*Member = &SCountingEntry<Member>::call; }
};

// While it lives, the driver's entry points only count.
class CCountingEntryPoints {
public:
    explicit CCountingEntryPoints(vantor::video::detail::SGLFunctions& functions)
        : m_functions(functions), m_saved(functions) {
        SCountingInstaller installer{functions};
        vantor::video::detail::SGLFunctions::visitEntryPoints(installer);
        SCallCounter::calls = 0;
    }
    ~CCountingEntryPoints() { m_functions = m_saved; }
    CCountingEntryPoints(const CCountingEntryPoints&) = delete;
    CCountingEntryPoints& operator=(const CCountingEntryPoints&) = delete;

private:
    vantor::video::detail::SGLFunctions& m_functions;
    vantor::video::detail::SGLFunctions m_saved;
};

class CCountingGLFunctionPointerSet {
public:
    static constexpr bool kFixedFunction = false;

    static vantor::video::detail::SGLFunctions& functions() {
        static vantor::video::detail::SGLFunctions table = [] {
            vantor::video::detail::SGLFunctions counting;
            SCountingInstaller installer{counting};
            vantor::video::detail::SGLFunctions::visitEntryPoints(installer);
            return counting;
        }();
        return table;
    }
};

// The template over the counting set, with the capabilities of an OpenGL ES 2.0 device.
class CCountingDriver final : public vantor::video::CGLDriverStandIn<CCountingDriver, CCountingGLFunctionPointerSet> {
public:
    CCountingDriver() : CGLDriverStandIn(nullptr) {
        for (const int bit : {0, 1, 2, 4, 5, 6, 8, 12, 18, 19, 25, 26, 28, 31}) {
            m_capabilities.set(static_cast<std::size_t>(bit));
        }
    }
    bool initialiseVersion(uint32_t) { return true; }
    int getLightLimit() const { return 8; }
    void postInitialise() {}
    void bindVertexAttributes(const vantor::video::CVertexStreams* /*streams*/, const uint8_t* /*map*/) {}
};

} // namespace vesk::bench
