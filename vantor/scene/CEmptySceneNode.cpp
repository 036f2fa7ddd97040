/*
 * Clones an empty node: id at construction, shared state next, its box last.
 */
#include "vantor/scene/CEmptySceneNode.h"

namespace vantor::scene {

Ptr<ISceneNode> CEmptySceneNode::clone() {
    const Ptr<CEmptySceneNode> copy(new CEmptySceneNode(getID()));
    copy->cloneMembers(*this);
    copy->m_box = m_box;
    return copy;
}

} // namespace vantor::scene
