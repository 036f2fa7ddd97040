/*
 * Turns each value type into text through one overload set named describe. Scalars are formatted
 * directly, types with components go through list, and shapes made of points join the texts of
 * their points, so a line from (0, 0) to (1, 2) reads "(0, 0)(1, 2)". The scalar overloads stand
 * before list because its calls on float and int find only functions declared ahead of it.
 */
#pragma once

// Short texts of the attribute value types, so that tables of conversions can state their expected
// results as plain text ("(1, 2, 3)") whatever the type.
#include "vantor/io/IAttribute.h"

#include <cstdio>
#include <string>

namespace attribute_test {

// %g keeps six significant digits and drops trailing zeros: 3.0f gives "3". Floats that differ
// only beyond the sixth digit give equal texts.
inline std::string describe(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

inline std::string describe(int32_t value) {
    return std::to_string(value);
}

inline std::string describe(bool value) {
    return value ? "true" : "false";
}

// The fold over the comma operator runs left to right, so first is true for the opening value only
// and no separator precedes it: list(1, 2) gives "(1, 2)".
template <class... T> std::string list(T... values) {
    std::string text = "(";
    bool first = true;
    ((text += (first ? "" : ", ") + describe(values), first = false), ...);
    return text + ")";
}

inline std::string describe(const vantor::video::SColor& color) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", color.color);
    return text;
}
inline std::string describe(const vantor::video::SColorf& c) {
    return list(c.r, c.g, c.b, c.a);
}
template <class T> std::string describe(const vantor::core::vector2d<T>& v) {
    return list(v.X, v.Y);
}
template <class T> std::string describe(const vantor::core::vector3d<T>& v) {
    return list(v.X, v.Y, v.Z);
}
template <class T> std::string describe(const vantor::core::vector4d<T>& v) {
    return list(v.X, v.Y, v.Z, v.W);
}
inline std::string describe(const vantor::core::rect<int32_t>& r) {
    return list(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y);
}
inline std::string describe(const vantor::core::quaternion& q) {
    return list(q.X, q.Y, q.Z, q.W);
}
inline std::string describe(const vantor::core::matrix4& m) {
    return list(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
}
inline std::string describe(const vantor::core::triangle3df& t) {
    return describe(t.pointA) + describe(t.pointB) + describe(t.pointC);
}
template <class T> std::string describe(const vantor::core::line2d<T>& l) {
    return describe(l.start) + describe(l.end);
}
template <class T> std::string describe(const vantor::core::line3d<T>& l) {
    return describe(l.start) + describe(l.end);
}
inline std::string describe(const vantor::core::aabbox3df& b) {
    return describe(b.MinEdge) + describe(b.MaxEdge);
}
inline std::string describe(const vantor::core::plane3df& p) {
    return describe(p.Normal) + " " + describe(p.D);
}
inline std::string describe(const std::pair<int32_t, int32_t>& p) {
    return list(p.first, p.second);
}
// Passing the size keeps zero bytes inside the text, which a plain C string would cut off.
inline std::string describe(const vantor::core::stringc& text) {
    return std::string(text.data(), text.size());
}
// Each character is cut to a char, so wide characters with the same low byte read alike.
inline std::string describe(const vantor::core::stringw& text) {
    std::string narrow;
    for (const wchar_t c : text) {
        narrow += static_cast<char>(c);
    }
    return narrow;
}

} // namespace attribute_test
