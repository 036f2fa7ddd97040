/*
 * Builds a grouping node from a database record and reads the record again whenever an id, the
 * extra data or the stored transformation is asked for. A node without a record answers with empty
 * texts or null and keeps its present transformation. Resetting and box updates walk the child
 * list and recurse, so their results depend on the children attached at the time of the call.
 */
#include "vantor/collada/CColladaSceneNode.h"

namespace vantor::collada {

namespace {

// The record's word 2, a text that no record table declares.
constexpr uint32_t kScopeIdOffset = 8;

// Other types, such as cameras, the root and the level-of-detail mesh node, do not widen a
// parent's box.
bool takesPartInChildBox(uint32_t type) {
    return type == ESNT_COLLADA_MODULAR_SKINNED_MESH || type == ESNT_COLLADA_BILLBOARD || type == ESNT_COLLADA_MESH ||
           type == ESNT_COLLADA_SKINNED_MESH || type == ESNT_COLLADA_NODE;
}

} // namespace

CColladaSceneNode::CColladaSceneNode(const CColladaDatabase& database, const TResRef<SNode>& record)
    : CEmptySceneNode(-1), IObject(database), m_record(record) {
    if (m_record) {
        setName(m_record.get(SNode::name));
        applyRecordTransformation();
    }
}

// Reads the record without a test, so callers check that it is not null first.
void CColladaSceneNode::applyRecordTransformation() {
    const auto position = m_record.get(SNode::position);
    const auto rotation = m_record.get(SNode::rotation);
    const auto scale = m_record.get(SNode::scale);
    setPosition(core::vector3df(position[0], position[1], position[2]));
    setRotation(core::quaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
    setScale(core::vector3df(scale[0], scale[1], scale[2]));
}

const char* CColladaSceneNode::getUID() const {
    const char* id = m_record ? m_record.get(SNode::id) : nullptr;
    return id != nullptr ? id : "";
}

const char* CColladaSceneNode::getScopeID() const {
    const char* scope = m_record ? m_record.followString(kScopeIdOffset) : nullptr;
    return scope != nullptr ? scope : "";
}

const void* CColladaSceneNode::getExtraData() const {
    return m_record ? m_record.get(SNode::extra).bytes() : nullptr;
}

const char* CColladaSceneNode::getUserProperties() const {
    return m_record ? m_record.get(SNode::extra).followString(0) : nullptr;
}

// The constructor applies the record's transformation first, and cloneMembers then runs over it
// with this node's members. The box and the id are copied explicitly, since the constructor starts
// from id -1.
Ptr<scene::ISceneNode> CColladaSceneNode::clone() {
    const Ptr<CColladaSceneNode> copy(new CColladaSceneNode(m_database, m_record));
    copy->cloneMembers(*this);
    copy->m_box = m_box;
    copy->setId(getId());
    return copy;
}

void CColladaSceneNode::resetTransformation(bool recursive) {
    if (m_record) {
        applyRecordTransformation();
    }
    // A node without a record still passes the reset on to its children.
    if (recursive) {
        for (ISceneNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            child->resetTransformation(true);
        }
    }
}

void CColladaSceneNode::updateBoundingBoxFromChildren() {
    bool first = true;
    for (ISceneNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const uint32_t type = child->getType();
        if (!takesPartInChildBox(type)) {
            continue;
        }
        if (type == ESNT_COLLADA_NODE || type == ESNT_COLLADA_BILLBOARD) {
            // These children must refresh first, because their box is read just below. The cast
            // requires that a node reporting either type code derives from CColladaSceneNode.
            static_cast<CColladaSceneNode*>(child)->updateBoundingBoxFromChildren();
        }
        const core::aabbox3df box = child->getRelativeTransformation().getTransformedBoxEx(child->getBoundingBox());
        if (first) {
            // The first box replaces the old one, so a child that moved or shrank leaves no stale
            // extent.
            m_box = box;
            first = false;
        } else {
            // Two opposite corners are enough for a union: X from 0 to 1 joined with 3 to 4 gives
            // 0 to 4.
            m_box.addInternalPoint(box.MinEdge);
            m_box.addInternalPoint(box.MaxEdge);
        }
    }
}

} // namespace vantor::collada
