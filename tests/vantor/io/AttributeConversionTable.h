/*
 * Checks attribute conversions row by row. A test hands each Conversion to checkConversion, which
 * builds a new attribute, runs the setter if the row has one, and compares the text from the row's
 * reader with the expected text. The as... functions are ready-made readers: each calls one getter
 * and passes the result to describe, where the getter's return type picks the overload. Rows share
 * no state, since each one makes its own attribute, so their order doesn't matter.
 */
#pragma once

// Tables of attribute conversions. A row makes an attribute, optionally applies a setter, reads it
// with one getter and states the expected reading as text (see AttributeDescriptions.h).
#include "vantor/io/IAttribute.h"

#include "AttributeDescriptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace attribute_test {

// The label names the row in failure messages. Leaving set empty tests the value exactly as make
// built it.
struct Conversion {
    const char* label;
    std::function<vantor::io::IAttribute*()> make;
    std::function<void(vantor::io::IAttribute&)> set; // may be empty
    std::function<std::string(const vantor::io::IAttribute&)> read;
    std::string expected;
};

// GoogleTest prints a value through its stream operator when it has one, so a parameterized test
// shows the label instead of a dump of the bytes.
inline std::ostream& operator<<(std::ostream& out, const Conversion& conversion) {
    return out << conversion.label;
}

// The Ptr owns what make returns, so the attribute is released when the check ends. EXPECT rather
// than ASSERT lets a caller's loop go on to the remaining rows after a mismatch.
inline void checkConversion(const Conversion& conversion) {
    vantor::Ptr<vantor::io::IAttribute> attribute(conversion.make());
    if (conversion.set) {
        conversion.set(*attribute);
    }
    EXPECT_EQ(conversion.read(*attribute), conversion.expected) << conversion.label;
}

// A setter row's step: sets the attribute from text.
inline std::function<void(vantor::io::IAttribute&)> setText(const char* text) {
    return [text](vantor::io::IAttribute& a) { a.setString(text); };
}

// One reading per getter.
inline std::string asInt(const vantor::io::IAttribute& a) {
    return describe(a.getInt());
}
inline std::string asFloat(const vantor::io::IAttribute& a) {
    return describe(a.getFloat());
}
inline std::string asBool(const vantor::io::IAttribute& a) {
    return describe(a.getBool());
}
inline std::string asString(const vantor::io::IAttribute& a) {
    return describe(a.getString());
}
inline std::string asStringW(const vantor::io::IAttribute& a) {
    return describe(a.getStringW());
}
inline std::string asColor(const vantor::io::IAttribute& a) {
    return describe(a.getColor());
}
inline std::string asColorf(const vantor::io::IAttribute& a) {
    return describe(a.getColorf());
}
inline std::string asVector2D(const vantor::io::IAttribute& a) {
    return describe(a.getVector2D());
}
inline std::string asVector3D(const vantor::io::IAttribute& a) {
    return describe(a.getVector3D());
}
inline std::string asVector4D(const vantor::io::IAttribute& a) {
    return describe(a.getVector4D());
}
inline std::string asVector2DI(const vantor::io::IAttribute& a) {
    return describe(a.getVector2DI());
}
inline std::string asVector3DI(const vantor::io::IAttribute& a) {
    return describe(a.getVector3DI());
}
inline std::string asVector4DI(const vantor::io::IAttribute& a) {
    return describe(a.getVector4DI());
}
inline std::string asRect(const vantor::io::IAttribute& a) {
    return describe(a.getRect());
}
inline std::string asQuaternion(const vantor::io::IAttribute& a) {
    return describe(a.getQuaternion());
}
inline std::string asMatrix(const vantor::io::IAttribute& a) {
    return describe(a.getMatrix());
}
inline std::string asTriangle(const vantor::io::IAttribute& a) {
    return describe(a.getTriangle());
}
inline std::string asLine2d(const vantor::io::IAttribute& a) {
    return describe(a.getLine2d());
}
inline std::string asLine2dI(const vantor::io::IAttribute& a) {
    return describe(a.getLine2dI());
}
inline std::string asLine3d(const vantor::io::IAttribute& a) {
    return describe(a.getLine3d());
}
inline std::string asLine3dI(const vantor::io::IAttribute& a) {
    return describe(a.getLine3dI());
}
inline std::string asIntPair(const vantor::io::IAttribute& a) {
    return describe(a.getIntPair());
}
inline std::string asBBox(const vantor::io::IAttribute& a) {
    return describe(a.getBBox());
}
inline std::string asPlane(const vantor::io::IAttribute& a) {
    return describe(a.getPlane());
}
// The text "<null>" keeps a null enum apart from an empty one, and std::string can't be built from
// a null pointer.
inline std::string asEnum(const vantor::io::IAttribute& a) {
    return a.getEnum() != nullptr ? a.getEnum() : "<null>";
}

} // namespace attribute_test
