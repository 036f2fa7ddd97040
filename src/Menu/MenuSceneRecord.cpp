/*
 * Turns a menu record's placement and mesh parts into one scene node. The node comes from the
 * scene file if the record names one that builds, and is an empty node otherwise. Either way it
 * then gets the record's id and transform, so callers never receive null.
 */
#include "Menu/MenuSceneRecord.h"

#include "Math/GameMath.h"
#include "Render/ColladaScene.h"

#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CEmptySceneNode.h"

vantor::Ptr<vantor::scene::ISceneNode> BuildMenuSceneNode(const CComponentBase& base, const CComponentMesh& mesh,
                                                         const char* objectName) {
    // A record without a scene file (a bare placement) stands for an empty node.
    vantor::Ptr<vantor::scene::ISceneNode> node =
        mesh.fileName.empty() ? nullptr : ConstructColladaScene(mesh.fileName.c_str(), true, false);
    // An empty file name is a normal case and stays silent; only a named file that failed to build
    // is logged.
    if (node == nullptr && !mesh.fileName.empty()) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "menus: %s %d: scene \"%s\" does not build; placed empty\n",
                                  objectName, base.id, mesh.fileName.c_str());
    }
    if (node == nullptr) {
        node = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(base.id));
    }
    node->setID(base.id);
    node->setPosition(base.position);
    vantor::core::quaternion rotation;
    node->setRotation(QuaternionFromMatrix(rotation, RotationMatrixFromDegrees(base.rotation)));
    node->setScale(base.scale);
    // Comes last, so that the absolute position is worked out from the transform just set.
    node->updateAbsolutePosition();
    return node;
}
