#include "vantor/scene/ISceneNode.h"

#include "vantor/video/CMaterial.h"

#include <strings.h>

namespace vantor::scene {

namespace {

constexpr uint32_t kComponentChangedBits = ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED | ESNF_POSITION_CHANGED;
constexpr uint32_t kComponentIdentityBits = ESNF_POSITION_IDENTITY | ESNF_ROTATION_IDENTITY | ESNF_SCALE_IDENTITY;
constexpr uint32_t kEffectivelyVisible = ESNF_VISIBLE | ESNF_PARENT_VISIBLE;

const core::vector3df kZero(0.0f, 0.0f, 0.0f);
const core::vector3df kUnitScale(1.0f, 1.0f, 1.0f);

bool isEffectivelyVisible(uint32_t flags) {
    return (flags & kEffectivelyVisible) == kEffectivelyVisible;
}

} // namespace

ISceneNode::ISceneNode(int32_t id, const core::vector3df& position, const core::quaternion& rotation,
                       const core::vector3df& scale)
    : m_position(position), m_rotation(rotation), m_scale(scale), m_id(id) {
    m_flags = ESNF_VISIBLE | ESNF_PARENT_VISIBLE | kComponentChangedBits | ESNF_TRANSFORM_CHANGED | ESNF_ANIMATED |
              ESNF_SKIP_WHILE_HIDDEN;
    if (position == kZero) {
        m_flags |= ESNF_POSITION_IDENTITY;
    }
    if (rotation.isIdentity()) {
        m_flags |= ESNF_ROTATION_IDENTITY;
    }
    if (scale == kUnitScale) {
        m_flags |= ESNF_SCALE_IDENTITY;
    }
    if ((m_flags & kComponentIdentityBits) == kComponentIdentityBits) {
        m_flags |= ESNF_RELATIVE_IDENTITY;
    }
    if (updateAbsolutePosition()) {
        markChildrenTransformChanged();
    }
}

ISceneNode::~ISceneNode() {
    removeAll();
}

void ISceneNode::setVisible(bool visible) {
    if (((m_flags & ESNF_VISIBLE) != 0) == visible) {
        return;
    }
    m_flags = visible ? (m_flags | ESNF_VISIBLE) : (m_flags & ~ESNF_VISIBLE);
}

bool ISceneNode::isVisible(const void* /*context*/) const {
    return isEffectivelyVisible(m_flags);
}

bool ISceneNode::isAncestorOf(const ISceneNode& node) const {
    for (const ISceneNode* ancestor = node.m_parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        if (ancestor == this) {
            return true;
        }
    }
    return false;
}

void ISceneNode::addChild(const Ptr<ISceneNode>& child) {
    if (!child || child.get() == this || child->isAncestorOf(*this)) {
        return;
    }
    child->grab(); // the parent's reference
    child->remove();

    child->m_previousSibling = m_lastChild;
    child->m_nextSibling = nullptr;
    if (m_lastChild != nullptr) {
        m_lastChild->m_nextSibling = child.get();
    } else {
        m_firstChild = child.get();
    }
    m_lastChild = child.get();

    child->m_parent = this;
    child->m_flags |= ESNF_TRANSFORM_CHANGED;
    child->propagateParentVisibility(isEffectivelyVisible(m_flags));
}

void ISceneNode::propagateParentVisibility(bool parentVisible) {
    // Sets each node's parent-chain bit from its parent's effective visibility; a node whose
    // effective visibility did not change keeps its subtree as it is.
    walkSubtree([this, parentVisible](ISceneNode& node) {
        const bool chainVisible = (&node == this) ? parentVisible : isEffectivelyVisible(node.m_parent->m_flags);
        const bool wasVisible = isEffectivelyVisible(node.m_flags);
        node.m_flags = chainVisible ? (node.m_flags | ESNF_PARENT_VISIBLE) : (node.m_flags & ~ESNF_PARENT_VISIBLE);
        const bool nowVisible = isEffectivelyVisible(node.m_flags);
        if (wasVisible == nowVisible) {
            return EWalk::SkipChildren;
        }
        node.onVisibilityChanged(nowVisible);
        return EWalk::Continue;
    });
}

bool ISceneNode::removeChild(const Ptr<ISceneNode>& child) {
    if (!child || child->m_parent != this) {
        return false;
    }
    ISceneNode* node = child.get();
    if (node->m_previousSibling != nullptr) {
        node->m_previousSibling->m_nextSibling = node->m_nextSibling;
    } else {
        m_firstChild = node->m_nextSibling;
    }
    if (node->m_nextSibling != nullptr) {
        node->m_nextSibling->m_previousSibling = node->m_previousSibling;
    } else {
        m_lastChild = node->m_previousSibling;
    }
    node->m_nextSibling = nullptr;
    node->m_previousSibling = nullptr;
    node->m_parent = nullptr;
    node->drop(); // the parent's reference; the caller still holds one
    return true;
}

void ISceneNode::removeAll() {
    while (m_firstChild != nullptr) {
        removeChild(Ptr<ISceneNode>(m_firstChild));
    }
}

void ISceneNode::remove() {
    if (m_parent != nullptr) {
        const Ptr<ISceneNode> self(this);
        m_parent->removeChild(self);
    }
}

Ptr<video::CMaterial> ISceneNode::getMaterial(uint32_t /*index*/) {
    return nullptr;
}

void ISceneNode::setComponentIdentity(uint32_t identityBit, bool isIdentity) {
    if (isIdentity) {
        m_flags |= identityBit;
    } else {
        m_flags &= ~(identityBit | ESNF_RELATIVE_IDENTITY);
    }
}

void ISceneNode::setScale(const core::vector3df& scale) {
    m_scale = scale;
    m_flags |= ESNF_TRANSFORM_CHANGED | ESNF_SCALE_CHANGED;
    setComponentIdentity(ESNF_SCALE_IDENTITY, scale == kUnitScale);
}

void ISceneNode::setRotation(const core::quaternion& rotation) {
    m_rotation = rotation;
    m_flags |= ESNF_TRANSFORM_CHANGED | ESNF_ROTATION_CHANGED;
    setComponentIdentity(ESNF_ROTATION_IDENTITY, rotation.isIdentity());
}

void ISceneNode::setPosition(const core::vector3df& position) {
    m_position = position;
    m_flags |= ESNF_TRANSFORM_CHANGED | ESNF_POSITION_CHANGED;
    setComponentIdentity(ESNF_POSITION_IDENTITY, position == kZero);
}

void ISceneNode::setAutomaticCulling(const void* /*context*/, E_CULLING_TYPE type) {
    m_flags = (m_flags & ~ESNF_CULLING_MASK) | static_cast<uint32_t>(type);
}

E_CULLING_TYPE ISceneNode::getAutomaticCulling(const void* /*context*/) const {
    return static_cast<E_CULLING_TYPE>(m_flags & ESNF_CULLING_MASK);
}

void ISceneNode::rebuildRelativeTransformation() {
    if ((m_flags & kComponentChangedBits) == 0) {
        return;
    }
    if ((m_flags & kComponentIdentityBits) == kComponentIdentityBits) {
        if ((m_flags & ESNF_RELATIVE_IDENTITY) == 0) {
            m_flags |= ESNF_RELATIVE_IDENTITY;
            m_relativeTransformation.makeIdentity();
        }
    } else {
        if ((m_flags & (ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED)) != 0) {
            m_relativeTransformation.setRotationFromQuaternion(m_rotation);
            if ((m_flags & ESNF_SCALE_IDENTITY) == 0) {
                float* m = m_relativeTransformation.M;
                for (int i = 0; i < 3; ++i) {
                    m[i] *= m_scale.X;
                    m[4 + i] *= m_scale.Y;
                    m[8 + i] *= m_scale.Z;
                }
            }
        }
        m_relativeTransformation.setTranslation(m_position);
        m_flags &= ~ESNF_RELATIVE_IDENTITY;
    }
    m_flags &= ~kComponentChangedBits;
}

const core::matrix4& ISceneNode::getRelativeTransformation() {
    rebuildRelativeTransformation();
    return m_relativeTransformation;
}

bool ISceneNode::updateAbsolutePosition() {
    static const core::matrix4 identity;
    const uint32_t parentFlags = m_parent != nullptr ? m_parent->getFlags() : 0;
    const core::matrix4& parentAbsolute = m_parent != nullptr ? m_parent->getAbsoluteTransformation() : identity;

    if (((m_flags | parentFlags) & ESNF_TRANSFORM_CHANGED) == 0) {
        return false;
    }
    rebuildRelativeTransformation();

    if (m_parent == nullptr || (parentFlags & ESNF_ABSOLUTE_IDENTITY) != 0) {
        if ((m_flags & ESNF_RELATIVE_IDENTITY) != 0) {
            if ((m_flags & ESNF_ABSOLUTE_IDENTITY) == 0) {
                m_absoluteTransformation.makeIdentity();
                m_flags |= ESNF_ABSOLUTE_IDENTITY;
            }
            m_flags |= ESNF_BOX_STALE;
            return true;
        }
        m_absoluteTransformation = m_relativeTransformation;
    } else if ((m_flags & ESNF_RELATIVE_IDENTITY) != 0) {
        m_absoluteTransformation = parentAbsolute;
    } else {
        m_absoluteTransformation = core::matrix4::affineProduct(parentAbsolute, m_relativeTransformation);
    }
    m_flags = (m_flags & ~ESNF_ABSOLUTE_IDENTITY) | ESNF_BOX_STALE;
    return true;
}

void ISceneNode::markChildrenTransformChanged() {
    for (ISceneNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling) {
        child->m_flags |= ESNF_TRANSFORM_CHANGED;
    }
}

void ISceneNode::updateAbsolutePositionTree(bool recursive) {
    if (!recursive) {
        if (updateAbsolutePosition()) {
            markChildrenTransformChanged();
        }
        return;
    }
    walkSubtree(
        [](ISceneNode& node) {
            const uint32_t flags = node.getFlags();
            const bool skippedWhileHidden = (flags & ESNF_SKIP_WHILE_HIDDEN) != 0 && !node.isVisible();
            if ((flags & ESNF_ANIMATED) == 0 || skippedWhileHidden) {
                return EWalk::SkipChildren;
            }
            if (node.updateAbsolutePosition()) {
                node.m_flags |= ESNF_TRANSFORM_CHANGED;
            }
            return EWalk::Continue;
        },
        [](ISceneNode& node) {
            // A skipped node keeps its pending change until it is reached again.
            const uint32_t flags = node.getFlags();
            const bool skippedWhileHidden = (flags & ESNF_SKIP_WHILE_HIDDEN) != 0 && !node.isVisible();
            if ((flags & ESNF_ANIMATED) != 0 && !skippedWhileHidden) {
                node.m_flags &= ~ESNF_TRANSFORM_CHANGED;
            }
        });
}

const core::aabbox3df& ISceneNode::getBoundingBox() const {
    static const core::aabbox3df zeroBox(kZero, kZero);
    return zeroBox;
}

core::aabbox3df ISceneNode::getTransformedBoundingBox() const {
    const core::aabbox3df& box = getBoundingBox();
    const core::matrix4& m = m_absoluteTransformation;
    const float minimum[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
    const float maximum[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
    float low[3] = {m[12], m[13], m[14]};
    float high[3] = {m[12], m[13], m[14]};
    for (int row = 0; row < 3; ++row) {
        for (int axis = 0; axis < 3; ++axis) {
            const float a = m[axis * 4 + row] * minimum[axis];
            const float b = m[axis * 4 + row] * maximum[axis];
            low[row] += a < b ? a : b;
            high[row] += a < b ? b : a;
        }
    }
    return core::aabbox3df(core::vector3df(low[0], low[1], low[2]), core::vector3df(high[0], high[1], high[2]));
}

Ptr<ISceneNode> ISceneNode::getSceneNodeFromName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    ISceneNode* found = nullptr;
    walkSubtree([&](ISceneNode& node) {
        if (strcasecmp(node.getName(), name) == 0) {
            found = &node;
            return EWalk::Stop;
        }
        return EWalk::Continue;
    });
    return Ptr<ISceneNode>(found);
}

} // namespace vantor::scene
