/*
 * Copies a billboard node onto the same database and record, carrying over its box and id.
 */
#include "vantor/collada/CColladaBillboardSceneNode.h"

namespace vantor::collada {

Ptr<scene::ISceneNode> CColladaBillboardSceneNode::clone() {
    const Ptr<CColladaBillboardSceneNode> copy(new CColladaBillboardSceneNode(m_database, getNodeRecord()));
    copy->cloneMembers(*this);
    copy->m_box = m_box;
    copy->setId(getId());
    return copy;
}

} // namespace vantor::collada
