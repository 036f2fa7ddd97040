#pragma once

#include "vantor/io/IAttribute.h"

#include <initializer_list>

namespace vantor::io {

// A fixed number of components stored as floats or as integers: the one implementation behind the
// colour, vector, rectangle, matrix, quaternion, box, plane, triangle and line attributes, which
// only fix the count, the storage and their type, and add a few conversions of their own.
//
// A component is read as a float (integers converted) or as an integer (floats truncated toward
// zero, saturated, NaN 0); a component at or beyond the count reads 0. Every typed setter first
// zeroes all components, then stores its numbers from component 0 on, dropping what does not fit.
// The text form is the components joined by ", ", floats with six significant digits and integers
// as "%d"; reading a text takes its numbers in order, whatever separates them.
class CNumbersAttribute : public IAttribute {
public:
    using FloatList = std::vector<float, core::SAllocator<float>>;
    using IntList = std::vector<int32_t, core::SAllocator<int32_t>>;

    // Float storage, one component per value.
    CNumbersAttribute(const char* name, std::initializer_list<float> values, bool flag);
    // Integer storage, one component per value.
    CNumbersAttribute(const char* name, std::initializer_list<int32_t> values, bool flag);

    int32_t getInt() const override { return intAt(0); }
    float getFloat() const override { return floatAt(0); }
    // True when any component is not 0.
    bool getBool() const override;
    // Float components as stored, integer components divided by 255; a missing alpha is 0.
    video::SColorf getColorf() const override;
    // getColorf's channels times 255, truncated and cut to their low 8 bits (not clamped).
    video::SColor getColor() const override;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    core::vector2df getVector2D() const override;
    core::vector3df getVector3D() const override;
    core::vector4df getVector4D() const override;
    core::vector2di getVector2DI() const override;
    core::vector3di getVector3DI() const override;
    core::vector4di getVector4DI() const override;
    // The lower-right corner repeats the upper-left one for components that do not exist.
    core::rect<int32_t> getRect() const override;
    core::quaternion getQuaternion() const override;
    // The identity with its first elements replaced by the components.
    core::matrix4 getMatrix() const override;
    core::triangle3df getTriangle() const override;
    core::line2df getLine2d() const override;
    core::line3df getLine3d() const override;
    core::aabbox3df getBBox() const override;
    core::plane3df getPlane() const override;

    // Every component becomes the value (no zeroing first).
    void setInt(int32_t value) override;
    void setFloat(float value) override;
    void setBool(bool value) override { setInt(value ? 1 : 0); }
    // Integer storage takes each channel times 255, truncated.
    void setColorf(video::SColorf color) override;
    // Float storage takes each channel divided by 255, integer storage 0 to 255.
    void setColor(video::SColor color) override;
    void setString(const char* text) override;
    void setVector2D(const core::vector2df& value) override;
    void setVector3D(const core::vector3df& value) override;
    void setVector4D(const core::vector4df& value) override;
    void setVector2DI(const core::vector2di& value) override;
    void setVector3DI(const core::vector3di& value) override;
    void setVector4DI(const core::vector4di& value) override;
    void setRect(const core::rect<int32_t>& value) override;
    void setQuaternion(core::quaternion value) override;
    void setMatrix(const core::matrix4& value) override;
    void setTriangle(const core::triangle3df& value) override;
    void setLine2d(const core::line2df& value) override;
    void setLine2dI(const core::line2di& value) override;
    void setLine3d(const core::line3df& value) override;
    void setIntPair(int32_t first, int32_t second) override;
    void setBBox(const core::aabbox3df& value) override;
    void setPlane(const core::plane3df& value) override;

    // "floatlist" or "intlist" for a plain list; the typed attributes answer their own.
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return m_isFloatList ? EAVT_FLOATLIST : EAVT_INTLIST; }
    const wchar_t* getTypeName() const override { return m_isFloatList ? L"floatlist" : L"intlist"; }

    // All components, converted to the kind asked for.
    virtual FloatList getFloatList() const;
    virtual IntList getIntList() const;
    // Zeroes all components, then stores the list's first entries (as many as there are components).
    virtual void setFloatList(const FloatList& values);
    virtual void setIntList(const IntList& values);
    virtual bool isFloat() const { return m_isFloatList; }

    uint32_t getComponentCount() const { return m_componentCount; }

protected:
    float floatAt(uint32_t index) const;
    int32_t intAt(uint32_t index) const;
    // Zeroes every component.
    void clearComponents();
    // Zeroes every component, then stores the values from component 0 on, as far as they fit.
    void setComponents(std::initializer_list<float> values);
    void setComponents(std::initializer_list<int32_t> values);
    void storeFloat(uint32_t index, float value);
    void storeInt(uint32_t index, int32_t value);

private:
    // The components live in one of the two lists, the other stays empty.
    IntList m_intValues;
    FloatList m_floatValues;
    uint32_t m_componentCount;
    bool m_isFloatList;
};

} // namespace vantor::io
