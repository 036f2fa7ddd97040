// The animator tree file of an animated object: an XML document of blend nodes ("root", "node") over layers
// ("animator"), built into the component's layer and node records, their animators and the tree cookie.
#include "Anim/CAnimationComponent.h"

#include "Anim/AnimationClipTable.h"

#include "Anim/CustomSceneNodeAnimatorAdditive.h"
#include "Anim/CustomSceneNodeAnimatorBlender.h"
#include "Anim/CustomSceneNodeAnimatorMixer.h"
#include "Anim/CustomSceneNodeAnimatorSet.h"
#include "Anim/ReadEngineFile.h"
#include "GameThread/GameThreadState.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Render/CustomAnimationTreeCookie.h"
#include "Render/CustomSceneNodeNullAnimatorSet.h"
#include "Render/CustomTimelineController.h"

#include "vantor/CDevice.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/os/Printer.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

using vantor::Ptr;
using vantor::collada::ISceneNodeAnimator;

namespace {

struct SNodeType {
    const char* name;
    int32_t type;
};

// Names are compared exactly, case included. No type here may be 0, because NodeTypeOf answers 0
// for an unknown name.
constexpr SNodeType kNodeTypes[] = {
    {"blend", CAnimationComponent::kNodeBlend},
    {"mixer", CAnimationComponent::kNodeMixer},
    {"additive", CAnimationComponent::kNodeAdditive},
    {"mesh", CAnimationComponent::kNodeMesh},
    {"blend2d", CAnimationComponent::kNodeBlend2d},
    {"directional", CAnimationComponent::kNodeDirectional},
    {"directional_master", CAnimationComponent::kNodeDirectionalMaster},
    {"circular", CAnimationComponent::kNodeCircular},
};

int32_t NodeTypeOf(const char* name) {
    for (const SNodeType& entry : kNodeTypes) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.type;
        }
    }
    return 0;
}

// LoadAnimatorTree casts the result to CSceneNodeAnimatorBlender and uses it unchecked, so a class
// added here must derive from that. Types without a class of their own get the plain blender.
Ptr<ISceneNodeAnimator> MakeNodeAnimator(int32_t type) {
    switch (type) {
    case CAnimationComponent::kNodeMixer:
        return Ptr<ISceneNodeAnimator>(new CustomSceneNodeAnimatorMixer);
    case CAnimationComponent::kNodeAdditive:
        return Ptr<ISceneNodeAnimator>(new CustomSceneNodeAnimatorAdditive);
    default:
        return Ptr<ISceneNodeAnimator>(new CustomSceneNodeAnimatorBlender);
    }
}

bool IsTreeElement(const pugi::xml_node& element) {
    const char* name = element.name();
    return std::strcmp(name, "root") == 0 || std::strcmp(name, "node") == 0 || std::strcmp(name, "animator") == 0;
}

// Why a document cannot become a tree; null when it can. Every element must be one the tree knows, every node
// of a known type, animators must be leaves, and the tree no deeper than the builders may recurse.
const char* CheckTreeElement(const pugi::xml_node& element, int depth) {
    // The root counts as depth 0, so a chain of kMaxTreeDepth levels below it still passes.
    if (depth > CAnimationComponent::kMaxTreeDepth) {
        return "too deep";
    }
    if (!IsTreeElement(element)) {
        return "unknown element";
    }
    const bool animator = std::strcmp(element.name(), "animator") == 0;
    // A node without a type attribute is refused here as well.
    if (!animator && NodeTypeOf(element.attribute("type").value()) == 0) {
        return "unknown node type";
    }
    for (const pugi::xml_node child : element.children()) {
        // Comments and text between elements are no part of the tree.
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (animator) {
            return "element inside an animator";
        }
        // The first fault in document order is passed up; the texts are literals, so the pointer
        // stays valid.
        if (const char* fault = CheckTreeElement(child, depth + 1)) {
            return fault;
        }
    }
    return nullptr;
}

} // namespace

// Gives the size for m_layers before building, so LoadAnimatorTree can fill the records by index
// without growing the vector.
int CAnimationComponent::CountTreeLayers(const pugi::xml_node& element) {
    int count = std::strcmp(element.name(), "animator") == 0 ? 1 : 0;
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_element) {
            count += CountTreeLayers(child);
        }
    }
    return count;
}

int CAnimationComponent::CountTreeNodes(const pugi::xml_node& element) {
    // The check lets "root" through at any depth and LoadAnimatorTree builds it as a node, so it
    // is counted as one.
    int count = std::strcmp(element.name(), "node") == 0 || std::strcmp(element.name(), "root") == 0 ? 1 : 0;
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_element) {
            count += CountTreeNodes(child);
        }
    }
    return count;
}

// The layer, node and pending filter records hold bare pointers to animators that m_treeAnimators
// keeps alive, so they have to be dropped together.
void CAnimationComponent::ClearTree() {
    m_layers.clear();
    m_nodes.clear();
    m_layerCount = 0;
    m_nodeCount = 0;
    m_rootAnimator = nullptr;
    m_rootIndex = 0;
    m_treeCookie = nullptr;
    m_treeAnimators.clear();
    m_pendingFilters.clear();
}

// Clears the old tree first, so false leaves the component without any tree. The document is
// checked whole before the first record is made.
bool CAnimationComponent::LoadAnimatorTreeFile() {
    ClearTree();
    const CComponentAnimated* data = ComponentDataCast<CComponentAnimated>(m_data);
    if (data == nullptr || GetEngineDevice() == nullptr || m_animationSet == nullptr) {
        return false;
    }
    const char* fileName = data->treeFile.c_str();
    const std::vector<char> text = ReadEngineFile(fileName);
    if (text.empty()) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "Animator tree file not found or empty: %s", fileName);
        return false;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    const pugi::xml_node root = document.child("root");
    // A document that parses but has another top element is refused as well.
    if (!parsed || !root) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "Animator tree file %s: %s", fileName,
                                  !parsed ? parsed.description() : "no root element");
        return false;
    }
    // Refused whole: an element the tree does not know would hand its parent layer 0's animator a second time.
    const char* fault = CheckTreeElement(root, 0);
    const int layers = CountTreeLayers(root);
    if (fault == nullptr && layers > kMaxTreeLayers) {
        // The 32 is written out here, so changing kMaxTreeLayers means changing this text.
        fault = "more than 32 animators";
    }
    if (fault != nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "Animator tree file %s refused: %s", fileName, fault);
        return false;
    }
    m_layers.resize(static_cast<size_t>(layers));
    m_nodes.resize(static_cast<size_t>(CountTreeNodes(root)));
    // The root element takes node 0, so m_rootIndex becomes kNodeIndexBit alone.
    m_rootIndex = LoadAnimatorTree(root);
    const bool rootIsNode = (static_cast<uint32_t>(m_rootIndex) & kNodeIndexBit) != 0;
    ISceneNodeAnimator* rootAnimator =
        rootIsNode ? m_nodes[static_cast<size_t>(static_cast<uint32_t>(m_rootIndex) & ~kNodeIndexBit)].animator
                   : nullptr;
    m_rootAnimator = rootAnimator;
    // The cookie is made from the component's animation set: a root without children has no set to give.
    m_treeCookie = new CustomAnimationTreeCookie(m_animationSet);
    return true;
}

// Builds the element and everything below it, parent before children, in document order, and
// returns its tree index: a plain number for a layer, one with kNodeIndexBit for a node, -1 for
// nothing built. A root holding an animator and then a node with two animators gives layers 0, 1
// and 2 and nodes 0 and 1.
int32_t CAnimationComponent::LoadAnimatorTree(const pugi::xml_node& element, int depth) {
    const char* elementName = element.name();
    if (std::strcmp(elementName, "animator") == 0) {
        if (m_layerCount >= static_cast<int32_t>(m_layers.size())) {
            return -1;
        }
        const int32_t index = m_layerCount++;
        SLayer& layer = m_layers[static_cast<size_t>(index)];
        layer = SLayer{};
        const Ptr<CustomTimelineController> timeline(new CustomTimelineController(static_cast<uint32_t>(index)));
        Ptr<vantor::collada::CSceneNodeAnimatorSet> animator;
        // The attribute's presence counts, not its value: isnull="0" makes a null animator too.
        // The locks are read for other layers, and lock0 wins over lockm.
        if (element.attribute("isnull")) {
            animator = new CustomSceneNodeNullAnimatorSet(m_animationSet);
            layer.flags |= kFlagNullAnimator;
        } else {
            animator = new CustomSceneNodeAnimatorSet(m_animationSet);
            if (element.attribute("lock0")) {
                layer.flags |= kFlagLockedAtStart;
            } else if (element.attribute("lockm")) {
                layer.flags |= kFlagLockedAtMiddle;
            }
        }
        layer.name = element.attribute("name").value();
        animator->setTimelineController(timeline);
        timeline->setClips(AnimationClipTableOf(m_animationSet.get()));
        animator->dropEventsManager();
        // The reference taken here keeps the animator alive; the layer record below holds bare
        // pointers to it and to its timeline.
        m_treeAnimators.push_back(animator);
        layer.animator = animator.get();
        layer.timeline = timeline.get();
        return index;
    }
    if (m_nodeCount >= static_cast<int32_t>(m_nodes.size()) || depth > kMaxTreeDepth) {
        return -1;
    }
    const int32_t index = m_nodeCount++;
    const int32_t type = NodeTypeOf(element.attribute("type").value());
    const Ptr<ISceneNodeAnimator> animator = MakeNodeAnimator(type);
    {
        // This reference ends before the recursion; afterwards the node is reached by index.
        SNode& node = m_nodes[static_cast<size_t>(index)];
        node = SNode{};
        node.name = element.attribute("name").value();
        node.type = type;
        node.animator = animator.get();
    }
    m_treeAnimators.push_back(animator);
    auto* blender = dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(animator.get());
    for (const pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const int32_t childIndex = LoadAnimatorTree(child, depth + 1);
        // A child that was not built gets neither a blender input nor an entry in children.
        if (childIndex == -1) {
            continue;
        }
        const bool isNode = (static_cast<uint32_t>(childIndex) & kNodeIndexBit) != 0;
        ISceneNodeAnimator* childAnimator =
            isNode ? m_nodes[static_cast<size_t>(static_cast<uint32_t>(childIndex) & ~kNodeIndexBit)].animator
                   : m_layers[static_cast<size_t>(childIndex)].animator;
        // The two calls belong together: entry k in children has to be input k of the blender,
        // because ChildWeight looks up the weight by that position.
        blender->addAnimator(Ptr<ISceneNodeAnimator>(childAnimator));
        m_nodes[static_cast<size_t>(index)].children.push_back(childIndex);
        // Marks layers directly under a directional node; a child that is itself a node is not
        // marked, nor are the layers of a directional_master.
        if (type == kNodeDirectional && !isNode) {
            m_layers[static_cast<size_t>(childIndex)].flags |= kFlagDirectionalChild;
        }
    }
    // The first child plays alone; a node without children has no weights to set.
    const auto childCount = static_cast<uint32_t>(m_nodes[static_cast<size_t>(index)].children.size());
    for (uint32_t i = 0; i < childCount; ++i) {
        // Until weights are changed, a layer reached through any later child therefore has a
        // GetLayerWeight of 0.
        blender->setWeight(i, i == 0 ? 1.0f : 0.0f);
    }
    // The bit tells node 0 from layer 0 wherever a tree index is stored.
    return static_cast<int32_t>(static_cast<uint32_t>(index) | kNodeIndexBit);
}
