/*
 * Turns the marker nodes of a model into one Bullet compound shape. BuildShapeFromMarkers collects
 * the nodes and hands the name, user string and placement of each to ReadShapeMarker, which picks
 * the shape kind from the name and gets the sizes through ParseShapeValues. The compound only
 * points at its child shapes, while the caller's list owns them.
 */
#include "Physics/ShapeMarkers.h"

#include "Physics/BulletVectors.h"
#include "Scene/NodeSearch.h"

#include <btBulletDynamicsCommon.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// A finite number that fills the whole text.
bool ParseNumber(std::string_view text, float& value) {
    // strtof wants a terminated string: the text is short (bounded by the caller).
    const std::string copy(text);
    char* end = nullptr;
    const float parsed = std::strtof(copy.c_str(), &end);
    // strtof stops at the first character it cannot use, so "1.5m" ends at the m and is refused.
    // An empty text needs its own test, because there the end pointer already equals the end of
    // the copy.
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

vector3df Rotated(const quaternion& rotation, const vector3df& v) {
    return FromBullet(quatRotate(ToBullet(rotation), ToBullet(v)));
}

} // namespace

// The keys must be given in lower case, since only the text's letters are lowered. Values are
// stored as they are parsed, so a false return can leave the array partly filled.
bool ParseShapeValues(std::string_view text, std::string_view keys, float* values) {
    if (text.size() > kMaxShapeText) {
        return false;
    }
    std::vector<bool> found(keys.size(), false);
    while (!text.empty()) {
        const size_t end = text.find(';');
        const std::string_view pair = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t equals = pair.find('=');
        // The '=' must be the second character: "r=2" passes, while "rad=2", "=2" and the empty
        // piece in ";;" are skipped without failing the whole text.
        if (equals != 1) {
            continue;
        }
        const size_t key = keys.find(static_cast<char>(std::tolower(static_cast<unsigned char>(pair[0]))));
        if (key == std::string_view::npos) {
            continue;
        }
        if (!ParseNumber(pair.substr(2), values[key])) {
            return false;
        }
        // A repeated key overwrites its earlier value, so the last one counts.
        found[key] = true;
    }
    for (const bool present : found) {
        if (!present) {
            return false;
        }
    }
    return true;
}

bool ReadShapeMarker(std::string_view name, const char* properties, const vector3df& position,
                     const quaternion& rotation, SShapeMarker& marker) {
    const std::string_view text = properties != nullptr ? properties : "";
    marker.rotation = rotation;
    if (name.find("_Sphere_") != std::string_view::npos) {
        float r = 0.0f;
        if (!ParseShapeValues(text, "r", &r)) {
            return false;
        }
        marker.kind = CRigidBody::SHAPE_SPHERE;
        marker.parameters.radius = r;
        marker.centre = position;
        return true;
    }
    if (name.find("_Capsule_") != std::string_view::npos) {
        float rh[2] = {};
        if (!ParseShapeValues(text, "rh", rh)) {
            return false;
        }
        marker.kind = CRigidBody::SHAPE_CAPSULE_Z;
        marker.parameters.radius = rh[0];
        marker.parameters.height = rh[1];
        // The height excludes the round ends, so the centre lies one radius plus half the height
        // above the node: r=1 and h=2 put it 2 along the node's own z.
        marker.centre = position + Rotated(rotation, {0.0f, 0.0f, rh[0] + rh[1] / 2.0f});
        return true;
    }
    if (name.find("_Box_") != std::string_view::npos) {
        float xyz[3] = {};
        if (!ParseShapeValues(text, "xyz", xyz)) {
            return false;
        }
        marker.kind = CRigidBody::SHAPE_BOX;
        // The string gives full edge lengths and the shape takes halves: 2, 4, 6 become 1, 2, 3,
        // with the centre 3 above the node along its z.
        marker.parameters.halfExtents = {xyz[0] / 2.0f, xyz[1] / 2.0f, xyz[2] / 2.0f};
        marker.centre = position + Rotated(rotation, {0.0f, 0.0f, xyz[2] / 2.0f});
        return true;
    }
    return false;
}

std::unique_ptr<btCompoundShape> BuildShapeFromMarkers(vantor::scene::ISceneNode* root,
                                                       std::vector<std::unique_ptr<btCollisionShape>>& children) {
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> nodes;
    if (root != nullptr) {
        // The nodes are gathered before the loop because the loop takes them out of the tree.
        CollectNodesByNamePart(root, "PhysicsShape", nodes);
    }
    if (nodes.empty()) {
        return nullptr;
    }
    auto compound = std::make_unique<btCompoundShape>();
    for (const vantor::Ptr<vantor::scene::ISceneNode>& node : nodes) {
        SShapeMarker marker;
        if (ReadShapeMarker(node->getName(), node->getUserProperties(), node->getPosition(), node->getRotation(),
                            marker)) {
            if (std::unique_ptr<btCollisionShape> shape = CRigidBody::MakeShape(marker.kind, marker.parameters)) {
                compound->addChildShape(btTransform(ToBullet(marker.rotation), ToBullet(marker.centre)), shape.get());
                children.push_back(std::move(shape));
            }
        }
        // A marker that could not be read leaves the tree too, so an all-unreadable set gives an
        // empty compound, not null.
        node->remove();
    }
    return compound;
}
