#pragma once

#include "Physics/CRigidBody.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <memory>
#include <string_view>
#include <vector>

class btCollisionShape;
class btCompoundShape;

// The collision shape of a physics object drawn in its model: marker nodes named "...PhysicsShape..." with
// "_Sphere_" ("r=.."), "_Capsule_" ("r=..;h..", along z, its lower end on the node) or "_Box_" ("x=..;y=..;z=..",
// its bottom face on the node) in the name and the sizes in the node's user string, keys in either case.

// One marker read: a shape kind of CRigidBody, its sizes, and where its centre stands against the model.
struct SShapeMarker {
    int32_t kind = CRigidBody::SHAPE_NONE;
    CRigidBody::SShapeParameters parameters;
    vantor::core::vector3df centre;
    vantor::core::quaternion rotation;
};

// Reads "key=value" pairs separated by ';' (keys of one letter, in either case; other keys ignored) into the
// values of the keys asked for, in their order. False when a key asked for is missing, a value is not a finite
// number or the text is longer than kMaxShapeText.
constexpr size_t kMaxShapeText = 256;
bool ParseShapeValues(std::string_view text, std::string_view keys, float* values);

// The marker's shape from the node's name, user string and place; false for a name of no known shape or a string
// that does not give its sizes.
bool ReadShapeMarker(std::string_view name, const char* properties, const vantor::core::vector3df& position,
                     const vantor::core::quaternion& rotation, SShapeMarker& marker);

// A compound of every marker under the root, each child placed at its marker; the marker nodes leave the tree.
// The children go to the list, which must outlive the compound. Null when the tree has no marker node.
std::unique_ptr<btCompoundShape> BuildShapeFromMarkers(vantor::scene::ISceneNode* root,
                                                       std::vector<std::unique_ptr<btCollisionShape>>& children);
