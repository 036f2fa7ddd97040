#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"

#include <cstdint>
#include <vector>

namespace vantor::video {
class CMaterial;
}

// Searches and passes over scene-node trees. Every walk is depth first, the start node first and
// children in list order, and stays inside the start node's subtree. A null start node finds
// nothing.

// The first node whose type code equals the code.
vantor::Ptr<vantor::scene::ISceneNode> FindNodeByType(vantor::scene::ISceneNode* node, uint32_t typeCode);
// The first node whose name equals the text exactly.
vantor::Ptr<vantor::scene::ISceneNode> FindNodeByName(const char* name, vantor::scene::ISceneNode* node);
// The first camera node (type code "daec", the last letter in either case) whose name equals the
// text, or the first camera node of any name when the text is null.
vantor::Ptr<vantor::scene::ISceneNode> FindCameraNode(vantor::scene::ISceneNode* node, const char* name);
// The first descendant (the node itself excluded) that carries the marker flag.
vantor::Ptr<vantor::scene::ISceneNode> FindFirstMarkedNode(vantor::scene::ISceneNode* node);

// Appends every node whose name contains the pattern; below a matching node nothing is searched.
void CollectNodesByNamePart(vantor::scene::ISceneNode* node, const char* pattern,
                            std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& list);

// Sets the automatic culling of the node and every descendant to the value.
void ForEachNodeInTree(int value, vantor::scene::ISceneNode* node);

// Clears the flag that lets a hidden node skip its updates (ESNF_SKIP_WHILE_HIDDEN) on the node and every
// descendant, so the subtree keeps moving out of sight; the number of nodes walked.
int ClearSubtreeNodeFlag(vantor::scene::ISceneNode* node);
// Sets that flag again on the node and every descendant; the number of nodes walked.
int SetSubtreeNodeFlag(vantor::scene::ISceneNode* node);

// Appends every material of the tree's mesh nodes (type codes "daem", "daes", "daeM") to the list.
void CollectMeshMaterials(vantor::scene::ISceneNode* node, std::vector<vantor::Ptr<vantor::video::CMaterial>>& list);

// Sets the named material parameter on every material of the tree's mesh nodes (type codes "daem",
// "daes", "daeM") and on the first material of its "hudc" nodes; materials without the parameter
// are left alone.
void SetNodeTreeMaterialParameter(vantor::scene::ISceneNode* node, const char* name,
                                  vantor::video::E_SHADER_PARAMETER_VALUE_TYPE valueType, const void* data);
