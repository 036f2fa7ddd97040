#pragma once

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

// The node kinds the game object's render side works on.
constexpr uint32_t kNodeTypeMesh = vantor::collada::ESNT_COLLADA_MESH;                        // "daem"
constexpr uint32_t kNodeTypeSkinnedMesh = vantor::collada::ESNT_COLLADA_SKINNED_MESH;         // "daes"
constexpr uint32_t kNodeTypeModularMesh = vantor::collada::ESNT_COLLADA_MODULAR_SKINNED_MESH; // "daeM"
constexpr uint32_t kNodeTypeMeshGroup = vantor::scene::makeTypeCode('d', 'a', 'e', 'g');
constexpr uint32_t kNodeTypeLight = vantor::scene::makeTypeCode('l', 'g', 'h', 't');
constexpr uint32_t kNodeTypeCorona = vantor::scene::makeTypeCode('c', 'r', 'n', '1');

// Mesh nodes: the static, skinned and modular skinned mesh nodes of scene databases.
constexpr bool IsMeshNodeType(uint32_t type) {
    return type == kNodeTypeMesh || type == kNodeTypeSkinnedMesh || type == kNodeTypeModularMesh;
}
constexpr bool IsSkinnedMeshNodeType(uint32_t type) {
    return type == kNodeTypeSkinnedMesh || type == kNodeTypeModularMesh;
}
