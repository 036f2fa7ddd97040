#pragma once

namespace vantor::core {

// Four components, as shaders and attribute values use them (X, Y, Z, W).
template <class T> class vector4d {
public:
    T X{};
    T Y{};
    T Z{};
    T W{};

    constexpr vector4d() = default;
    constexpr vector4d(T x, T y, T z, T w) : X(x), Y(y), Z(z), W(w) {}

    constexpr bool operator==(const vector4d& other) const = default;
};

using vector4df = vector4d<float>;
using vector4di = vector4d<int>;

} // namespace vantor::core
