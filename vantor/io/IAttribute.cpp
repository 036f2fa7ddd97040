/*
 * Supplies the fallback conversions an attribute class inherits for the kinds of value it does not
 * override. The getters answer constants and the setters drop their argument, so a caller cannot
 * tell from the call that no conversion took place. Text is the exception: getString forwards to
 * the virtual getStringW, and setStringW to the virtual setString, so a class that overrides just
 * getStringW and setString serves both text widths. The only state is the name and the flag, both
 * set at construction.
 */
#include "vantor/io/IAttribute.h"

#include "vantor/io/AttributeText.h"

namespace vantor::io {

// A null name is stored as the empty text, so getName has a valid string to return.
IAttribute::IAttribute(const char* name, bool flag) : m_name(name != nullptr ? name : ""), m_flag(flag) {}

int32_t IAttribute::getInt() const {
    return 0;
}

float IAttribute::getFloat() const {
    return 0.0f;
}

video::SColorf IAttribute::getColorf() const {
    return video::SColorf(1.0f, 1.0f, 1.0f, 1.0f);
}

// Differs from the container's answer for a missing name, which is 0: an attribute that exists but
// has no colour conversion reads as 0xFFFFFFFF.
video::SColor IAttribute::getColor() const {
    return video::SColor(0xFFFFFFFFu);
}

core::stringc IAttribute::getString() const {
    return narrowText(getStringW());
}

// Must not be built on getString, which already calls this method: a class overriding neither
// would recurse without end.
core::stringw IAttribute::getStringW() const {
    return core::stringw();
}

StringWArray IAttribute::getStringWArray() const {
    return StringWArray();
}

bool IAttribute::getBool() const {
    return false;
}

// Leaves the buffer as it was, so a caller that reads it afterwards has to fill it beforehand.
void IAttribute::getBinary(void* /*out*/, int32_t /*maxLength*/) const {}

core::vector3df IAttribute::getVector3D() const {
    return core::vector3df();
}

core::vector4df IAttribute::getVector4D() const {
    return core::vector4df();
}

core::rect<int32_t> IAttribute::getRect() const {
    return core::rect<int32_t>();
}

core::quaternion IAttribute::getQuaternion() const {
    return core::quaternion(0.0f, 0.0f, 0.0f, 1.0f);
}

core::matrix4 IAttribute::getMatrix() const {
    return core::matrix4();
}

core::triangle3df IAttribute::getTriangle() const {
    return core::triangle3df();
}

core::vector2df IAttribute::getVector2D() const {
    return core::vector2df();
}

core::vector2di IAttribute::getVector2DI() const {
    return core::vector2di();
}

core::vector3di IAttribute::getVector3DI() const {
    return core::vector3di();
}

core::vector4di IAttribute::getVector4DI() const {
    return core::vector4di();
}

// Unlike the container's all-zero line for a missing name, this one has distinct end points.
core::line2df IAttribute::getLine2d() const {
    return core::line2df(0.0f, 0.0f, 1.0f, 1.0f);
}

core::line2di IAttribute::getLine2dI() const {
    return core::line2di(0, 0, 1, 1);
}

core::line3df IAttribute::getLine3d() const {
    return core::line3df(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
}

core::line3di IAttribute::getLine3dI() const {
    return core::line3di(0, 0, 0, 1, 1, 1);
}

std::pair<int32_t, int32_t> IAttribute::getIntPair() const {
    return {0, 0};
}

core::aabbox3df IAttribute::getBBox() const {
    return core::aabbox3df::empty();
}

// The distance is negative zero: it compares equal to 0.0f, but its sign bit is set, so a bitwise
// comparison tells them apart.
core::plane3df IAttribute::getPlane() const {
    return core::plane3df(0.0f, 1.0f, 0.0f, -0.0f);
}

Ptr<video::ITexture> IAttribute::getTexture() const {
    return nullptr;
}

Ptr<video::CLight> IAttribute::getLight() const {
    return nullptr;
}

// Null rather than an empty text, so check the result before comparing it as a string.
const char* IAttribute::getEnum() const {
    return nullptr;
}

void* IAttribute::getUserPointer() const {
    return nullptr;
}

void IAttribute::setInt(int32_t /*value*/) {}
void IAttribute::setFloat(float /*value*/) {}
void IAttribute::setString(const char* /*text*/) {}

// The narrowed temporary lives until the end of the full expression, so its pointer is valid only
// during the setString call; an override has to copy the characters it keeps.
void IAttribute::setStringW(const wchar_t* text) {
    setString(narrowText(text).c_str());
}

void IAttribute::setStringWArray(const StringWArray& /*list*/) {}
void IAttribute::setColorf(video::SColorf /*color*/) {}
void IAttribute::setColor(video::SColor /*color*/) {}
void IAttribute::setBool(bool /*value*/) {}
void IAttribute::setBinary(const void* /*bytes*/, int32_t /*count*/) {}
void IAttribute::setVector2D(const core::vector2df& /*value*/) {}
void IAttribute::setVector3D(const core::vector3df& /*value*/) {}
void IAttribute::setVector4D(const core::vector4df& /*value*/) {}
void IAttribute::setRect(const core::rect<int32_t>& /*value*/) {}
void IAttribute::setQuaternion(core::quaternion /*value*/) {}
void IAttribute::setMatrix(const core::matrix4& /*value*/) {}
void IAttribute::setTriangle(const core::triangle3df& /*value*/) {}
void IAttribute::setVector2DI(const core::vector2di& /*value*/) {}
void IAttribute::setVector3DI(const core::vector3di& /*value*/) {}
void IAttribute::setVector4DI(const core::vector4di& /*value*/) {}
void IAttribute::setLine2d(const core::line2df& /*value*/) {}
void IAttribute::setLine2dI(const core::line2di& /*value*/) {}
void IAttribute::setLine3d(const core::line3df& /*value*/) {}
void IAttribute::setLine3dI(const core::line3di& /*value*/) {}
void IAttribute::setIntPair(int32_t /*first*/, int32_t /*second*/) {}
void IAttribute::setBBox(const core::aabbox3df& /*value*/) {}
void IAttribute::setPlane(const core::plane3df& /*value*/) {}
void IAttribute::setUserPointer(void* /*pointer*/) {}
void IAttribute::setEnum(const char* /*literal*/, const char* const* /*literals*/) {}
void IAttribute::setTexture(const Ptr<video::ITexture>& /*texture*/) {}
void IAttribute::setLight(const Ptr<video::CLight>& /*light*/) {}

} // namespace vantor::io
