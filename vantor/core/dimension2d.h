/*
 * Keeps two extents as a plain value that starts at zero; the area is returned as T and must fit
 * it.
 */
#pragma once

namespace vantor::core {

// A size: width and height.
template <class T> class dimension2d {
public:
    T Width{};
    T Height{};

    constexpr dimension2d() = default;
    constexpr dimension2d(T width, T height) : Width(width), Height(height) {}

    constexpr bool operator==(const dimension2d& other) const = default;

    constexpr T getArea() const { return Width * Height; }
};

} // namespace vantor::core
