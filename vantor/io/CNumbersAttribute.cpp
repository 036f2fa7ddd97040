/*
 * Converts a fixed number of components to and from the engine's value types. One of the two lists
 * holds the data, chosen at construction; floatAt and intAt hide that choice from the typed
 * getters, storeFloat and storeInt from the setters. Because these four check the index against
 * the component count, a getter may ask for more components than exist and a setter may offer more
 * than fit. Setters that take a whole value clear first, so nothing of the old value survives,
 * while setInt and setFloat overwrite every component.
 */
#include "vantor/io/CNumbersAttribute.h"

#include "vantor/core/fast_atof.h"
#include "vantor/io/AttributeText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace vantor::io {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when the text from begin to end is an optional '-' and digits only: an integer text that
// an integer component takes exactly rather than through a float.
bool isIntegerText(const char* begin, const char* end) {
    const char* p = *begin == '-' ? begin + 1 : begin;
    // Rejects a lone '-', which has no digits; all_of would answer true for the empty range.
    if (p == end) {
        return false;
    }
    return std::all_of(p, end, isDigit);
}

int32_t parseIntegerText(const char* begin) {
    // strtoll sets errno when the number overflows; restoring it keeps reading an attribute from
    // disturbing a caller's own errno check.
    const int savedErrno = errno;
    // Stops at the first non-digit by itself, so no end pointer is needed. Overflow saturates here
    // and then again in the clamp: "3000000000" becomes 2147483647.
    const long long value = std::strtoll(begin, nullptr, 10);
    errno = savedErrno;
    return static_cast<int32_t>(
        std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// The count is taken from the initial values and stays equal to the size of the list in use, which
// makes the index checks below sufficient.
CNumbersAttribute::CNumbersAttribute(const char* name, std::initializer_list<float> values, bool flag)
    : IAttribute(name, flag), m_floatValues(values), m_componentCount(static_cast<uint32_t>(values.size())),
      m_isFloatList(true) {}

CNumbersAttribute::CNumbersAttribute(const char* name, std::initializer_list<int32_t> values, bool flag)
    : IAttribute(name, flag), m_intValues(values), m_componentCount(static_cast<uint32_t>(values.size())),
      m_isFloatList(false) {}

float CNumbersAttribute::floatAt(uint32_t index) const {
    if (index >= m_componentCount) {
        return 0.0f;
    }
    return m_isFloatList ? m_floatValues[index] : static_cast<float>(m_intValues[index]);
}

int32_t CNumbersAttribute::intAt(uint32_t index) const {
    if (index >= m_componentCount) {
        return 0;
    }
    return m_isFloatList ? truncateToInt(m_floatValues[index]) : m_intValues[index];
}

void CNumbersAttribute::clearComponents() {
    // The unused list is empty, so filling both needs no test of the storage kind.
    std::fill(m_floatValues.begin(), m_floatValues.end(), 0.0f);
    std::fill(m_intValues.begin(), m_intValues.end(), 0);
}

void CNumbersAttribute::storeFloat(uint32_t index, float value) {
    // Dropping the surplus here lets setters pass all their numbers without knowing the count: a
    // 3D vector stored in two components loses its z.
    if (index >= m_componentCount) {
        return;
    }
    if (m_isFloatList) {
        m_floatValues[index] = value;
    } else {
        m_intValues[index] = truncateToInt(value);
    }
}

void CNumbersAttribute::storeInt(uint32_t index, int32_t value) {
    if (index >= m_componentCount) {
        return;
    }
    if (m_isFloatList) {
        m_floatValues[index] = static_cast<float>(value);
    } else {
        m_intValues[index] = value;
    }
}

void CNumbersAttribute::setComponents(std::initializer_list<float> values) {
    // Clearing first zeroes the components the values don't reach: (5, 6) stored over 1, 2, 3, 4
    // leaves 5, 6, 0, 0.
    clearComponents();
    uint32_t index = 0;
    for (const float value : values) {
        storeFloat(index++, value);
    }
}

void CNumbersAttribute::setComponents(std::initializer_list<int32_t> values) {
    clearComponents();
    uint32_t index = 0;
    for (const int32_t value : values) {
        storeInt(index++, value);
    }
}

bool CNumbersAttribute::getBool() const {
    for (uint32_t i = 0; i < m_componentCount; ++i) {
        // Tests the stored numbers rather than intAt, which would truncate 0.5 to 0 and answer
        // false.
        if (m_isFloatList ? m_floatValues[i] != 0.0f : m_intValues[i] != 0) {
            return true;
        }
    }
    return false;
}

video::SColorf CNumbersAttribute::getColorf() const {
    float channels[4];
    for (uint32_t i = 0; i < 4; ++i) {
        // Only an existing integer component is scaled, so 255 reads as 1.0; a missing one takes
        // the floatAt branch and reads 0.
        channels[i] = m_isFloatList || i >= m_componentCount ? floatAt(i) : static_cast<float>(intAt(i)) / 255.0f;
    }
    return video::SColorf(channels[0], channels[1], channels[2], channels[3]);
}

video::SColor CNumbersAttribute::getColor() const {
    const video::SColorf color = getColorf();
    // The mask wraps values outside 0 to 255: a channel of 1.5 gives 382.5, truncates to 382 and
    // ends as 126.
    const auto channel = [](float value) { return static_cast<uint32_t>(truncateToInt(value * 255.0f)) & 0xFF; };
    return video::SColor(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

core::stringc CNumbersAttribute::getString() const {
    core::stringc text;
    for (uint32_t i = 0; i < m_componentCount; ++i) {
        if (i > 0) {
            text += ", ";
        }
        // setString skips the separator and reads the numbers back in the same order; floats
        // return only as precisely as their printed digits.
        text += m_isFloatList ? formatFloat(m_floatValues[i]) : formatInt(m_intValues[i]);
    }
    return text;
}

core::stringw CNumbersAttribute::getStringW() const {
    return widenText(getString());
}

core::vector2df CNumbersAttribute::getVector2D() const {
    return {floatAt(0), floatAt(1)};
}

core::vector3df CNumbersAttribute::getVector3D() const {
    return {floatAt(0), floatAt(1), floatAt(2)};
}

core::vector4df CNumbersAttribute::getVector4D() const {
    return {floatAt(0), floatAt(1), floatAt(2), floatAt(3)};
}

core::vector2di CNumbersAttribute::getVector2DI() const {
    return {intAt(0), intAt(1)};
}

core::vector3di CNumbersAttribute::getVector3DI() const {
    return {intAt(0), intAt(1), intAt(2)};
}

core::vector4di CNumbersAttribute::getVector4DI() const {
    return {intAt(0), intAt(1), intAt(2), intAt(3)};
}

core::rect<int32_t> CNumbersAttribute::getRect() const {
    // With only components 3 and 4 the result is the rectangle 3, 4, 3, 4 of zero extent, instead
    // of one whose lower-right corner falls to 0, 0.
    return {intAt(0), intAt(1), m_componentCount > 2 ? intAt(2) : intAt(0), m_componentCount > 3 ? intAt(3) : intAt(1)};
}

core::quaternion CNumbersAttribute::getQuaternion() const {
    return {floatAt(0), floatAt(1), floatAt(2), floatAt(3)};
}

core::matrix4 CNumbersAttribute::getMatrix() const {
    core::matrix4 matrix;
    // The loop ends at the component count because floatAt answers 0 beyond it, which would wipe
    // out the identity's remaining diagonal; the cap of 16 keeps longer lists inside the matrix.
    for (uint32_t i = 0; i < std::min<uint32_t>(m_componentCount, 16); ++i) {
        matrix[static_cast<int>(i)] = floatAt(i);
    }
    return matrix;
}

core::triangle3df CNumbersAttribute::getTriangle() const {
    return {{floatAt(0), floatAt(1), floatAt(2)},
            {floatAt(3), floatAt(4), floatAt(5)},
            {floatAt(6), floatAt(7), floatAt(8)}};
}

core::line2df CNumbersAttribute::getLine2d() const {
    return {floatAt(0), floatAt(1), floatAt(2), floatAt(3)};
}

core::line3df CNumbersAttribute::getLine3d() const {
    return {floatAt(0), floatAt(1), floatAt(2), floatAt(3), floatAt(4), floatAt(5)};
}

core::aabbox3df CNumbersAttribute::getBBox() const {
    return {{floatAt(0), floatAt(1), floatAt(2)}, {floatAt(3), floatAt(4), floatAt(5)}};
}

core::plane3df CNumbersAttribute::getPlane() const {
    return {floatAt(0), floatAt(1), floatAt(2), floatAt(3)};
}

void CNumbersAttribute::setInt(int32_t value) {
    // Writes every component, unlike the typed setters, which start at component 0 and leave the
    // rest 0: setInt(3) on three components gives 3, 3, 3.
    for (uint32_t i = 0; i < m_componentCount; ++i) {
        storeInt(i, value);
    }
}

void CNumbersAttribute::setFloat(float value) {
    for (uint32_t i = 0; i < m_componentCount; ++i) {
        storeFloat(i, value);
    }
}

void CNumbersAttribute::setColorf(video::SColorf color) {
    if (m_isFloatList) {
        setComponents({color.r, color.g, color.b, color.a});
    } else {
        // Channels are not limited to 255: 2.0 is stored as 510, which getColorf divides back to
        // 2.0.
        setComponents({truncateToInt(color.r * 255.0f), truncateToInt(color.g * 255.0f),
                       truncateToInt(color.b * 255.0f), truncateToInt(color.a * 255.0f)});
    }
}

void CNumbersAttribute::setColor(video::SColor color) {
    // Float storage needs the division because getColorf returns float components unscaled; 51 is
    // stored as 0.2.
    if (m_isFloatList) {
        setComponents({static_cast<float>(color.getRed()) / 255.0f, static_cast<float>(color.getGreen()) / 255.0f,
                       static_cast<float>(color.getBlue()) / 255.0f, static_cast<float>(color.getAlpha()) / 255.0f});
    } else {
        setComponents({static_cast<int32_t>(color.getRed()), static_cast<int32_t>(color.getGreen()),
                       static_cast<int32_t>(color.getBlue()), static_cast<int32_t>(color.getAlpha())});
    }
}

void CNumbersAttribute::setString(const char* text) {
    // Runs before the null test, so a null text zeroes the components just as a text without
    // numbers does.
    clearComponents();
    if (text == nullptr) {
        return;
    }
    // Every character that can not start a number ('-' or a digit) separates numbers.
    const char* p = text;
    for (uint32_t index = 0; index < m_componentCount;) {
        while (*p != '\0' && *p != '-' && !isDigit(*p)) {
            ++p;
        }
        if (*p == '\0') {
            // The text ran out of numbers; the components not reached keep the 0 from the clearing
            // above.
            return;
        }
        float value = 0.0f;
        const char* end = core::fast_atof_move(p, value);
        // Whole numbers skip the float, which holds integers exactly only up to 2^24: "16777217"
        // would come back as 16777216. A text such as "2.9" goes through storeFloat and is
        // truncated to 2.
        if (!m_isFloatList && isIntegerText(p, end)) {
            storeInt(index, parseIntegerText(p));
        } else {
            storeFloat(index, value);
        }
        ++index;
        // A lone '-' is read as 0 and consumed like a number.
        p = end > p ? end : p + 1;
    }
}

void CNumbersAttribute::setVector2D(const core::vector2df& value) {
    setComponents({value.X, value.Y});
}

void CNumbersAttribute::setVector3D(const core::vector3df& value) {
    setComponents({value.X, value.Y, value.Z});
}

void CNumbersAttribute::setVector4D(const core::vector4df& value) {
    setComponents({value.X, value.Y, value.Z, value.W});
}

void CNumbersAttribute::setVector2DI(const core::vector2di& value) {
    // The integer members select the int32_t overload, so integer storage receives them without a
    // detour through float.
    setComponents({value.X, value.Y});
}

void CNumbersAttribute::setVector3DI(const core::vector3di& value) {
    setComponents({value.X, value.Y, value.Z});
}

void CNumbersAttribute::setVector4DI(const core::vector4di& value) {
    setComponents({value.X, value.Y, value.Z, value.W});
}

void CNumbersAttribute::setRect(const core::rect<int32_t>& value) {
    setComponents(
        {value.UpperLeftCorner.X, value.UpperLeftCorner.Y, value.LowerRightCorner.X, value.LowerRightCorner.Y});
}

void CNumbersAttribute::setQuaternion(core::quaternion value) {
    setComponents({value.X, value.Y, value.Z, value.W});
}

void CNumbersAttribute::setMatrix(const core::matrix4& value) {
    clearComponents();
    // Always offers sixteen elements: a shorter list keeps the leading ones, and a longer one has
    // zeros after element 15 from the clearing.
    for (uint32_t i = 0; i < 16; ++i) {
        storeFloat(i, value[static_cast<int>(i)]);
    }
}

void CNumbersAttribute::setTriangle(const core::triangle3df& value) {
    setComponents({value.pointA.X, value.pointA.Y, value.pointA.Z, value.pointB.X, value.pointB.Y, value.pointB.Z,
                   value.pointC.X, value.pointC.Y, value.pointC.Z});
}

void CNumbersAttribute::setLine2d(const core::line2df& value) {
    setComponents({value.start.X, value.start.Y, value.end.X, value.end.Y});
}

void CNumbersAttribute::setLine2dI(const core::line2di& value) {
    setComponents({value.start.X, value.start.Y, value.end.X, value.end.Y});
}

void CNumbersAttribute::setLine3d(const core::line3df& value) {
    setComponents({value.start.X, value.start.Y, value.start.Z, value.end.X, value.end.Y, value.end.Z});
}

void CNumbersAttribute::setIntPair(int32_t first, int32_t second) {
    setComponents({first, second});
}

void CNumbersAttribute::setBBox(const core::aabbox3df& value) {
    setComponents(
        {value.MinEdge.X, value.MinEdge.Y, value.MinEdge.Z, value.MaxEdge.X, value.MaxEdge.Y, value.MaxEdge.Z});
}

void CNumbersAttribute::setPlane(const core::plane3df& value) {
    // The normal comes first and the distance last, the order getPlane reads them in.
    setComponents({value.Normal.X, value.Normal.Y, value.Normal.Z, value.D});
}

CNumbersAttribute::FloatList CNumbersAttribute::getFloatList() const {
    // Returns a fresh list of exactly the component count, so changing it does not affect the
    // attribute.
    FloatList list(m_componentCount);
    for (uint32_t i = 0; i < m_componentCount; ++i) {
        list[i] = floatAt(i);
    }
    return list;
}

CNumbersAttribute::IntList CNumbersAttribute::getIntList() const {
    IntList list(m_componentCount);
    for (uint32_t i = 0; i < m_componentCount; ++i) {
        list[i] = intAt(i);
    }
    return list;
}

void CNumbersAttribute::setFloatList(const FloatList& values) {
    clearComponents();
    // Both bounds are needed: extra entries are ignored, and a list of two stored in three
    // components leaves the third 0.
    for (uint32_t i = 0; i < m_componentCount && i < values.size(); ++i) {
        storeFloat(i, values[i]);
    }
}

void CNumbersAttribute::setIntList(const IntList& values) {
    clearComponents();
    // The same two bounds as in setFloatList; in float storage each entry is converted by
    // storeInt.
    for (uint32_t i = 0; i < m_componentCount && i < values.size(); ++i) {
        storeInt(i, values[i]);
    }
}

} // namespace vantor::io
