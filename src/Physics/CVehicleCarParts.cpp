/*
 * Prepares a vehicle's model for use: it strips the marked nodes and resolves, by name, the ones
 * the vehicle works with. Find looks everything up once and keeps it, so later reads are plain
 * lookups.
 */
#include "Physics/CVehicleCarParts.h"

#include "Objects/Records/CComponentVehicleCar.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/CMatrix4.h"

int CVehicleCarParts::RemoveHiddenNodes(vantor::scene::ISceneNode* root) {
    std::vector<NodePtr> hidden;
    CollectNodesByNamePart(root, kHiddenMark, hidden);
    int removed = 0;
    // The list is complete before anything is detached, so removal cannot disturb the search.
    for (const NodePtr& node : hidden) {
        if (node.get() != root) {
            node->remove();
            ++removed;
        }
    }
    return removed;
}

// The returned name may point into the record's own strings, so it must not outlive the data.
const char* CVehicleCarParts::Find(vantor::scene::ISceneNode* root, const CComponentVehicleCar& data) {
    m_nodes.fill(NodePtr());
    m_wheelNodes.clear();
    if (data.wheels.size() < kRequiredWheels) {
        return "four wheels";
    }
    for (size_t i = 0; i < kNodeNames.size(); ++i) {
        m_nodes[i] = FindNodeByName(kNodeNames[i], root);
        if (!m_nodes[i]) {
            return kNodeNames[i];
        }
    }
    for (const CContainerWheel& wheel : data.wheels) {
        NodePtr node = FindNodeByName(wheel.nodeName.c_str(), root);
        if (!node) {
            return wheel.nodeName.c_str();
        }
        m_wheelNodes.push_back(node);
    }
    // The model positions below are computed from absolute transforms, so these are refreshed
    // first.
    root->updateAbsolutePositionTree(true);
    vantor::core::matrix4 toModel;
    if (root->getAbsoluteTransformation().getInverse(toModel)) {
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            m_modelPositions[i] = (toModel * m_nodes[i]->getAbsoluteTransformation()).getTranslation();
        }
    }
    return nullptr;
}
