#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/io/IAttribute.h"

#include <cstddef>
#include <cstdint>

namespace vantor::io {

// An ordered list of named, typed values in a tree of named groups: the medium through which engine
// objects save and load themselves (serializeAttributes / deserializeAttributes), and the content of
// the "attributes" XML form. Every operation works on the current group only. Names are compared
// exactly (case and length); adds never check for an existing name and append at the end, and
// every by-name operation acts on the first attribute of that name. A missing name or an index out
// of range gives the type's default (a setter by name then adds the attribute, a setter by index
// does nothing). The container never converts: a getter of another type answers the attribute's
// own conversion. No operation reports an error.
class IAttributes : public IReferenceCounted {
public:
    // Attributes of the current group; child groups are not counted.
    virtual int32_t getCount() const = 0;
    // Valid while the attribute lives; null when out of range.
    virtual const char* getNameAt(int32_t index) const = 0;
    // EAVT_UNKNOWN when missing.
    virtual E_ATTRIBUTE_VALUE_TYPE getTypeOf(const char* name) const = 0;
    virtual E_ATTRIBUTE_VALUE_TYPE getTypeAt(int32_t index) const = 0;
    // The type name ("vector3d"); "unknown" when missing.
    virtual const wchar_t* getTypeNameOf(const char* name) const = 0;
    virtual const wchar_t* getTypeNameAt(int32_t index) const = 0;
    virtual bool contains(const char* name) const = 0;
    // The first attribute of that name, or -1.
    virtual int32_t indexOf(const char* name) const = 0;
    // Empties the whole container, not only the current group, and makes the root current.
    virtual void clear() = 0;

    // Makes the current group's child of that name current, creating it when missing.
    virtual void openGroup(const char* name) = 0;
    // openGroup of the name followed by the number ("light" and 3 give "light3").
    virtual void openGroupWithNumber(const char* name, int32_t number) = 0;
    // openGroup of "group" followed by the number.
    virtual void openNumberedGroup(int32_t number) = 0;
    // Makes the enclosing group current; at the root it does nothing.
    virtual void closeGroup() = 0;
    virtual int32_t getGroupCount() const = 0;
    // Makes that child group current; an index out of range does nothing.
    virtual void openGroupAt(int32_t index) = 0;
    // The current group's name; empty at the root.
    virtual const core::stringc& getGroupName() const = 0;

    // Int: missing gives 0; from text starts at 0.
    virtual void addInt(const char* name, int32_t value, bool flag = false) = 0;
    virtual void addIntFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setInt(const char* name, int32_t value) = 0;
    virtual int32_t getInt(const char* name) const = 0;
    virtual int32_t getIntAt(int32_t index) const = 0;
    virtual void setIntAt(int32_t index, int32_t value) = 0;

    // Float: missing gives 0; from text starts at 0.
    virtual void addFloat(const char* name, float value, bool flag = false) = 0;
    virtual void addFloatFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setFloat(const char* name, float value) = 0;
    virtual float getFloat(const char* name) const = 0;
    virtual float getFloatAt(int32_t index) const = 0;
    virtual void setFloatAt(int32_t index, float value) = 0;

    // Narrow text (a narrow-mode string attribute); missing gives the empty text. A null text adds
    // an empty one; setString with a null text removes the first attribute of that name, whatever
    // its type. getStringInto copies into a buffer of bufferSize characters, cut to fit and always
    // terminated (nothing is written when the size is 0; a missing name writes only the terminator).
    virtual void addString(const char* name, const char* value, bool flag = false) = 0;
    virtual void setString(const char* name, const char* value) = 0;
    virtual core::stringc getString(const char* name) const = 0;
    virtual void getStringInto(const char* name, char* buffer, std::size_t bufferSize) const = 0;
    virtual core::stringc getStringAt(int32_t index) const = 0;
    virtual void setStringAt(int32_t index, const char* value) = 0;

    // The same for wide texts (a wide-mode string attribute).
    virtual void addStringW(const char* name, const wchar_t* value, bool flag = false) = 0;
    virtual void setStringW(const char* name, const wchar_t* value) = 0;
    virtual core::stringw getStringW(const char* name) const = 0;
    virtual void getStringWInto(const char* name, wchar_t* buffer, std::size_t bufferSize) const = 0;
    virtual core::stringw getStringWAt(int32_t index) const = 0;
    virtual void setStringWAt(int32_t index, const wchar_t* value) = 0;

    // Bytes, kept as hexadecimal text. The getters write at most maxLength bytes; a missing name
    // writes nothing.
    virtual void addBinary(const char* name, const void* bytes, int32_t byteCount, bool flag = false) = 0;
    virtual void addBinaryFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setBinary(const char* name, const void* bytes, int32_t byteCount) = 0;
    virtual void getBinary(const char* name, void* out, int32_t maxLength) const = 0;
    virtual void getBinaryAt(int32_t index, void* out, int32_t maxLength) const = 0;
    virtual void setBinaryAt(int32_t index, const void* bytes, int32_t byteCount) = 0;

    // A list of wide texts, copied in and out; missing gives an empty list.
    virtual void addStringWArray(const char* name, const StringWArray& value, bool flag = false) = 0;
    virtual void setStringWArray(const char* name, const StringWArray& value) = 0;
    virtual StringWArray getStringWArray(const char* name) const = 0;
    virtual StringWArray getStringWArrayAt(int32_t index) const = 0;
    virtual void setStringWArrayAt(int32_t index, const StringWArray& value) = 0;

    // Bool: missing gives false; from text starts at false.
    virtual void addBool(const char* name, bool value, bool flag = false) = 0;
    virtual void addBoolFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setBool(const char* name, bool value) = 0;
    virtual bool getBool(const char* name) const = 0;
    virtual bool getBoolAt(int32_t index) const = 0;
    virtual void setBoolAt(int32_t index, bool value) = 0;

    // A literal out of a null-terminated list of literals owned by the caller (the list may be null).
    // addEnumByIndex selects the literal at the index (the empty text when out of range). getEnum
    // answers the current literal, owned by the attribute, or null when missing. getEnumIndex finds
    // the current literal in the caller's list (exact comparison); -1 when missing, when the list is
    // null or when the literal is not in it. getEnumLiterals replaces out with the attribute's own
    // literal list when the attribute is an enumeration, and leaves it untouched otherwise.
    virtual void addEnum(const char* name, const char* literal, const char* const* literals, bool flag = false) = 0;
    virtual void addEnumByIndex(const char* name, int32_t index, const char* const* literals, bool flag = false) = 0;
    virtual void setEnum(const char* name, const char* literal, const char* const* literals) = 0;
    virtual const char* getEnum(const char* name) const = 0;
    virtual int32_t getEnumIndex(const char* name, const char* const* literals) const = 0;
    virtual int32_t getEnumIndexAt(int32_t index, const char* const* literals) const = 0;
    virtual const char* getEnumAt(int32_t index) const = 0;
    virtual void getEnumLiterals(const char* name, StringCArray& out) const = 0;
    virtual void getEnumLiteralsAt(int32_t index, StringCArray& out) const = 0;
    virtual void setEnumAt(int32_t index, const char* literal, const char* const* literals) = 0;

    // Color: missing gives 0; from text starts at four floats 0.
    // The colour is stored as four floats, each byte times the float nearest 1/255.
    virtual void addColor(const char* name, video::SColor value, bool flag = false) = 0;
    virtual void addColorFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setColor(const char* name, video::SColor value) = 0;
    virtual video::SColor getColor(const char* name) const = 0;
    virtual video::SColor getColorAt(int32_t index) const = 0;
    virtual void setColorAt(int32_t index, video::SColor value) = 0;

    // Colorf: missing gives (0, 0, 0, 1); from text starts at (0, 0, 0, 1).
    virtual void addColorf(const char* name, video::SColorf value, bool flag = false) = 0;
    virtual void addColorfFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setColorf(const char* name, video::SColorf value) = 0;
    virtual video::SColorf getColorf(const char* name) const = 0;
    virtual video::SColorf getColorfAt(int32_t index) const = 0;
    virtual void setColorfAt(int32_t index, video::SColorf value) = 0;

    // Vector2DI: missing gives (0, 0); from text starts at 0.
    virtual void addVector2DI(const char* name, const core::vector2di& value, bool flag = false) = 0;
    virtual void addVector2DIFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setVector2DI(const char* name, const core::vector2di& value) = 0;
    virtual core::vector2di getVector2DI(const char* name) const = 0;
    virtual core::vector2di getVector2DIAt(int32_t index) const = 0;
    virtual void setVector2DIAt(int32_t index, const core::vector2di& value) = 0;

    // Vector3DI: missing gives all 0; from text starts at 0.
    virtual void addVector3DI(const char* name, const core::vector3di& value, bool flag = false) = 0;
    virtual void addVector3DIFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setVector3DI(const char* name, const core::vector3di& value) = 0;
    virtual core::vector3di getVector3DI(const char* name) const = 0;
    virtual core::vector3di getVector3DIAt(int32_t index) const = 0;
    virtual void setVector3DIAt(int32_t index, const core::vector3di& value) = 0;

    // Vector4DI: missing gives all 0; from text starts at 0.
    virtual void addVector4DI(const char* name, const core::vector4di& value, bool flag = false) = 0;
    virtual void addVector4DIFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setVector4DI(const char* name, const core::vector4di& value) = 0;
    virtual core::vector4di getVector4DI(const char* name) const = 0;
    virtual core::vector4di getVector4DIAt(int32_t index) const = 0;
    virtual void setVector4DIAt(int32_t index, const core::vector4di& value) = 0;

    // Vector2D: missing gives (0, 0); from text starts at 0.
    virtual void addVector2D(const char* name, const core::vector2df& value, bool flag = false) = 0;
    virtual void addVector2DFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setVector2D(const char* name, const core::vector2df& value) = 0;
    virtual core::vector2df getVector2D(const char* name) const = 0;
    virtual core::vector2df getVector2DAt(int32_t index) const = 0;
    virtual void setVector2DAt(int32_t index, const core::vector2df& value) = 0;

    // Vector3D: missing gives (0, 0, 0); from text starts at 0.
    virtual void addVector3D(const char* name, const core::vector3df& value, bool flag = false) = 0;
    virtual void addVector3DFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setVector3D(const char* name, const core::vector3df& value) = 0;
    virtual core::vector3df getVector3D(const char* name) const = 0;
    virtual core::vector3df getVector3DAt(int32_t index) const = 0;
    virtual void setVector3DAt(int32_t index, const core::vector3df& value) = 0;

    // Vector4D: missing gives all 0; from text starts at 0.
    virtual void addVector4D(const char* name, const core::vector4df& value, bool flag = false) = 0;
    virtual void addVector4DFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setVector4D(const char* name, const core::vector4df& value) = 0;
    virtual core::vector4df getVector4D(const char* name) const = 0;
    virtual core::vector4df getVector4DAt(int32_t index) const = 0;
    virtual void setVector4DAt(int32_t index, const core::vector4df& value) = 0;

    // Rect: missing gives all 0; from text starts at 0.
    virtual void addRect(const char* name, const core::rect<int32_t>& value, bool flag = false) = 0;
    virtual void addRectFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setRect(const char* name, const core::rect<int32_t>& value) = 0;
    virtual core::rect<int32_t> getRect(const char* name) const = 0;
    virtual core::rect<int32_t> getRectAt(int32_t index) const = 0;
    virtual void setRectAt(int32_t index, const core::rect<int32_t>& value) = 0;

    // Matrix: missing gives the identity; from text starts at the identity.
    virtual void addMatrix(const char* name, const core::matrix4& value, bool flag = false) = 0;
    virtual void addMatrixFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setMatrix(const char* name, const core::matrix4& value) = 0;
    virtual core::matrix4 getMatrix(const char* name) const = 0;
    virtual core::matrix4 getMatrixAt(int32_t index) const = 0;
    virtual void setMatrixAt(int32_t index, const core::matrix4& value) = 0;

    // Quaternion: missing gives (0, 1, 0, 0), not the identity; from text starts at the identity.
    virtual void addQuaternion(const char* name, const core::quaternion& value, bool flag = false) = 0;
    virtual void addQuaternionFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setQuaternion(const char* name, const core::quaternion& value) = 0;
    virtual core::quaternion getQuaternion(const char* name) const = 0;
    virtual core::quaternion getQuaternionAt(int32_t index) const = 0;
    virtual void setQuaternionAt(int32_t index, const core::quaternion& value) = 0;

    // BBox: missing gives all six 0; from text starts at the empty box.
    virtual void addBBox(const char* name, const core::aabbox3df& value, bool flag = false) = 0;
    virtual void addBBoxFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setBBox(const char* name, const core::aabbox3df& value) = 0;
    virtual core::aabbox3df getBBox(const char* name) const = 0;
    virtual core::aabbox3df getBBoxAt(int32_t index) const = 0;
    virtual void setBBoxAt(int32_t index, const core::aabbox3df& value) = 0;

    // Plane: missing gives normal (0, 1, 0), distance -0; from text starts at normal (0, 1, 0), distance -0.
    virtual void addPlane(const char* name, const core::plane3df& value, bool flag = false) = 0;
    virtual void addPlaneFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setPlane(const char* name, const core::plane3df& value) = 0;
    virtual core::plane3df getPlane(const char* name) const = 0;
    virtual core::plane3df getPlaneAt(int32_t index) const = 0;
    virtual void setPlaneAt(int32_t index, const core::plane3df& value) = 0;

    // Triangle: missing gives all nine 0; from text starts at 0.
    virtual void addTriangle(const char* name, const core::triangle3df& value, bool flag = false) = 0;
    virtual void addTriangleFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setTriangle(const char* name, const core::triangle3df& value) = 0;
    virtual core::triangle3df getTriangle(const char* name) const = 0;
    virtual core::triangle3df getTriangleAt(int32_t index) const = 0;
    virtual void setTriangleAt(int32_t index, const core::triangle3df& value) = 0;

    // Line2d: missing gives all 0; from text starts at (0, 0) to (1, 1).
    virtual void addLine2d(const char* name, const core::line2df& value, bool flag = false) = 0;
    virtual void addLine2dFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setLine2d(const char* name, const core::line2df& value) = 0;
    virtual core::line2df getLine2d(const char* name) const = 0;
    virtual core::line2df getLine2dAt(int32_t index) const = 0;
    virtual void setLine2dAt(int32_t index, const core::line2df& value) = 0;

    // Line3d: missing gives all 0; from text starts at (0, 0, 0) to (1, 1, 1).
    virtual void addLine3d(const char* name, const core::line3df& value, bool flag = false) = 0;
    virtual void addLine3dFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setLine3d(const char* name, const core::line3df& value) = 0;
    virtual core::line3df getLine3d(const char* name) const = 0;
    virtual core::line3df getLine3dAt(int32_t index) const = 0;
    virtual void setLine3dAt(int32_t index, const core::line3df& value) = 0;

    // Texture: missing gives null; from text starts at null.
    virtual void addTexture(const char* name, const Ptr<video::ITexture>& value, bool flag = false) = 0;
    virtual void addTextureFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setTexture(const char* name, const Ptr<video::ITexture>& value) = 0;
    virtual Ptr<video::ITexture> getTexture(const char* name) const = 0;
    virtual Ptr<video::ITexture> getTextureAt(int32_t index) const = 0;
    virtual void setTextureAt(int32_t index, const Ptr<video::ITexture>& value) = 0;

    // Light: missing gives null; from text starts at null.
    virtual void addLight(const char* name, const Ptr<video::CLight>& value, bool flag = false) = 0;
    virtual void addLightFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setLight(const char* name, const Ptr<video::CLight>& value) = 0;
    virtual Ptr<video::CLight> getLight(const char* name) const = 0;
    virtual Ptr<video::CLight> getLightAt(int32_t index) const = 0;
    virtual void setLightAt(int32_t index, const Ptr<video::CLight>& value) = 0;

    // UserPointer: missing gives null; from text starts at null.
    // From text the pointer is always null: a file never supplies an address.
    virtual void addUserPointer(const char* name, void* value, bool flag = false) = 0;
    virtual void addUserPointerFromText(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setUserPointer(const char* name, void* value) = 0;
    virtual void* getUserPointer(const char* name) const = 0;
    virtual void* getUserPointerAt(int32_t index) const = 0;
    virtual void setUserPointerAt(int32_t index, void* value) = 0;
};

} // namespace vantor::io
