#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::scene {

class ISceneNode;

// Creates scene nodes by type code or by the type name scene files use. A scene manager asks its factories,
// last registered first. A created node is adopted by the given parent (addChild) and carries one reference
// for the caller; a code or name the factory does not know gives null.
class ISceneNodeFactory : public virtual IReferenceCounted {
public:
    virtual Ptr<ISceneNode> createNodeByType(uint32_t typeCode, ISceneNode* parent) = 0;
    virtual Ptr<ISceneNode> createNodeByName(const char* typeName, ISceneNode* parent) = 0;
    // The types the factory knows, for writing type names into scene files.
    virtual uint32_t getTypeCount() const = 0;
    virtual uint32_t getTypeCode(uint32_t index) const = 0;
    virtual const char* getTypeNameAt(uint32_t index) const = 0;
    // Null for a code the factory does not know.
    virtual const char* getTypeName(uint32_t typeCode) const = 0;
};

} // namespace vantor::scene
