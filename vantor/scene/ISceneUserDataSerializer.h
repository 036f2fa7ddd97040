#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::io {
class IAttributes;
}

namespace vantor::scene {

class ISceneNode;

// The game's data beside each node of a scene file, in the node's "userData" element.
class ISceneUserDataSerializer {
public:
    virtual ~ISceneUserDataSerializer() = default;

    // The node and everything inside its element have been read.
    virtual void onCreateNode(ISceneNode* node) = 0;
    // One attribute set read from the node's "userData" element.
    virtual void onReadUserData(ISceneNode* node, io::IAttributes* userData) = 0;
    // What to write as the node's user data; null for nothing.
    virtual Ptr<io::IAttributes> createUserData(ISceneNode* node) = 0;
};

} // namespace vantor::scene
