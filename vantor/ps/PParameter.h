#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantor::ps {

// The types a model's setting can have.
enum class EParameterType : uint8_t {
    F32,
    I32,
    BOOL,       // one byte
    VECTOR3,    // three floats
    POINTER,    // an address the model reads through
    FORCE_LIST, // the forces model's list of forces
    COLOR,      // a 32-bit colour word, alpha in its highest byte
    MATRIX4,    // sixteen floats
    BOX,        // an axis-aligned box: minimum, then maximum corner
    COUNTED,    // a counted pointer (Ptr) the model holds a reference through
};

// One setting of a model: its name, its type and where it lies in the model's block of settings. Each model
// declares its settings once, in a table of these; the table answers getParameter and the checked writers.
struct SParameterInfo {
    const char* name;
    EParameterType type;
    std::size_t offset;
};

// A setting found by name: its storage and its type; a null address when no model has that name.
struct SParameterRef {
    void* address = nullptr;
    EParameterType type = EParameterType::F32;

    explicit operator bool() const { return address != nullptr; }
};

// The setting of the table named name (compared case-sensitively as a whole string) inside block.
SParameterRef findParameter(std::span<const SParameterInfo> table, void* block, const char* name);

// The parameter type of a C++ value type, for the checked writers.
template <class T> struct ParameterTypeOf;
template <> struct ParameterTypeOf<float> { static constexpr EParameterType value = EParameterType::F32; };
template <> struct ParameterTypeOf<int32_t> { static constexpr EParameterType value = EParameterType::I32; };
template <> struct ParameterTypeOf<bool> { static constexpr EParameterType value = EParameterType::BOOL; };
template <> struct ParameterTypeOf<core::vector3df> {
    static constexpr EParameterType value = EParameterType::VECTOR3;
};
template <> struct ParameterTypeOf<uint32_t> { static constexpr EParameterType value = EParameterType::COLOR; };
template <> struct ParameterTypeOf<core::matrix4> { static constexpr EParameterType value = EParameterType::MATRIX4; };
template <> struct ParameterTypeOf<const void*> { static constexpr EParameterType value = EParameterType::POINTER; };

// Writes value into a found setting when the setting has the value's type; false (nothing written) otherwise.
template <class T> bool writeParameter(const SParameterRef& parameter, const T& value) {
    if (!parameter || parameter.type != ParameterTypeOf<T>::value) {
        return false;
    }
    *static_cast<T*>(parameter.address) = value;
    return true;
}

} // namespace vantor::ps
