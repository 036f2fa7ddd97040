#pragma once

#include <cstdint>

namespace vantor::io {

// The kind of value an attribute stores, as IAttribute::getType answers it. Each code has a type
// name (IAttribute::getTypeName) that is also the element name of the attribute's XML form.
enum E_ATTRIBUTE_VALUE_TYPE : int32_t {
    EAVT_INT = 0,           // "int"
    EAVT_FLOAT = 1,         // "float"
    EAVT_STRING = 2,        // "string", narrow and wide
    EAVT_BOOL = 3,          // "bool"
    EAVT_ENUM = 4,          // "enum"
    EAVT_COLOR = 5,         // "color"
    EAVT_COLORF = 6,        // "colorf"
    EAVT_VECTOR2D = 7,      // "vector2d"
    EAVT_VECTOR3D = 8,      // "vector3d"
    EAVT_VECTOR4D = 9,      // "vector4d"
    EAVT_VECTOR2DI = 10,    // "vector2di"
    EAVT_VECTOR3DI = 11,    // "vector3di"
    EAVT_VECTOR4DI = 12,    // "vector4di"
    EAVT_RECT = 13,         // "rect"
    EAVT_MATRIX = 14,       // "matrix"
    EAVT_QUATERNION = 15,   // "quaternion"
    EAVT_BBOX = 16,         // "box3d"
    EAVT_PLANE = 17,        // "plane"
    EAVT_TRIANGLE = 18,     // "triangle"
    EAVT_LINE2D = 19,       // "line2d"
    EAVT_LINE3D = 20,       // "line3d"
    EAVT_STRINGWARRAY = 21, // "stringwarray"
    EAVT_FLOATLIST = 22,    // "floatlist"
    EAVT_INTLIST = 23,      // "intlist"
    EAVT_BINARY = 24,       // "binary"
    EAVT_TEXTURE = 25,      // "texture"
    EAVT_LIGHT = 26,        // "light"
    EAVT_USERPOINTER = 27,  // "userPointer"
    // A container's answer when there is no attribute; its type name is "unknown".
    EAVT_UNKNOWN = 29
};

} // namespace vantor::io
