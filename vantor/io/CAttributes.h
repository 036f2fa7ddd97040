/*
 * Keeps typed, named values in a tree of groups in memory, with a family of add, set and get calls
 * for each kind of value. Public calls work against one cursor, m_current: opening a group moves
 * it down, closeGroup moves it up, and the same name can then give another value. Private helpers
 * serve the current group: find resolves names, at resolves indices and append stores new
 * attributes. Ownership runs downwards, from the container through the root to attributes and
 * child groups. Callers must pair each open call with a closeGroup, or later calls land in the
 * wrong group.
 */
#pragma once

#include "vantor/io/IAttributes.h"

#include <vector>

namespace vantor::video {
// A forward declaration is enough here because the header only names pointers to the driver. The
// constructor and destructor of CAttributes, which take and release the reference, need the full
// type where they are defined.
class IVideoDriver;
}

namespace vantor::io {

// The attribute container: each group holds its attributes in the order they were added and its
// child groups in the order they were opened. Lookups walk the current group linearly. The video
// driver given at construction is handed to every texture and light attribute, which find textures
// through it. No lock: one thread at a time.
class CAttributes : public IAttributes {
public:
    // Takes a reference on the driver, which may be null. The root group is current.
    explicit CAttributes(video::IVideoDriver* driver = nullptr);
    ~CAttributes() override;

    // Attribute indices belong to the current group and start at 0, so a loop from 0 to getCount()
    // - 1 visits that group alone. An index goes stale as soon as another group is opened or
    // closed, or an attribute before it is taken out.
    int32_t getCount() const override;
    const char* getNameAt(int32_t index) const override;
    E_ATTRIBUTE_VALUE_TYPE getTypeOf(const char* name) const override;
    E_ATTRIBUTE_VALUE_TYPE getTypeAt(int32_t index) const override;
    const wchar_t* getTypeNameOf(const char* name) const override;
    const wchar_t* getTypeNameAt(int32_t index) const override;
    bool contains(const char* name) const override;
    // Walks names from the front, so with duplicates it is the first that counts. Reading 100
    // attributes one by one by name costs 1 + 2 + ... + 100 = 5,050 name comparisons; the calls
    // that take an index avoid that search.
    int32_t indexOf(const char* name) const override;
    void clear() override;

    // After this the parent's attributes are out of reach until closeGroup: with "size" stored in
    // the root, a getInt("size") made inside a newly opened group does not find it.
    void openGroup(const char* name) override;
    void openGroupWithNumber(const char* name, int32_t number) override;
    void openNumberedGroup(int32_t number) override;
    // Goes back up through the Parent link of the current group. It has to follow each of the four
    // ways of opening a group, on early exits too, since nothing else in the interface steps up a
    // single level.
    void closeGroup() override;
    // Counts child groups, which are kept apart from attributes: a group with 5 attributes and 2
    // children has attribute indices 0 to 4 and group indices 0 and 1.
    int32_t getGroupCount() const override;
    // Steps into a child that already exists instead of adding one, which makes it the call for
    // reading a tree back. To visit all children, call openGroupAt(i), read, then closeGroup() for
    // each i; without the close, the next index would be looked up among the children of child i.
    void openGroupAt(int32_t index) override;
    const core::stringc& getGroupName() const override;

    // Default arguments of a virtual function are taken from the static type at the call, so the
    // false given for flag here and below must match the one in IAttributes. Otherwise the same
    // call would pass a different flag through a base pointer than through this class.
    void addInt(const char* name, int32_t value, bool flag = false) override;
    // The FromText calls take wide text although names are narrow. Strings, wide strings, wide
    // string arrays and enums have no such form, so a loader must send those through their
    // ordinary add calls, and for an enum it must supply the list of literals as well.
    void addIntFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setInt(const char* name, int32_t value) override;
    int32_t getInt(const char* name) const override;
    int32_t getIntAt(int32_t index) const override;
    void setIntAt(int32_t index, int32_t value) override;

    void addFloat(const char* name, float value, bool flag = false) override;
    void addFloatFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setFloat(const char* name, float value) override;
    float getFloat(const char* name) const override;
    float getFloatAt(int32_t index) const override;
    void setFloatAt(int32_t index, float value) override;

    void addString(const char* name, const char* value, bool flag = false) override;
    void setString(const char* name, const char* value) override;
    core::stringc getString(const char* name) const override;
    void getStringInto(const char* name, char* buffer, std::size_t bufferSize) const override;
    core::stringc getStringAt(int32_t index) const override;
    void setStringAt(int32_t index, const char* value) override;

    void addStringW(const char* name, const wchar_t* value, bool flag = false) override;
    void setStringW(const char* name, const wchar_t* value) override;
    core::stringw getStringW(const char* name) const override;
    void getStringWInto(const char* name, wchar_t* buffer, std::size_t bufferSize) const override;
    core::stringw getStringWAt(int32_t index) const override;
    void setStringWAt(int32_t index, const wchar_t* value) override;

    // The bytes come as an untyped pointer, so byteCount is the only thing that tells where they
    // end and must not exceed what the caller really has.
    void addBinary(const char* name, const void* bytes, int32_t byteCount, bool flag = false) override;
    void addBinaryFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setBinary(const char* name, const void* bytes, int32_t byteCount) override;
    // maxLength is the room in out. Nothing is returned, so the caller cannot learn from this call
    // how many bytes were written and has to know the length by other means.
    void getBinary(const char* name, void* out, int32_t maxLength) const override;
    void getBinaryAt(int32_t index, void* out, int32_t maxLength) const override;
    void setBinaryAt(int32_t index, const void* bytes, int32_t byteCount) override;

    void addStringWArray(const char* name, const StringWArray& value, bool flag = false) override;
    void setStringWArray(const char* name, const StringWArray& value) override;
    // Returns the array by value, so fetch it once and keep it: calling this inside a loop over 10
    // strings would build 10 arrays, 100 strings in all.
    StringWArray getStringWArray(const char* name) const override;
    StringWArray getStringWArrayAt(int32_t index) const override;
    void setStringWArrayAt(int32_t index, const StringWArray& value) override;

    void addBool(const char* name, bool value, bool flag = false) override;
    void addBoolFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setBool(const char* name, bool value) override;
    bool getBool(const char* name) const override;
    bool getBoolAt(int32_t index) const override;
    void setBoolAt(int32_t index, bool value) override;

    // No count travels with the literals, so the end of the list has to be marked in the array
    // itself.
    void addEnum(const char* name, const char* literal, const char* const* literals, bool flag = false) override;
    void addEnumByIndex(const char* name, int32_t index, const char* const* literals, bool flag = false) override;
    void setEnum(const char* name, const char* literal, const char* const* literals) override;
    const char* getEnum(const char* name) const override;
    // The list comes from the caller, so the number is tied to that list. Pass the same literals
    // in the same order wherever the index is compared or stored.
    int32_t getEnumIndex(const char* name, const char* const* literals) const override;
    int32_t getEnumIndexAt(int32_t index, const char* const* literals) const override;
    const char* getEnumAt(int32_t index) const override;
    void getEnumLiterals(const char* name, StringCArray& out) const override;
    void getEnumLiteralsAt(int32_t index, StringCArray& out) const override;
    void setEnumAt(int32_t index, const char* literal, const char* const* literals) override;

    void addColor(const char* name, video::SColor value, bool flag = false) override;
    void addColorFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setColor(const char* name, video::SColor value) override;
    video::SColor getColor(const char* name) const override;
    video::SColor getColorAt(int32_t index) const override;
    void setColorAt(int32_t index, video::SColor value) override;

    void addColorf(const char* name, video::SColorf value, bool flag = false) override;
    void addColorfFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setColorf(const char* name, video::SColorf value) override;
    video::SColorf getColorf(const char* name) const override;
    video::SColorf getColorfAt(int32_t index) const override;
    void setColorfAt(int32_t index, video::SColorf value) override;

    // The names ending in DI take integer vectors; those ending in a plain D, further down, take
    // float vectors.
    void addVector2DI(const char* name, const core::vector2di& value, bool flag = false) override;
    void addVector2DIFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setVector2DI(const char* name, const core::vector2di& value) override;
    core::vector2di getVector2DI(const char* name) const override;
    core::vector2di getVector2DIAt(int32_t index) const override;
    void setVector2DIAt(int32_t index, const core::vector2di& value) override;

    void addVector3DI(const char* name, const core::vector3di& value, bool flag = false) override;
    void addVector3DIFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setVector3DI(const char* name, const core::vector3di& value) override;
    core::vector3di getVector3DI(const char* name) const override;
    core::vector3di getVector3DIAt(int32_t index) const override;
    void setVector3DIAt(int32_t index, const core::vector3di& value) override;

    void addVector4DI(const char* name, const core::vector4di& value, bool flag = false) override;
    void addVector4DIFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setVector4DI(const char* name, const core::vector4di& value) override;
    core::vector4di getVector4DI(const char* name) const override;
    core::vector4di getVector4DIAt(int32_t index) const override;
    void setVector4DIAt(int32_t index, const core::vector4di& value) override;

    void addVector2D(const char* name, const core::vector2df& value, bool flag = false) override;
    void addVector2DFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setVector2D(const char* name, const core::vector2df& value) override;
    core::vector2df getVector2D(const char* name) const override;
    core::vector2df getVector2DAt(int32_t index) const override;
    void setVector2DAt(int32_t index, const core::vector2df& value) override;

    void addVector3D(const char* name, const core::vector3df& value, bool flag = false) override;
    void addVector3DFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setVector3D(const char* name, const core::vector3df& value) override;
    core::vector3df getVector3D(const char* name) const override;
    core::vector3df getVector3DAt(int32_t index) const override;
    void setVector3DAt(int32_t index, const core::vector3df& value) override;

    void addVector4D(const char* name, const core::vector4df& value, bool flag = false) override;
    void addVector4DFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setVector4D(const char* name, const core::vector4df& value) override;
    core::vector4df getVector4D(const char* name) const override;
    core::vector4df getVector4DAt(int32_t index) const override;
    void setVector4DAt(int32_t index, const core::vector4df& value) override;

    void addRect(const char* name, const core::rect<int32_t>& value, bool flag = false) override;
    void addRectFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setRect(const char* name, const core::rect<int32_t>& value) override;
    core::rect<int32_t> getRect(const char* name) const override;
    core::rect<int32_t> getRectAt(int32_t index) const override;
    void setRectAt(int32_t index, const core::rect<int32_t>& value) override;

    void addMatrix(const char* name, const core::matrix4& value, bool flag = false) override;
    void addMatrixFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setMatrix(const char* name, const core::matrix4& value) override;
    core::matrix4 getMatrix(const char* name) const override;
    core::matrix4 getMatrixAt(int32_t index) const override;
    void setMatrixAt(int32_t index, const core::matrix4& value) override;

    void addQuaternion(const char* name, const core::quaternion& value, bool flag = false) override;
    void addQuaternionFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setQuaternion(const char* name, const core::quaternion& value) override;
    core::quaternion getQuaternion(const char* name) const override;
    core::quaternion getQuaternionAt(int32_t index) const override;
    void setQuaternionAt(int32_t index, const core::quaternion& value) override;

    void addBBox(const char* name, const core::aabbox3df& value, bool flag = false) override;
    void addBBoxFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setBBox(const char* name, const core::aabbox3df& value) override;
    core::aabbox3df getBBox(const char* name) const override;
    core::aabbox3df getBBoxAt(int32_t index) const override;
    void setBBoxAt(int32_t index, const core::aabbox3df& value) override;

    void addPlane(const char* name, const core::plane3df& value, bool flag = false) override;
    void addPlaneFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setPlane(const char* name, const core::plane3df& value) override;
    core::plane3df getPlane(const char* name) const override;
    core::plane3df getPlaneAt(int32_t index) const override;
    void setPlaneAt(int32_t index, const core::plane3df& value) override;

    void addTriangle(const char* name, const core::triangle3df& value, bool flag = false) override;
    void addTriangleFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setTriangle(const char* name, const core::triangle3df& value) override;
    core::triangle3df getTriangle(const char* name) const override;
    core::triangle3df getTriangleAt(int32_t index) const override;
    void setTriangleAt(int32_t index, const core::triangle3df& value) override;

    void addLine2d(const char* name, const core::line2df& value, bool flag = false) override;
    void addLine2dFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setLine2d(const char* name, const core::line2df& value) override;
    core::line2df getLine2d(const char* name) const override;
    core::line2df getLine2dAt(int32_t index) const override;
    void setLine2dAt(int32_t index, const core::line2df& value) override;

    void addLine3d(const char* name, const core::line3df& value, bool flag = false) override;
    void addLine3dFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setLine3d(const char* name, const core::line3df& value) override;
    core::line3df getLine3d(const char* name) const override;
    core::line3df getLine3dAt(int32_t index) const override;
    void setLine3dAt(int32_t index, const core::line3df& value) override;

    // Textures and lights travel as Ptr, unlike the plain values above, so it is the object that
    // is shared and not a copy of its contents.
    void addTexture(const char* name, const Ptr<video::ITexture>& value, bool flag = false) override;
    // Finding a texture from text depends on the driver given to the constructor. That driver may
    // be null, and no call here replaces it later.
    void addTextureFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setTexture(const char* name, const Ptr<video::ITexture>& value) override;
    Ptr<video::ITexture> getTexture(const char* name) const override;
    Ptr<video::ITexture> getTextureAt(int32_t index) const override;
    void setTextureAt(int32_t index, const Ptr<video::ITexture>& value) override;

    void addLight(const char* name, const Ptr<video::CLight>& value, bool flag = false) override;
    void addLightFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setLight(const char* name, const Ptr<video::CLight>& value) override;
    Ptr<video::CLight> getLight(const char* name) const override;
    Ptr<video::CLight> getLightAt(int32_t index) const override;
    void setLightAt(int32_t index, const Ptr<video::CLight>& value) override;

    // A bare void pointer carries neither a type nor a count, so the container cannot manage what
    // it points to. The caller keeps the object alive as long as the pointer may be read, and must
    // cast it back to the type it was stored from.
    void addUserPointer(const char* name, void* value, bool flag = false) override;
    void addUserPointerFromText(const char* name, const wchar_t* text, bool flag = false) override;
    void setUserPointer(const char* name, void* value) override;
    void* getUserPointer(const char* name) const override;
    void* getUserPointerAt(int32_t index) const override;
    void setUserPointerAt(int32_t index, void* value) override;

private:
    // One group: its attributes and child groups, which it owns, and its enclosing group.
    class CContext : public IReferenceCounted {
    public:
        CContext(const char* name, CContext* parent) : Name(name), Parent(parent) {}
        // Releases the whole subtree without recursion, however deep the groups nest.
        ~CContext() override;

        core::stringc Name;
        // Holds pointers, not the attributes themselves, so an IAttribute* from find or at
        // survives growth of the vector and dies only with the attribute's last reference. The
        // allocator is part of the vector type: a std::vector with the default allocator cannot be
        // moved or swapped in.
        std::vector<Ptr<IAttribute>, core::SAllocator<Ptr<IAttribute>>> Attributes;
        // Plain member destruction would release each child from within its parent's destructor,
        // using more stack for each level of nesting. The destructor therefore has to empty this
        // list in a way that leaves no child holding children of its own when it dies.
        std::vector<Ptr<CContext>, core::SAllocator<Ptr<CContext>>> Children;
        // Deliberately not a Ptr: a counted link upwards would form a cycle with Children, and
        // neither group would ever be released. It stays valid because the parent owns this group
        // and so outlives it.
        CContext* Parent;
    };

    // The first attribute of the current group with that name, or null.
    IAttribute* find(const char* name) const;
    // The attribute of the current group at the index, or null when out of range.
    IAttribute* at(int32_t index) const;
    // Appends a new attribute to the current group, which takes the one reference; answers it.
    IAttribute* append(IAttribute* attribute);
    // Takes the first attribute of that name, whatever its type, out of the current group.
    void remove(const char* name);

    // Held by value, so it lives exactly as long as the container, whereas the other groups are
    // held through Ptr. It must never be put into a Ptr that could delete it.
    CContext m_root;
    // Does not own its group, and must point at m_root or a group below it at all times. Code that
    // drops child groups has to move it to a surviving group first. While the root is current it
    // points into this very object, so the container must not be relocated bytewise.
    CContext* m_current;
    // Members are destroyed in reverse order, so once the destructor body has run this reference
    // goes before m_root and whatever attributes remain in it. Keep that in mind before reordering
    // these fields or using the driver from an attribute's destructor.
    Ptr<video::IVideoDriver> m_driver;
};

} // namespace vantor::io
