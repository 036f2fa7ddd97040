#pragma once

#include "Objects/MeshNodeTypes.h"

#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshSceneNode.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cstdint>

// Helpers of the game object's render side: parameters found by name on a material's renderer, and the
// mesh nodes of a scene-node tree.

// The parameter's id, or CMaterialRenderer::kNoParameter when the material's renderer has none of that name.
inline uint16_t FindMaterialParameter(const vantor::video::CMaterial& material, const char* name) {
    return material.getMaterialRenderer()->getParameterID(name);
}

inline bool HasMaterialParameter(const vantor::video::CMaterial& material, const char* name) {
    return FindMaterialParameter(material, name) != vantor::video::CMaterialRenderer::kNoParameter;
}

// The mesh of a mesh node, or null for any other node.
inline vantor::Ptr<vantor::scene::IMesh> GetNodeMesh(vantor::scene::ISceneNode& node) {
    if (!IsMeshNodeType(node.getType())) {
        return nullptr;
    }
    auto* meshNode = dynamic_cast<vantor::scene::IMeshSceneNode*>(&node);
    return meshNode != nullptr ? meshNode->getMesh() : nullptr;
}

// Calls visit(node, mesh) for every mesh node of the subtree that has a mesh, depth first.
template <class Visit> void ForEachMeshNode(vantor::scene::ISceneNode* root, Visit&& visit) {
    if (root == nullptr) {
        return;
    }
    root->walkSubtree([&visit](vantor::scene::ISceneNode& node) {
        if (vantor::Ptr<vantor::scene::IMesh> mesh = GetNodeMesh(node)) {
            visit(node, *mesh);
        }
        return vantor::scene::EWalk::Continue;
    });
}

// The node's user-property text; when it has none and its parent is a pivot node ("_PIVOT" name ending),
// the parent's. Null when neither applies.
const char* GetNodeOrPivotText(const vantor::scene::ISceneNode& node);
bool IsPivotName(const char* name);
// The float after the first occurrence of the key (which includes its "="), into value; false when the key
// is missing.
bool ReadKeyFloat(const char* text, const char* key, float& value);
