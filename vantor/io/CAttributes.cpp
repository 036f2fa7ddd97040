/*
 * Keeps named, typed values in a tree of groups and works on one group at a time, the one
 * m_current points at. Opening a group moves that cursor down, creating the group if needed, and
 * closing it moves back up; lookups, counts and indices see the current group alone. Values are
 * reached by name through find or by index through at, and stored and converted by the attribute
 * object found. Adding appends without looking for the name, setting by name reuses the first
 * match or adds one, and setting by index ignores a bad index.
 */
#include "vantor/io/CAttributes.h"

#include "vantor/io/AttributeText.h"
#include "vantor/io/CBBoxAttribute.h"
#include "vantor/io/CBinaryAttribute.h"
#include "vantor/io/CBoolAttribute.h"
#include "vantor/io/CColorAttribute.h"
#include "vantor/io/CColorfAttribute.h"
#include "vantor/io/CEnumAttribute.h"
#include "vantor/io/CFloatAttribute.h"
#include "vantor/io/CIntAttribute.h"
#include "vantor/io/CLightAttribute.h"
#include "vantor/io/CLine2dAttribute.h"
#include "vantor/io/CLine3dAttribute.h"
#include "vantor/io/CMatrixAttribute.h"
#include "vantor/io/CPlaneAttribute.h"
#include "vantor/io/CQuaternionAttribute.h"
#include "vantor/io/CRectAttribute.h"
#include "vantor/io/CStringAttribute.h"
#include "vantor/io/CStringWArrayAttribute.h"
#include "vantor/io/CTextureAttribute.h"
#include "vantor/io/CTriangleAttribute.h"
#include "vantor/io/CUserPointerAttribute.h"
#include "vantor/io/CVector2DAttribute.h"
#include "vantor/io/CVector2DIAttribute.h"
#include "vantor/io/CVector3DAttribute.h"
#include "vantor/io/CVector3DIAttribute.h"
#include "vantor/io/CVector4DAttribute.h"
#include "vantor/io/CVector4DIAttribute.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>
#include <utility>

namespace vantor::io {

namespace {

// The float nearest 1/255 (bit pattern 0x3B808081).
constexpr float kByteToUnit = 0.003921569f;

// A missing plane, and the start of one read from text: normal (0, 1, 0), distance -0.
constexpr core::plane3df kPlaneDefault(0.0f, 1.0f, 0.0f, -0.0f);

// The four channels of a 32-bit colour as the floats a colour attribute stores.
video::SColorf unitChannels(video::SColor color) {
    // Byte channels become fractions of 1: 255 gives 1.0 once the product is rounded to float, and
    // 128 about 0.502. The arguments go in as red, green, blue, alpha, whatever order the packed
    // colour keeps them in.
    return video::SColorf(
        static_cast<float>(color.getRed()) * kByteToUnit, static_cast<float>(color.getGreen()) * kByteToUnit,
        static_cast<float>(color.getBlue()) * kByteToUnit, static_cast<float>(color.getAlpha()) * kByteToUnit);
}

// The position of the attribute's current literal in the caller's null-terminated list; -1 when
// there is no attribute, no list, no literal or no equal entry.
int32_t indexOfLiteral(const IAttribute* attribute, const char* const* literals) {
    if (attribute == nullptr || literals == nullptr) {
        return -1;
    }
    const char* literal = attribute->getEnum();
    if (literal == nullptr) {
        return -1;
    }
    // Only the closing null ends the loop, so a list without one would be read past its end. The
    // comparison is case-sensitive and the first equal entry wins: "b" in {"a", "b", null} gives
    // 1.
    for (int32_t i = 0; literals[i] != nullptr; ++i) {
        if (std::strcmp(literal, literals[i]) == 0) {
            return i;
        }
    }
    return -1;
}

void copyLiterals(const IAttribute* attribute, StringCArray& out) {
    // The type is tested before the cast because casting another attribute class to CEnumAttribute
    // and using it would be undefined. In every other case the caller's array keeps what it held.
    if (attribute != nullptr && attribute->getType() == EAVT_ENUM) {
        out = static_cast<const CEnumAttribute*>(attribute)->getLiterals();
    }
}

} // namespace

// Flattens the tree with a work list instead of letting each group destroy its own children. For a
// chain of groups a, b, c, each inside the one before, pending holds a, then b, then c, so deep
// nesting does not use up the stack.
CAttributes::CContext::~CContext() {
    // Each group is unlinked from its children before it is released, so no release recurses.
    auto pending = std::move(Children);
    while (!pending.empty()) {
        // The pointer is moved out before pop_back, so the group survives the pop and is released
        // at the end of this pass, when it has no children left.
        Ptr<CContext> group = std::move(pending.back());
        pending.pop_back();
        for (Ptr<CContext>& child : group->Children) {
            pending.push_back(std::move(child));
        }
        group->Children.clear();
    }
}

// The root has no parent, and that null is what stops closeGroup there. The cursor starts at the
// root, which is a member of this object and not an allocated group. The driver is kept to be
// handed to the texture and light attributes made later.
CAttributes::CAttributes(video::IVideoDriver* driver) : m_root("", nullptr), m_current(&m_root), m_driver(driver) {}

CAttributes::~CAttributes() = default;

// Searches the current group from the front, so of two attributes with one name the one added
// first answers, and names in parent or child groups are not seen. The pointer is not const
// although the method is, because getters and setters share this search.
IAttribute* CAttributes::find(const char* name) const {
    for (const Ptr<IAttribute>& attribute : m_current->Attributes) {
        if (attribute->getName() == name) {
            return attribute.get();
        }
    }
    return nullptr;
}

// Turns a bad index, negative or past the end, into null, which the methods ending in At then
// answer with a default or ignore. An index counts within the current group and changes its
// meaning when the cursor moves.
IAttribute* CAttributes::at(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_current->Attributes.size()) {
        return nullptr;
    }
    return m_current->Attributes[static_cast<std::size_t>(index)].get();
}

// The list's Ptr takes the new attribute, and the raw pointer is returned so that a caller can go
// on filling it, as the methods ending in FromText do with setStringW. Appending leaves the
// indices already in use valid.
IAttribute* CAttributes::append(IAttribute* attribute) {
    m_current->Attributes.emplace_back(attribute);
    return attribute;
}

// Takes out the first match alone: a second attribute of the same name then becomes the one find
// returns. The indices of the attributes behind it drop by one, and an unknown name changes
// nothing.
void CAttributes::remove(const char* name) {
    auto& attributes = m_current->Attributes;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if ((*it)->getName() == name) {
            // Erasing invalidates the iterator, so the loop must end here.
            attributes.erase(it);
            return;
        }
    }
}

int32_t CAttributes::getCount() const {
    return static_cast<int32_t>(m_current->Attributes.size());
}

const char* CAttributes::getNameAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getName().c_str() : nullptr;
}

E_ATTRIBUTE_VALUE_TYPE CAttributes::getTypeOf(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getType() : EAVT_UNKNOWN;
}

E_ATTRIBUTE_VALUE_TYPE CAttributes::getTypeAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getType() : EAVT_UNKNOWN;
}

const wchar_t* CAttributes::getTypeNameOf(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getTypeName() : L"unknown";
}

const wchar_t* CAttributes::getTypeNameAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getTypeName() : L"unknown";
}

bool CAttributes::contains(const char* name) const {
    return find(name) != nullptr;
}

// Searches in the same order as find, so the index leads to the attribute find returns. It holds
// until that attribute or one before it is removed, or the cursor moves to another group.
int32_t CAttributes::indexOf(const char* name) const {
    const auto& attributes = m_current->Attributes;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i]->getName() == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Empties the whole tree and not just the open group; nested groups go through the destructor of
// CContext.
void CAttributes::clear() {
    m_root.Children.clear();
    m_root.Attributes.clear();
    // The cursor may have pointed into a group just released, so it goes back to the root, which
    // outlives them all.
    m_current = &m_root;
}

// Opens the child with this name if there is one, so opening "a", closing it and opening "a" again
// returns to the same group with its attributes still there. Opening a name merely to read from it
// creates an empty group when it does not exist.
void CAttributes::openGroup(const char* name) {
    for (const Ptr<CContext>& child : m_current->Children) {
        if (child->Name == name) {
            m_current = child.get();
            return;
        }
    }
    // The present group becomes the parent before the cursor moves. Children holds pointers, so a
    // growing vector moves only those, and the cursor and the Parent links stay valid.
    auto* group = new CContext(name, m_current);
    m_current->Children.emplace_back(group);
    m_current = group;
}

// The number is appended without a separator: "item" and 3 open "item3". Names that end in digits
// can meet, as "a" with 12 and "a1" with 2 both open "a12".
void CAttributes::openGroupWithNumber(const char* name, int32_t number) {
    openGroup((core::stringc(name) + formatInt(number)).c_str());
}

void CAttributes::openNumberedGroup(int32_t number) {
    openGroupWithNumber("group", number);
}

// Does nothing at the root, whose parent is null, so a surplus close leaves the cursor on a valid
// group. The closed group stays in the tree.
void CAttributes::closeGroup() {
    if (m_current->Parent != nullptr) {
        m_current = m_current->Parent;
    }
}

int32_t CAttributes::getGroupCount() const {
    return static_cast<int32_t>(m_current->Children.size());
}

// A bad index leaves the cursor where it is and reports nothing. A caller that closes the group
// regardless would then leave the parent, so the index has to be checked against getGroupCount
// first.
void CAttributes::openGroupAt(int32_t index) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_current->Children.size()) {
        m_current = m_current->Children[static_cast<std::size_t>(index)].get();
    }
}

// The reference is to the name held in the open group, so it must not be used once clear has
// released that group.
const core::stringc& CAttributes::getGroupName() const {
    return m_current->Name;
}

// Adds even when the name is already taken: the earlier attribute keeps answering by name, while
// the new one is reached by its index. The flag is passed on to the attribute as it is. The other
// add methods follow the same pattern.
void CAttributes::addInt(const char* name, int32_t value, bool flag) {
    append(new CIntAttribute(name, value, flag));
}

// The 0 is only the value before the text is read; the parsing is done by the attribute's own
// setStringW. What a null or malformed text gives is therefore settled in that class.
void CAttributes::addIntFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CIntAttribute(name, 0, flag))->setStringW(text);
}

// An attribute already there is kept and given the value through its own setInt, so it keeps its
// class and its index: a float attribute of that name stays one. Only a missing name makes a new
// int attribute, with the flag false. The other setters by name work the same way.
void CAttributes::setInt(const char* name, int32_t value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setInt(value);
    } else {
        addInt(name, value, false);
    }
}

// A missing name answers 0 just as a stored 0 does; contains tells them apart. Any kind of
// attribute may answer, since getInt is asked of whatever the name finds.
int32_t CAttributes::getInt(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getInt() : 0;
}

int32_t CAttributes::getIntAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getInt() : 0;
}

// Unlike setInt this never creates anything: a bad index carries no name to add under, so the
// value is dropped.
void CAttributes::setIntAt(int32_t index, int32_t value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setInt(value);
    }
}

void CAttributes::addFloat(const char* name, float value, bool flag) {
    append(new CFloatAttribute(name, value, flag));
}

// The attribute is already in the list when its text is read, so a text without a number still
// leaves an attribute of this name behind.
void CAttributes::addFloatFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CFloatAttribute(name, 0.0f, flag))->setStringW(text);
}

void CAttributes::setFloat(const char* name, float value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setFloat(value);
    } else {
        addFloat(name, value, false);
    }
}

float CAttributes::getFloat(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getFloat() : 0.0f;
}

float CAttributes::getFloatAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getFloat() : 0.0f;
}

void CAttributes::setFloatAt(int32_t index, float value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setFloat(value);
    }
}

// The narrow and wide forms make the same CStringAttribute; the pointer type alone picks the
// constructor.
void CAttributes::addString(const char* name, const char* value, bool flag) {
    append(new CStringAttribute(name, value, flag));
}

// Null means removal and not an empty value: it erases the first attribute of that name whatever
// its type, while "" is stored. The null test comes before the lookup so that null neither reaches
// an attribute nor creates one.
void CAttributes::setString(const char* name, const char* value) {
    if (value == nullptr) {
        remove(name);
    } else if (IAttribute* attribute = find(name)) {
        attribute->setString(value);
    } else {
        addString(name, value, false);
    }
}

// Returns a string of its own, so the result stays good after the attribute is changed or removed.
core::stringc CAttributes::getString(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getString() : core::stringc();
}

// A missing name gives the empty text, so the buffer then receives just a terminator and its old
// contents are not mistaken for a value. copyText cuts a longer text to bufferSize - 1 characters
// and leaves a null or zero-sized buffer alone.
void CAttributes::getStringInto(const char* name, char* buffer, std::size_t bufferSize) const {
    copyText(getString(name), buffer, bufferSize);
}

core::stringc CAttributes::getStringAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getString() : core::stringc();
}

// Null does not remove the attribute here as it does in setString; it is passed on to the
// attribute.
void CAttributes::setStringAt(int32_t index, const char* value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setString(value);
    }
}

void CAttributes::addStringW(const char* name, const wchar_t* value, bool flag) {
    append(new CStringAttribute(name, value, flag));
}

void CAttributes::setStringW(const char* name, const wchar_t* value) {
    if (value == nullptr) {
        remove(name);
    } else if (IAttribute* attribute = find(name)) {
        attribute->setStringW(value);
    } else {
        addStringW(name, value, false);
    }
}

core::stringw CAttributes::getStringW(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getStringW() : core::stringw();
}

// The size counts wide characters and not bytes: with 4, at most three characters and the
// terminator are written.
void CAttributes::getStringWInto(const char* name, wchar_t* buffer, std::size_t bufferSize) const {
    copyText(getStringW(name), buffer, bufferSize);
}

core::stringw CAttributes::getStringWAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getStringW() : core::stringw();
}

void CAttributes::setStringWAt(int32_t index, const wchar_t* value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setStringW(value);
    }
}

void CAttributes::addBinary(const char* name, const void* bytes, int32_t byteCount, bool flag) {
    append(new CBinaryAttribute(name, bytes, byteCount, flag));
}

void CAttributes::addBinaryFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CBinaryAttribute(name, nullptr, 0, flag))->setStringW(text);
}

void CAttributes::setBinary(const char* name, const void* bytes, int32_t byteCount) {
    if (IAttribute* attribute = find(name)) {
        attribute->setBinary(bytes, byteCount);
    } else {
        addBinary(name, bytes, byteCount, false);
    }
}

// Nothing is written when the name is missing, and there is no return value to tell so: out must
// be filled beforehand if it is read afterwards.
void CAttributes::getBinary(const char* name, void* out, int32_t maxLength) const {
    if (const IAttribute* attribute = find(name)) {
        attribute->getBinary(out, maxLength);
    }
}

void CAttributes::getBinaryAt(int32_t index, void* out, int32_t maxLength) const {
    if (const IAttribute* attribute = at(index)) {
        attribute->getBinary(out, maxLength);
    }
}

void CAttributes::setBinaryAt(int32_t index, const void* bytes, int32_t byteCount) {
    if (IAttribute* attribute = at(index)) {
        attribute->setBinary(bytes, byteCount);
    }
}

void CAttributes::addStringWArray(const char* name, const StringWArray& value, bool flag) {
    append(new CStringWArrayAttribute(name, value, flag));
}

// An array is replaced as a whole; there is no way here to change one element, so a caller reads
// the array, edits its copy and sets it again.
void CAttributes::setStringWArray(const char* name, const StringWArray& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setStringWArray(value);
    } else {
        addStringWArray(name, value, false);
    }
}

StringWArray CAttributes::getStringWArray(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getStringWArray() : StringWArray();
}

StringWArray CAttributes::getStringWArrayAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getStringWArray() : StringWArray();
}

void CAttributes::setStringWArrayAt(int32_t index, const StringWArray& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setStringWArray(value);
    }
}

void CAttributes::addBool(const char* name, bool value, bool flag) {
    append(new CBoolAttribute(name, value, flag));
}

void CAttributes::addBoolFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CBoolAttribute(name, false, flag))->setStringW(text);
}

void CAttributes::setBool(const char* name, bool value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setBool(value);
    } else {
        addBool(name, value, false);
    }
}

// False covers both a missing name and a stored false, so an option that should default to true
// needs a test with contains first.
bool CAttributes::getBool(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getBool() : false;
}

bool CAttributes::getBoolAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getBool() : false;
}

void CAttributes::setBoolAt(int32_t index, bool value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setBool(value);
    }
}

void CAttributes::addEnum(const char* name, const char* literal, const char* const* literals, bool flag) {
    append(new CEnumAttribute(name, literal, literals, flag));
}

// The empty literal only holds the place: the constructor has received the list by the time setInt
// is given the index. What an index outside the list does is decided in CEnumAttribute.
void CAttributes::addEnumByIndex(const char* name, int32_t index, const char* const* literals, bool flag) {
    append(new CEnumAttribute(name, "", literals, flag))->setInt(index);
}

void CAttributes::setEnum(const char* name, const char* literal, const char* const* literals) {
    if (IAttribute* attribute = find(name)) {
        attribute->setEnum(literal, literals);
    } else {
        addEnum(name, literal, literals, false);
    }
}

const char* CAttributes::getEnum(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getEnum() : nullptr;
}

// The index is counted in the caller's list and not in the one stored with the attribute, so it
// fits the caller's enum even if the two lists differ in order. The -1 for an unknown literal has
// to be tested before it is cast to an enum.
int32_t CAttributes::getEnumIndex(const char* name, const char* const* literals) const {
    return indexOfLiteral(find(name), literals);
}

int32_t CAttributes::getEnumIndexAt(int32_t index, const char* const* literals) const {
    return indexOfLiteral(at(index), literals);
}

const char* CAttributes::getEnumAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getEnum() : nullptr;
}

// Only an enum attribute replaces out; for a missing name or another type it keeps its former
// contents, so pass an empty array to tell the cases apart.
void CAttributes::getEnumLiterals(const char* name, StringCArray& out) const {
    copyLiterals(find(name), out);
}

void CAttributes::getEnumLiteralsAt(int32_t index, StringCArray& out) const {
    copyLiterals(at(index), out);
}

void CAttributes::setEnumAt(int32_t index, const char* literal, const char* const* literals) {
    if (IAttribute* attribute = at(index)) {
        attribute->setEnum(literal, literals);
    }
}

// The bytes are turned into floats first, since CColorAttribute is built from an SColorf. An
// attribute that exists is given the packed colour in setColor and converts it on its own.
void CAttributes::addColor(const char* name, video::SColor value, bool flag) {
    append(new CColorAttribute(name, unitChannels(value), flag));
}

void CAttributes::addColorFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CColorAttribute(name, video::SColorf(0.0f, 0.0f, 0.0f, 0.0f), flag))->setStringW(text);
}

void CAttributes::setColor(const char* name, video::SColor value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setColor(value);
    } else {
        addColor(name, value, false);
    }
}

// A missing colour is SColor(0), not the black with alpha 1 that getColorf answers; code that
// switches between the two getters sees a different default.
video::SColor CAttributes::getColor(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getColor() : video::SColor(0);
}

video::SColor CAttributes::getColorAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getColor() : video::SColor(0);
}

void CAttributes::setColorAt(int32_t index, video::SColor value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setColor(value);
    }
}

void CAttributes::addColorf(const char* name, video::SColorf value, bool flag) {
    append(new CColorfAttribute(name, value, flag));
}

// The start has alpha 1, the same colour getColorf answers for a missing name, where
// addColorFromText starts from four zeroes.
void CAttributes::addColorfFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CColorfAttribute(name, video::SColorf(0.0f, 0.0f, 0.0f, 1.0f), flag))->setStringW(text);
}

void CAttributes::setColorf(const char* name, video::SColorf value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setColorf(value);
    } else {
        addColorf(name, value, false);
    }
}

video::SColorf CAttributes::getColorf(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getColorf() : video::SColorf(0.0f, 0.0f, 0.0f, 1.0f);
}

video::SColorf CAttributes::getColorfAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getColorf() : video::SColorf(0.0f, 0.0f, 0.0f, 1.0f);
}

void CAttributes::setColorfAt(int32_t index, video::SColorf value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setColorf(value);
    }
}

void CAttributes::addVector2DI(const char* name, const core::vector2di& value, bool flag) {
    append(new CVector2DIAttribute(name, value, flag));
}

void CAttributes::addVector2DIFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CVector2DIAttribute(name, core::vector2di(), flag))->setStringW(text);
}

void CAttributes::setVector2DI(const char* name, const core::vector2di& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setVector2DI(value);
    } else {
        addVector2DI(name, value, false);
    }
}

// The default-constructed vector returned for a missing name is also where addVector2DIFromText
// starts.
core::vector2di CAttributes::getVector2DI(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getVector2DI() : core::vector2di();
}

core::vector2di CAttributes::getVector2DIAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getVector2DI() : core::vector2di();
}

void CAttributes::setVector2DIAt(int32_t index, const core::vector2di& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setVector2DI(value);
    }
}

void CAttributes::addVector3DI(const char* name, const core::vector3di& value, bool flag) {
    append(new CVector3DIAttribute(name, value, flag));
}

void CAttributes::addVector3DIFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CVector3DIAttribute(name, core::vector3di(), flag))->setStringW(text);
}

// An attribute found under the name may hold another number of components; it is kept, and its own
// setVector3DI decides how three values fit.
void CAttributes::setVector3DI(const char* name, const core::vector3di& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setVector3DI(value);
    } else {
        addVector3DI(name, value, false);
    }
}

core::vector3di CAttributes::getVector3DI(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getVector3DI() : core::vector3di();
}

core::vector3di CAttributes::getVector3DIAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getVector3DI() : core::vector3di();
}

void CAttributes::setVector3DIAt(int32_t index, const core::vector3di& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setVector3DI(value);
    }
}

void CAttributes::addVector4DI(const char* name, const core::vector4di& value, bool flag) {
    append(new CVector4DIAttribute(name, value, flag));
}

void CAttributes::addVector4DIFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CVector4DIAttribute(name, core::vector4di(), flag))->setStringW(text);
}

void CAttributes::setVector4DI(const char* name, const core::vector4di& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setVector4DI(value);
    } else {
        addVector4DI(name, value, false);
    }
}

core::vector4di CAttributes::getVector4DI(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getVector4DI() : core::vector4di();
}

// Asks the attribute at the index for four integers whatever its class; getTypeAt tells beforehand
// whether a conversion is involved.
core::vector4di CAttributes::getVector4DIAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getVector4DI() : core::vector4di();
}

void CAttributes::setVector4DIAt(int32_t index, const core::vector4di& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setVector4DI(value);
    }
}

void CAttributes::addVector2D(const char* name, const core::vector2df& value, bool flag) {
    append(new CVector2DAttribute(name, value, flag));
}

void CAttributes::addVector2DFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CVector2DAttribute(name, core::vector2df(), flag))->setStringW(text);
}

void CAttributes::setVector2D(const char* name, const core::vector2df& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setVector2D(value);
    } else {
        addVector2D(name, value, false);
    }
}

core::vector2df CAttributes::getVector2D(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getVector2D() : core::vector2df();
}

core::vector2df CAttributes::getVector2DAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getVector2D() : core::vector2df();
}

void CAttributes::setVector2DAt(int32_t index, const core::vector2df& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setVector2D(value);
    }
}

void CAttributes::addVector3D(const char* name, const core::vector3df& value, bool flag) {
    append(new CVector3DAttribute(name, value, flag));
}

// A name already in use is not overwritten: the new vector goes to the end and getVector3D still
// finds the first one. setVector3D changes a value in place.
void CAttributes::addVector3DFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CVector3DAttribute(name, core::vector3df(), flag))->setStringW(text);
}

void CAttributes::setVector3D(const char* name, const core::vector3df& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setVector3D(value);
    } else {
        addVector3D(name, value, false);
    }
}

core::vector3df CAttributes::getVector3D(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getVector3D() : core::vector3df();
}

core::vector3df CAttributes::getVector3DAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getVector3D() : core::vector3df();
}

void CAttributes::setVector3DAt(int32_t index, const core::vector3df& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setVector3D(value);
    }
}

void CAttributes::addVector4D(const char* name, const core::vector4df& value, bool flag) {
    append(new CVector4DAttribute(name, value, flag));
}

void CAttributes::addVector4DFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CVector4DAttribute(name, core::vector4df(), flag))->setStringW(text);
}

void CAttributes::setVector4D(const char* name, const core::vector4df& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setVector4D(value);
    } else {
        addVector4D(name, value, false);
    }
}

core::vector4df CAttributes::getVector4D(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getVector4D() : core::vector4df();
}

// Returns a copy, so changing the result does not touch the attribute; setVector4DAt writes it
// back.
core::vector4df CAttributes::getVector4DAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getVector4D() : core::vector4df();
}

void CAttributes::setVector4DAt(int32_t index, const core::vector4df& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setVector4D(value);
    }
}

// The corners are passed on as given; nothing here puts them in order.
void CAttributes::addRect(const char* name, const core::rect<int32_t>& value, bool flag) {
    append(new CRectAttribute(name, value, flag));
}

void CAttributes::addRectFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CRectAttribute(name, core::rect<int32_t>(), flag))->setStringW(text);
}

void CAttributes::setRect(const char* name, const core::rect<int32_t>& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setRect(value);
    } else {
        addRect(name, value, false);
    }
}

core::rect<int32_t> CAttributes::getRect(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getRect() : core::rect<int32_t>();
}

core::rect<int32_t> CAttributes::getRectAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getRect() : core::rect<int32_t>();
}

void CAttributes::setRectAt(int32_t index, const core::rect<int32_t>& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setRect(value);
    }
}

void CAttributes::addMatrix(const char* name, const core::matrix4& value, bool flag) {
    append(new CMatrixAttribute(name, value, flag));
}

// The start for the text is also what getMatrix answers for a missing name, so both follow the
// default constructor of core::matrix4.
void CAttributes::addMatrixFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CMatrixAttribute(name, core::matrix4(), flag))->setStringW(text);
}

void CAttributes::setMatrix(const char* name, const core::matrix4& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setMatrix(value);
    } else {
        addMatrix(name, value, false);
    }
}

core::matrix4 CAttributes::getMatrix(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getMatrix() : core::matrix4();
}

core::matrix4 CAttributes::getMatrixAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getMatrix() : core::matrix4();
}

void CAttributes::setMatrixAt(int32_t index, const core::matrix4& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setMatrix(value);
    }
}

void CAttributes::addQuaternion(const char* name, const core::quaternion& value, bool flag) {
    append(new CQuaternionAttribute(name, value, flag));
}

// The text is applied to (0, 0, 0, 1), in the argument order of the quaternion's constructor;
// getQuaternion answers another value when the name is missing.
void CAttributes::addQuaternionFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CQuaternionAttribute(name, core::quaternion(0.0f, 0.0f, 0.0f, 1.0f), flag))->setStringW(text);
}

void CAttributes::setQuaternion(const char* name, const core::quaternion& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setQuaternion(value);
    } else {
        addQuaternion(name, value, false);
    }
}

// A missing name gives (0, 1, 0, 0) in constructor order, as getQuaternionAt does for a bad index.
// A caller that needs another default has to test contains first.
core::quaternion CAttributes::getQuaternion(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getQuaternion() : core::quaternion(0.0f, 1.0f, 0.0f, 0.0f);
}

core::quaternion CAttributes::getQuaternionAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getQuaternion() : core::quaternion(0.0f, 1.0f, 0.0f, 0.0f);
}

void CAttributes::setQuaternionAt(int32_t index, const core::quaternion& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setQuaternion(value);
    }
}

void CAttributes::addBBox(const char* name, const core::aabbox3df& value, bool flag) {
    append(new CBBoxAttribute(name, value, flag));
}

// The start is the box from aabbox3df::empty(), whereas getBBox answers a default-constructed box
// for a missing name, so the two defaults come from different functions.
void CAttributes::addBBoxFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CBBoxAttribute(name, core::aabbox3df::empty(), flag))->setStringW(text);
}

void CAttributes::setBBox(const char* name, const core::aabbox3df& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setBBox(value);
    } else {
        addBBox(name, value, false);
    }
}

core::aabbox3df CAttributes::getBBox(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getBBox() : core::aabbox3df();
}

core::aabbox3df CAttributes::getBBoxAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getBBox() : core::aabbox3df();
}

void CAttributes::setBBoxAt(int32_t index, const core::aabbox3df& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setBBox(value);
    }
}

void CAttributes::addPlane(const char* name, const core::plane3df& value, bool flag) {
    append(new CPlaneAttribute(name, value, flag));
}

// Uses the same kPlaneDefault as the getters, so the value before the text is read and the value
// of a missing plane cannot drift apart.
void CAttributes::addPlaneFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CPlaneAttribute(name, kPlaneDefault, flag))->setStringW(text);
}

void CAttributes::setPlane(const char* name, const core::plane3df& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setPlane(value);
    } else {
        addPlane(name, value, false);
    }
}

core::plane3df CAttributes::getPlane(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getPlane() : kPlaneDefault;
}

core::plane3df CAttributes::getPlaneAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getPlane() : kPlaneDefault;
}

void CAttributes::setPlaneAt(int32_t index, const core::plane3df& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setPlane(value);
    }
}

void CAttributes::addTriangle(const char* name, const core::triangle3df& value, bool flag) {
    append(new CTriangleAttribute(name, value, flag));
}

void CAttributes::addTriangleFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CTriangleAttribute(name, core::triangle3df(), flag))->setStringW(text);
}

void CAttributes::setTriangle(const char* name, const core::triangle3df& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setTriangle(value);
    } else {
        addTriangle(name, value, false);
    }
}

core::triangle3df CAttributes::getTriangle(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getTriangle() : core::triangle3df();
}

// A bad index gives a default triangle, which cannot be told from a stored one of that value;
// compare the index with getCount if that matters.
core::triangle3df CAttributes::getTriangleAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getTriangle() : core::triangle3df();
}

void CAttributes::setTriangleAt(int32_t index, const core::triangle3df& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setTriangle(value);
    }
}

void CAttributes::addLine2d(const char* name, const core::line2df& value, bool flag) {
    append(new CLine2dAttribute(name, value, flag));
}

// The start runs from (0, 0) to (1, 1), so the line has a length even before the text is read; the
// line getLine2d answers for a missing name comes from the default constructor instead.
void CAttributes::addLine2dFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CLine2dAttribute(name, core::line2df(0.0f, 0.0f, 1.0f, 1.0f), flag))->setStringW(text);
}

void CAttributes::setLine2d(const char* name, const core::line2df& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setLine2d(value);
    } else {
        addLine2d(name, value, false);
    }
}

core::line2df CAttributes::getLine2d(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getLine2d() : core::line2df();
}

core::line2df CAttributes::getLine2dAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getLine2d() : core::line2df();
}

void CAttributes::setLine2dAt(int32_t index, const core::line2df& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setLine2d(value);
    }
}

void CAttributes::addLine3d(const char* name, const core::line3df& value, bool flag) {
    append(new CLine3dAttribute(name, value, flag));
}

// The line starts as (0, 0, 0) to (1, 1, 1), the counterpart in space of the start in
// addLine2dFromText.
void CAttributes::addLine3dFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CLine3dAttribute(name, core::line3df(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f), flag))->setStringW(text);
}

void CAttributes::setLine3d(const char* name, const core::line3df& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setLine3d(value);
    } else {
        addLine3d(name, value, false);
    }
}

core::line3df CAttributes::getLine3d(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getLine3d() : core::line3df();
}

core::line3df CAttributes::getLine3dAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getLine3d() : core::line3df();
}

void CAttributes::setLine3dAt(int32_t index, const core::line3df& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setLine3d(value);
    }
}

// Whatever driver the constructor was given goes along with the value, null included, since
// nothing here tests it. Light attributes get it in the same way.
void CAttributes::addTexture(const char* name, const Ptr<video::ITexture>& value, bool flag) {
    append(new CTextureAttribute(name, value, m_driver, flag));
}

// No texture is known yet, so the attribute starts with null and the driver; turning the text into
// a texture is left to its setStringW.
void CAttributes::addTextureFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CTextureAttribute(name, nullptr, m_driver, flag))->setStringW(text);
}

// Only the texture is passed to an existing attribute; the driver is handed over solely when an
// attribute is made.
void CAttributes::setTexture(const char* name, const Ptr<video::ITexture>& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setTexture(value);
    } else {
        addTexture(name, value, false);
    }
}

// The result is a Ptr of its own, so the caller holds the texture independently of the attribute.
// Null can mean a missing name or an attribute that has no texture to give.
Ptr<video::ITexture> CAttributes::getTexture(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getTexture() : nullptr;
}

Ptr<video::ITexture> CAttributes::getTextureAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getTexture() : nullptr;
}

void CAttributes::setTextureAt(int32_t index, const Ptr<video::ITexture>& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setTexture(value);
    }
}

void CAttributes::addLight(const char* name, const Ptr<video::CLight>& value, bool flag) {
    append(new CLightAttribute(name, value, m_driver, flag));
}

void CAttributes::addLightFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CLightAttribute(name, nullptr, m_driver, flag))->setStringW(text);
}

void CAttributes::setLight(const char* name, const Ptr<video::CLight>& value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setLight(value);
    } else {
        addLight(name, value, false);
    }
}

// Test the result before use: null is the answer for a missing name, and an attribute of another
// kind answers through its own getLight.
Ptr<video::CLight> CAttributes::getLight(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getLight() : nullptr;
}

Ptr<video::CLight> CAttributes::getLightAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getLight() : nullptr;
}

void CAttributes::setLightAt(int32_t index, const Ptr<video::CLight>& value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setLight(value);
    }
}

// A void pointer carries no type and no ownership, so the caller keeps the object alive and casts
// the pointer back to the type it had.
void CAttributes::addUserPointer(const char* name, void* value, bool flag) {
    append(new CUserPointerAttribute(name, value, flag));
}

void CAttributes::addUserPointerFromText(const char* name, const wchar_t* text, bool flag) {
    append(new CUserPointerAttribute(name, nullptr, flag))->setStringW(text);
}

// Null is a value like any other here and does not remove the attribute, unlike a null passed to
// setString.
void CAttributes::setUserPointer(const char* name, void* value) {
    if (IAttribute* attribute = find(name)) {
        attribute->setUserPointer(value);
    } else {
        addUserPointer(name, value, false);
    }
}

void* CAttributes::getUserPointer(const char* name) const {
    const IAttribute* attribute = find(name);
    return attribute != nullptr ? attribute->getUserPointer() : nullptr;
}

void* CAttributes::getUserPointerAt(int32_t index) const {
    const IAttribute* attribute = at(index);
    return attribute != nullptr ? attribute->getUserPointer() : nullptr;
}

// The object behind the former pointer is not released here; that stays with whoever made it.
void CAttributes::setUserPointerAt(int32_t index, void* value) {
    if (IAttribute* attribute = at(index)) {
        attribute->setUserPointer(value);
    }
}

} // namespace vantor::io
