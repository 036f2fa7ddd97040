// Records the OpenGL ES calls an engine module makes, arguments and all, and replays them on the real entry
// points: what the calls alone cost on a real context, without the module that chose them. A benchmark
// subtracts that from the module's own time on the same context to get the module's cost per call.
#pragma once

#include "vantor/video/detail/SGLFunctions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace vesk::bench {

// One recorded call: its arguments, one word each, and the data the uniform arrays point at, copied when
// the call was made.
struct SRecordedCall {
    static constexpr std::size_t kArgumentWords = 10;
    static constexpr std::size_t kDataBytes = 64;

    void (*replay)(const SRecordedCall& call, const vantor::video::detail::SGLFunctions& functions) = nullptr;
    uint64_t arguments[kArgumentWords];
    alignas(8) unsigned char data[kDataBytes];
};

struct SCallRecording {
    static inline std::vector<SRecordedCall> calls;
};

template <auto Member, auto Other> constexpr bool isEntry() {
    if constexpr (std::is_same_v<decltype(Member), decltype(Other)>) {
        return Member == Other;
    } else {
        return false;
    }
}

// The floats or ints that a uniform array call points at, which the caller may change after the call;
// every other pointer argument is kept as it is (buffer offsets, or data that stays put).
template <auto Member> constexpr std::size_t uniformComponents() {
    using F = vantor::video::detail::SGLFunctions;
    if constexpr (isEntry<Member, &F::uniform1fv>() || isEntry<Member, &F::uniform1iv>()) {
        return 1;
    } else if constexpr (isEntry<Member, &F::uniform2fv>() || isEntry<Member, &F::uniform2iv>()) {
        return 2;
    } else if constexpr (isEntry<Member, &F::uniform3fv>() || isEntry<Member, &F::uniform3iv>()) {
        return 3;
    } else if constexpr (isEntry<Member, &F::uniform4fv>() || isEntry<Member, &F::uniform4iv>() ||
                         isEntry<Member, &F::uniformMatrix2fv>()) {
        return 4;
    } else if constexpr (isEntry<Member, &F::uniformMatrix3fv>()) {
        return 9;
    } else if constexpr (isEntry<Member, &F::uniformMatrix4fv>()) {
        return 16;
    } else {
        return 0;
    }
}

template <auto Member, class = decltype(Member)> struct SRecordingEntry;

template <auto Member, class Result, class... Arguments>
struct SRecordingEntry<Member, Result (*vantor::video::detail::SGLFunctions::*)(Arguments...)> {
    static_assert(sizeof...(Arguments) <= SRecordedCall::kArgumentWords && ((sizeof(Arguments) <= 8) && ...));
    static constexpr std::size_t kComponents = uniformComponents<Member>();
    static constexpr std::size_t kLast = sizeof...(Arguments) - 1;

    static Result call(Arguments... arguments) {
        SRecordedCall& recorded = SCallRecording::calls.emplace_back();
        recorded.replay = &replay;
        std::size_t word = 0;
        ((std::memcpy(&recorded.arguments[word++], &arguments, sizeof arguments)), ...);
        if constexpr (kComponents != 0) {
            // The count is the second argument of every uniform array call; the pointer the last.
            GLsizei count = 0;
            std::memcpy(&count, &recorded.arguments[1], sizeof count);
            const void* source = nullptr;
            std::memcpy(&source, &recorded.arguments[kLast], sizeof source);
            const std::size_t bytes = static_cast<std::size_t>(count) * kComponents * 4;
            if (source != nullptr && bytes <= SRecordedCall::kDataBytes) {
                std::memcpy(recorded.data, source, bytes);
            }
        }
        if constexpr (!std::is_void_v<Result>) {
            return Result{};
        }
    }

    template <class T, std::size_t I> static T argument(const SRecordedCall& recorded) {
        if constexpr (kComponents != 0 && I == kLast) {
            return reinterpret_cast<T>(recorded.data);
        } else {
            T value;
            std::memcpy(&value, &recorded.arguments[I], sizeof value);
            return value;
        }
    }

    template <std::size_t... I>
    static void replayWith(const SRecordedCall& recorded, const vantor::video::detail::SGLFunctions& functions,
                           std::index_sequence<I...>) {
        (functions.*Member)(argument<Arguments, I>(recorded)...);
    }

    static void replay(const SRecordedCall& recorded, const vantor::video::detail::SGLFunctions& functions) {
        replayWith(recorded, functions, std::index_sequence_for<Arguments...>{});
    }
};

struct SRecordingInstaller {
    vantor::video::detail::SGLFunctions& functions;

    template <auto Member> void entry(const char*, const char*) {
        if (functions.*Member != nullptr) {
            functions.*Member = &SRecordingEntry<Member>::call;
        }
    }
};

// While it lives, the entry points record instead of calling OpenGL.
class CRecordingEntryPoints {
public:
    explicit CRecordingEntryPoints(vantor::video::detail::SGLFunctions& functions)
        : m_functions(functions), m_saved(functions) {
        SRecordingInstaller installer{functions};
        vantor::video::detail::SGLFunctions::visitEntryPoints(installer);
        SCallRecording::calls.clear();
    }
    ~CRecordingEntryPoints() { m_functions = m_saved; }
    CRecordingEntryPoints(const CRecordingEntryPoints&) = delete;
    CRecordingEntryPoints& operator=(const CRecordingEntryPoints&) = delete;

private:
    vantor::video::detail::SGLFunctions& m_functions;
    vantor::video::detail::SGLFunctions m_saved;
};

// Makes the recorded calls again, in order, on the given entry points.
inline void replayCalls(const std::vector<SRecordedCall>& calls, const vantor::video::detail::SGLFunctions& functions) {
    for (const SRecordedCall& call : calls) {
        call.replay(call, functions);
    }
}

} // namespace vesk::bench
