/*
 * Finds nodes in a scene subtree and applies changes to whole subtrees, using walkSubtree with a
 * callback whose result steers the walk: Stop ends it, SkipChildren leaves out what lies below the
 * node, Continue goes on. The searches for a single node share findFirst and differ only in their
 * predicate. The material passes choose nodes by type code, and the two flag functions go through
 * one helper that also counts the nodes.
 */
#include "Scene/NodeSearch.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cstring>

using vantor::Ptr;
using vantor::scene::EWalk;
using vantor::scene::ISceneNode;
using vantor::scene::makeTypeCode;

namespace {

constexpr uint32_t kCameraType = makeTypeCode('d', 'a', 'e', 'c');
constexpr uint32_t kCameraTypeUpper = makeTypeCode('d', 'a', 'e', 'C');
constexpr uint32_t kMeshTypes[] = {makeTypeCode('d', 'a', 'e', 'm'), makeTypeCode('d', 'a', 'e', 's'),
                                   makeTypeCode('d', 'a', 'e', 'M')};
constexpr uint32_t kHudType = makeTypeCode('h', 'u', 'd', 'c');

// The first node of the subtree that satisfies the predicate.
template <class Predicate> Ptr<ISceneNode> findFirst(ISceneNode* start, Predicate&& matches) {
    // The callback hands its match out through this captured pointer and stops at once, so a later
    // match cannot replace it. It stays null when start is null or nothing matches.
    ISceneNode* found = nullptr;
    if (start != nullptr) {
        start->walkSubtree([&](ISceneNode& node) {
            if (matches(node)) {
                found = &node;
                return EWalk::Stop;
            }
            return EWalk::Continue;
        });
    }
    return Ptr<ISceneNode>(found);
}

bool isMeshType(uint32_t type) {
    for (const uint32_t meshType : kMeshTypes) {
        if (type == meshType) {
            return true;
        }
    }
    return false;
}

// The id is looked up anew for each material because it comes from that material's own renderer.
// An id of 0xFFFF means that the renderer has no parameter of this name, and the material is then
// left unchanged.
void setParameter(const Ptr<vantor::video::CMaterial>& material, const char* name,
                  vantor::video::E_SHADER_PARAMETER_VALUE_TYPE valueType, const void* data) {
    if (!material) {
        return;
    }
    const uint16_t id = material->getMaterialRenderer()->getParameterID(name, 0);
    if (id != 0xFFFF) {
        material->setParameterRaw(id, valueType, data, 0);
    }
}

} // namespace

Ptr<ISceneNode> FindNodeByType(ISceneNode* node, uint32_t typeCode) {
    return findFirst(node, [typeCode](const ISceneNode& candidate) { return candidate.getType() == typeCode; });
}

Ptr<ISceneNode> FindNodeByName(const char* name, ISceneNode* node) {
    // strcmp must not be given a null pointer, so a null name ends here as "not found".
    if (name == nullptr) {
        return nullptr;
    }
    return findFirst(node, [name](const ISceneNode& candidate) { return std::strcmp(candidate.getName(), name) == 0; });
}

Ptr<ISceneNode> FindCameraNode(ISceneNode* node, const char* name) {
    return findFirst(node, [name](const ISceneNode& candidate) {
        // The type is tested before the name, so a node of another type with the same name does
        // not end the search.
        const uint32_t type = candidate.getType();
        if (type != kCameraType && type != kCameraTypeUpper) {
            return false;
        }
        return name == nullptr || std::strcmp(candidate.getName(), name) == 0;
    });
}

Ptr<ISceneNode> FindFirstMarkedNode(ISceneNode* node) {
    return findFirst(node, [node](const ISceneNode& candidate) {
        // The walk visits the start node too, so it is ruled out by address; otherwise a marked
        // start node would be its own result.
        return &candidate != node && (candidate.getFlags() & vantor::scene::ESNF_MARKER) != 0;
    });
}

// Adds to the list without clearing it. With the pattern "door", a node "door_a" is taken but its
// child "door_b" is not, while a sibling "door_c" is. An empty pattern matches the start node at
// once, so that node alone is added.
void CollectNodesByNamePart(ISceneNode* node, const char* pattern, std::vector<Ptr<ISceneNode>>& list) {
    if (node == nullptr || pattern == nullptr) {
        return;
    }
    node->walkSubtree([&](ISceneNode& candidate) {
        if (std::strstr(candidate.getName(), pattern) != nullptr) {
            list.emplace_back(&candidate);
            return EWalk::SkipChildren;
        }
        return EWalk::Continue;
    });
}

void ForEachNodeInTree(int value, ISceneNode* node) {
    if (node == nullptr) {
        return;
    }
    node->walkSubtree([value](ISceneNode& candidate) {
        // The value is cast unchecked, so callers must pass a number that is valid for the
        // engine's culling enum.
        candidate.setAutomaticCulling(nullptr, static_cast<vantor::scene::E_CULLING_TYPE>(value));
        return EWalk::Continue;
    });
}

void CollectMeshMaterials(ISceneNode* node, std::vector<Ptr<vantor::video::CMaterial>>& list) {
    if (node == nullptr) {
        return;
    }
    node->walkSubtree([&list](ISceneNode& candidate) {
        if (isMeshType(candidate.getType())) {
            const uint32_t count = candidate.getMaterialCount();
            for (uint32_t index = 0; index < count; ++index) {
                // Empty material slots are left out, so list positions do not follow material
                // indices. A material shared by several nodes is added once for each use.
                if (Ptr<vantor::video::CMaterial> material = candidate.getMaterial(index)) {
                    list.push_back(std::move(material));
                }
            }
        }
        return EWalk::Continue;
    });
}

void SetNodeTreeMaterialParameter(ISceneNode* node, const char* name,
                                  vantor::video::E_SHADER_PARAMETER_VALUE_TYPE valueType, const void* data) {
    if (node == nullptr || name == nullptr) {
        return;
    }
    // The same data pointer goes to each material, so it must stay valid for the whole walk and
    // match valueType.
    node->walkSubtree([&](ISceneNode& candidate) {
        const uint32_t type = candidate.getType();
        if (isMeshType(type)) {
            const uint32_t count = candidate.getMaterialCount();
            for (uint32_t index = 0; index < count; ++index) {
                setParameter(candidate.getMaterial(index), name, valueType, data);
            }
        } else if (type == kHudType && candidate.getMaterialCount() > 0) {
            setParameter(candidate.getMaterial(0), name, valueType, data);
        }
        return EWalk::Continue;
    });
}

namespace {

// Changes this one bit and writes the node's other flags back as read. The count includes nodes
// that already had the wanted state, and is 0 for a null node.
int SetSubtreeSkipFlag(ISceneNode* node, bool on) {
    int count = 0;
    if (node != nullptr) {
        const auto flag = static_cast<uint32_t>(vantor::scene::ESNF_SKIP_WHILE_HIDDEN);
        node->walkSubtree([&count, on](ISceneNode& candidate) {
            candidate.setFlags(on ? candidate.getFlags() | flag : candidate.getFlags() & ~flag);
            ++count;
            return EWalk::Continue;
        });
    }
    return count;
}

} // namespace

int ClearSubtreeNodeFlag(ISceneNode* node) {
    return SetSubtreeSkipFlag(node, false);
}

int SetSubtreeNodeFlag(ISceneNode* node) {
    return SetSubtreeSkipFlag(node, true);
}
