/*
 * Sets or clears flag bits in the game data of one node, or of the mesh and mesh-group nodes in a
 * subtree.
 */
#include "Objects/NodeGameDataFlags.h"

#include "Level/CLevel.h"
#include "Objects/MeshNodeTypes.h"

#include "vantor/scene/ISceneNode.h"

void SetNodeGameDataFlags(vantor::scene::ISceneNode* node, uint32_t bits, bool set) {
    if (node == nullptr) {
        return;
    }
    TGameData* data = GetNodeGameData(*node);
    if (data == nullptr) {
        CLevel* level = GetLevel();
        if (!set || level == nullptr) {
            return;
        }
        data = level->CreateGameData();
        node->setGameData(data);
    }
    // Other bits are kept: with bits 2, setting turns flags 5 into 7 and clearing turns 7 back
    // into 5.
    data->flags = set ? data->flags | bits : data->flags & ~bits;
}

void SetNodeTreeGameDataFlags(vantor::scene::ISceneNode* node, uint32_t bits, bool set) {
    if (node == nullptr) {
        return;
    }
    node->walkSubtree([bits, set](vantor::scene::ISceneNode& visited) {
        const uint32_t type = visited.getType();
        if (IsMeshNodeType(type) || type == kNodeTypeMeshGroup) {
            SetNodeGameDataFlags(&visited, bits, set);
        }
        // Returned for skipped nodes too, so meshes below them are still reached.
        return vantor::scene::EWalk::Continue;
    });
}
