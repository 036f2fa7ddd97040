#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/SAllocator.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/line2d.h"
#include "vantor/core/line3d.h"
#include "vantor/core/plane3d.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/rect.h"
#include "vantor/core/stringc.h"
#include "vantor/core/triangle3d.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/core/vector4d.h"
#include "vantor/io/E_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/CLight.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SColorf.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vantor::io {

using StringWArray = std::vector<core::stringw, core::SAllocator<core::stringw>>;
using StringCArray = std::vector<core::stringc, core::SAllocator<core::stringc>>;

// One named, typed value of an attribute container. Each class stores one kind of value and
// answers every getter and setter of the interface by converting to or from it; the base
// behaviour below (a fixed default for a getter, nothing for a setter) stands for every kind a
// class does not convert. Getters never change the attribute (the number lists' converted copies
// aside), and no operation reports an error: every conversion has a defined result.
class IAttribute : public IReferenceCounted {
public:
    // The flag is stored for the container's callers; no attribute operation reads it.
    IAttribute(const char* name, bool flag);

    virtual int32_t getInt() const;
    virtual float getFloat() const;
    // (1, 1, 1, 1).
    virtual video::SColorf getColorf() const;
    // Opaque white: all 32 bits set.
    virtual video::SColor getColor() const;
    // getStringW narrowed.
    virtual core::stringc getString() const;
    virtual core::stringw getStringW() const;
    virtual StringWArray getStringWArray() const;
    virtual bool getBool() const;
    // Writes at most maxLength bytes into out; the base writes nothing.
    virtual void getBinary(void* out, int32_t maxLength) const;
    virtual core::vector3df getVector3D() const;
    virtual core::vector4df getVector4D() const;
    virtual core::rect<int32_t> getRect() const;
    // (0, 0, 0, 1).
    virtual core::quaternion getQuaternion() const;
    // The identity.
    virtual core::matrix4 getMatrix() const;
    virtual core::triangle3df getTriangle() const;
    virtual core::vector2df getVector2D() const;
    virtual core::vector2di getVector2DI() const;
    virtual core::vector3di getVector3DI() const;
    virtual core::vector4di getVector4DI() const;
    // The lines default to (0, 0) to (1, 1) and (0, 0, 0) to (1, 1, 1).
    virtual core::line2df getLine2d() const;
    virtual core::line2di getLine2dI() const;
    virtual core::line3df getLine3d() const;
    virtual core::line3di getLine3dI() const;
    virtual std::pair<int32_t, int32_t> getIntPair() const;
    // The empty box: minimum corner at the largest float, maximum corner at its negative.
    virtual core::aabbox3df getBBox() const;
    // Normal (0, 1, 0), distance -0.
    virtual core::plane3df getPlane() const;
    // A new reference for the caller; null by default.
    virtual Ptr<video::ITexture> getTexture() const;
    virtual Ptr<video::CLight> getLight() const;
    // The current literal, owned by the attribute and valid until its value changes; null by default.
    virtual const char* getEnum() const;
    virtual void* getUserPointer() const;

    virtual void setInt(int32_t value);
    virtual void setFloat(float value);
    // A null text counts as empty.
    virtual void setString(const char* text);
    // The text (null counts as empty) narrowed and handed to setString.
    virtual void setStringW(const wchar_t* text);
    virtual void setStringWArray(const StringWArray& list);
    virtual void setColorf(video::SColorf color);
    virtual void setColor(video::SColor color);
    virtual void setBool(bool value);
    virtual void setBinary(const void* bytes, int32_t count);
    virtual void setVector2D(const core::vector2df& value);
    virtual void setVector3D(const core::vector3df& value);
    virtual void setVector4D(const core::vector4df& value);
    virtual void setRect(const core::rect<int32_t>& value);
    virtual void setQuaternion(core::quaternion value);
    virtual void setMatrix(const core::matrix4& value);
    virtual void setTriangle(const core::triangle3df& value);
    virtual void setVector2DI(const core::vector2di& value);
    virtual void setVector3DI(const core::vector3di& value);
    virtual void setVector4DI(const core::vector4di& value);
    virtual void setLine2d(const core::line2df& value);
    virtual void setLine2dI(const core::line2di& value);
    virtual void setLine3d(const core::line3df& value);
    virtual void setLine3dI(const core::line3di& value);
    virtual void setIntPair(int32_t first, int32_t second);
    virtual void setBBox(const core::aabbox3df& value);
    virtual void setPlane(const core::plane3df& value);
    virtual void setUserPointer(void* pointer);
    // literals is a null-terminated array of texts owned by the caller; it may be null.
    virtual void setEnum(const char* literal, const char* const* literals);
    virtual void setTexture(const Ptr<video::ITexture>& texture);
    virtual void setLight(const Ptr<video::CLight>& light);

    virtual E_ATTRIBUTE_VALUE_TYPE getType() const = 0;
    // A constant wide text, also the element name of the attribute's XML form.
    virtual const wchar_t* getTypeName() const = 0;

    const core::stringc& getName() const { return m_name; }
    bool getFlag() const { return m_flag; }

private:
    core::stringc m_name;
    bool m_flag;
};

} // namespace vantor::io
