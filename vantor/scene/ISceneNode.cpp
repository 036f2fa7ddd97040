/*
 * Keeps the scene graph: linked lists of reference-counted children, a transformation per node,
 * inherited visibility, animators, and attribute input and output. One flag word ties these
 * together: the transformation setters store a value and raise bits, and updateAbsolutePosition
 * later turns them into a relative and then a world matrix, with identity bits saving products. A
 * move reaches descendants because the tree walks visit parents first and keep the changed bit on
 * a node while its subtree is walked. World matrices are therefore current after an update, not
 * right after a setter. The scene manager's culler, if there is one, is told of tree, animator and
 * visibility changes.
 */
#include "vantor/scene/ISceneNode.h"

#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/io/IAttributes.h"
#include "vantor/io/SAttributeReadWriteOptions.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICuller.h"
#include "vantor/scene/SRenderTree.h"
#include "vantor/video/CMaterial.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vantor::scene {

namespace {

constexpr uint32_t kComponentChangedBits = ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED | ESNF_POSITION_CHANGED;
constexpr uint32_t kComponentIdentityBits = ESNF_POSITION_IDENTITY | ESNF_ROTATION_IDENTITY | ESNF_SCALE_IDENTITY;
// Both bits are needed: the node's own switch and the state inherited from its ancestors.
constexpr uint32_t kEffectivelyVisible = ESNF_VISIBLE | ESNF_PARENT_VISIBLE;
// The options word that adds the camera offset and the rendering layer to a node's attributes.
constexpr int32_t kWriteDrawOrder = 2;
constexpr double kDegreesToRadians = 0.017453292;

const core::vector3df kZero(0.0f, 0.0f, 0.0f);
const core::vector3df kUnitScale(1.0f, 1.0f, 1.0f);

// Nodes are made on several threads (loader threads build scenes): the counter is atomic.
std::atomic<uint64_t> g_nodeCreationSerial{0};

uint64_t nextNodeCreationSerial() {
    // fetch_add answers the old count, so the first node gets 1. Relaxed order is enough, as only
    // distinct numbers are needed and no other data is published through the counter.
    return g_nodeCreationSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool isEffectivelyVisible(uint32_t flags) {
    return (flags & kEffectivelyVisible) == kEffectivelyVisible;
}

// Ignores case. A null on either side matches nothing, not even another null.
bool namesMatch(const char* text, const char* key) {
    return text != nullptr && key != nullptr && strcasecmp(text, key) == 0;
}

// The lengths of the three axis vectors, which for a scaled rotation are the scale factors. An
// axis vector (0, 3, 4) gives 5.
core::vector3df basisLengths(const core::matrix4& m) {
    return {core::vector3df(m[0], m[1], m[2]).getLength(), core::vector3df(m[4], m[5], m[6]).getLength(),
            core::vector3df(m[8], m[9], m[10]).getLength()};
}

// The rotation of a matrix whose basis may be scaled: the basis is divided by its lengths first.
core::quaternion rotationOf(const core::matrix4& m, const core::vector3df& scale) {
    core::matrix4 rotation = m;
    const float lengths[3] = {scale.X, scale.Y, scale.Z};
    for (int axis = 0; axis < 3; ++axis) {
        // A collapsed axis is left as it is, since dividing by its zero length would turn its
        // zeros into NaN.
        if (lengths[axis] != 0.0f) {
            for (int row = 0; row < 3; ++row) {
                rotation[axis * 4 + row] /= lengths[axis];
            }
        }
    }
    core::quaternion q;
    return QuaternionFromMatrix(q, rotation);
}

} // namespace

// Null-terminated. A name's index is the value kept in the culling bits (1 is "box"), and
// attributes are written and read through this list, so its order must stay in step with
// E_CULLING_TYPE.
const char* const* getCullingTypeNames() {
    static const char* const names[] = {"false", "box", "frustum_box", "frustum_sphere", "frustum_box_3", nullptr};
    return names;
}

ISceneNode::ISceneNode(int32_t id, const core::vector3df& position, const core::quaternion& rotation,
                       const core::vector3df& scale)
    : m_position(position), m_rotation(rotation), m_scale(scale), m_id(id), m_creationSerial(nextNodeCreationSerial()) {
    // All components start out changed, so the update below composes the matrix. That update
    // leaves ESNF_TRANSFORM_CHANGED set, so the first tree walk works the node out again.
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
    // Every child loses this parent's reference and its parent link.
    removeAll();
}

ICuller* ISceneNode::getCuller() const {
    return m_sceneManager != nullptr ? m_sceneManager->getCuller() : nullptr;
}

template <class Call> void ISceneNode::forEachAnimator(Call&& call) {
    // An animator may add or remove animators (itself included) while it runs: each one is held for its
    // call, and the walk goes on after wherever it now stands.
    for (std::size_t i = 0; i < m_animators.size();) {
        const Ptr<ISceneNodeAnimator> animator = m_animators[i];
        call(*animator);
        if (i < m_animators.size() && m_animators[i] == animator) {
            ++i;
            continue;
        }
        // With animators A, B, C and B removing A, the list becomes B, C: slot 1 now holds C, B is
        // found at 0, and the walk goes on at 1 with C. If A removes itself it is not found, the
        // index stays 0 and B runs next.
        const auto found = std::find(m_animators.begin(), m_animators.end(), animator);
        if (found != m_animators.end()) {
            i = static_cast<std::size_t>(found - m_animators.begin()) + 1;
        }
    }
}

void ISceneNode::onAnimate(float elapsedMs) {
    if ((m_flags & ESNF_ANIMATED) != 0) {
        forEachAnimator([this, elapsedMs](ISceneNodeAnimator& animator) { animator.animateNode(this, elapsedMs); });
    }
}

void ISceneNode::onAnimateAbsolute(float timeMs) {
    if ((m_flags & ESNF_ANIMATED) != 0) {
        forEachAnimator([timeMs](ISceneNodeAnimator& animator) { animator.animateAbsolute(timeMs); });
    }
}

// Fills entry with a leaf for this node, then one group per child built the same way: two
// childless children give a leaf and two groups of one leaf each. When take answers null, the rest
// of this level is left off and what was appended stays.
void ISceneNode::buildRenderTree(SRenderTree* entry) {
    entry->flag = 1;
    SRenderTree* leaf = SRenderTree::take();
    if (leaf == nullptr) {
        return;
    }
    leaf->node = this;
    entry->append(leaf);
    for (ISceneNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling) {
        SRenderTree* group = SRenderTree::take();
        if (group == nullptr) {
            return;
        }
        child->buildRenderTree(group);
        entry->append(group);
    }
}

const core::aabbox3df& ISceneNode::getTransformedBoundingBox() {
    // Worked out on demand. The bit is raised when the world matrix is set, and until then the
    // cached box is answered, even if getBoundingBox has changed. A move still pending from a
    // setter does not show before the next update.
    if ((m_flags & ESNF_BOX_STALE) != 0) {
        const core::aabbox3df& local = getBoundingBox();
        // An empty box stays empty: transformed, its infinite corners would make it the whole world.
        m_transformedBox = local.isEmpty() ? local : m_absoluteTransformation.getTransformedBoxEx(local);
        m_flags &= ~ESNF_BOX_STALE;
    }
    return m_transformedBox;
}

void ISceneNode::getTransformedBoundingBox(const void* /*cullingData*/, core::aabbox3df& out) {
    out = getTransformedBoundingBox();
}

void ISceneNode::setVisible(bool visible) {
    if (((m_flags & ESNF_VISIBLE) != 0) == visible) {
        return;
    }
    const bool wasVisible = isEffectivelyVisible(m_flags);
    m_flags = visible ? (m_flags | ESNF_VISIBLE) : (m_flags & ~ESNF_VISIBLE);
    const bool nowVisible = isEffectivelyVisible(m_flags);
    // Under a hidden parent the node's own bit changes but its effective visibility does not, so
    // children and culler have nothing to learn.
    if (wasVisible == nowVisible || m_sceneManager == nullptr) {
        return;
    }
    for (ISceneNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling) {
        child->propagateParentVisibility(nowVisible);
    }
    if (ICuller* culler = getCuller()) {
        culler->onVisibilityChanged(this);
    }
}

bool ISceneNode::isVisible(const void* /*cullingData*/) const {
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
    // Ignored without notice: a null child, the node itself, and an ancestor, which would close
    // the tree into a cycle.
    if (!child || child.get() == this || child->isAncestorOf(*this)) {
        return;
    }
    child->grab(); // the parent's reference
    // Drops the old parent's reference, which is why the new one is taken first: the count cannot
    // reach zero in between. Adding an existing child again moves it to the end of the list.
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
    // The manager comes before the visibility change, so the hooks called by
    // propagateParentVisibility already find it.
    if (child->m_sceneManager != m_sceneManager) {
        child->setSceneManager(m_sceneManager);
    }
    const bool wasVisible = isEffectivelyVisible(child->m_flags);
    child->propagateParentVisibility(isEffectivelyVisible(m_flags));
    if (ICuller* culler = getCuller()) {
        culler->onNodeChanged(this, child.get());
        if (wasVisible != isEffectivelyVisible(child->m_flags)) {
            culler->onVisibilityChanged(this);
        }
    }
}

void ISceneNode::propagateParentVisibility(bool parentVisible) {
    // Sets each node's parent-chain bit from its parent's effective visibility; a node whose effective
    // visibility did not change keeps its subtree as it is.
    walkSubtree([this, parentVisible](ISceneNode& node) {
        // The start node takes the state handed in; the others read their parent, which the walk
        // has already updated. ESNF_VISIBLE is not touched, so a child hidden by its own switch
        // stays hidden when its parent is shown again.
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
    // Its world matrix still holds the old parent's product: recompute it at the next update.
    node->m_flags |= ESNF_TRANSFORM_CHANGED;
    // Out of the tree the subtree forgets the manager, which may be gone before the nodes are: a node that kept
    // the pointer would reach a destroyed manager when it changes or dies later.
    if (node->m_sceneManager != nullptr) {
        node->setSceneManager(nullptr);
    }
    // The node is still alive here but has lost its parent, siblings and manager, so the culler
    // gets the old parent as an argument.
    if (ICuller* culler = getCuller()) {
        culler->onNodeChanged(this, node);
    }
    node->drop(); // the parent's reference; the caller still holds one
    return true;
}

void ISceneNode::removeAll() {
    while (m_firstChild != nullptr) {
        // removeChild gives up the parent's reference, so the temporary Ptr keeps the child alive
        // until the call is over.
        removeChild(Ptr<ISceneNode>(m_firstChild));
    }
}

void ISceneNode::remove() {
    if (m_parent != nullptr) {
        // If the parent held the last reference, the node is destroyed when self goes out of
        // scope: a caller that goes on using the node must hold its own.
        const Ptr<ISceneNode> self(this);
        m_parent->removeChild(self);
    }
}

void ISceneNode::addAnimator(const Ptr<ISceneNodeAnimator>& animator) {
    if (!animator) {
        return;
    }
    // There is no check for duplicates: an animator added twice runs twice per step. It is already
    // listed when onAttach runs.
    m_animators.push_back(animator);
    animator->onAttach(this);
    if (ICuller* culler = getCuller()) {
        culler->onNodeChanged(nullptr, this);
    }
}

void ISceneNode::removeAnimator(const Ptr<ISceneNodeAnimator>& animator) {
    const auto found = std::find(m_animators.begin(), m_animators.end(), animator);
    if (!animator || found == m_animators.end()) {
        return;
    }
    // The argument may refer to the list's own element, which erase destroys or shifts; this copy
    // keeps the animator alive through both steps.
    const Ptr<ISceneNodeAnimator> held = *found;
    held->onDetach(this);
    // onDetach may have changed the list.
    const auto again = std::find(m_animators.begin(), m_animators.end(), held);
    if (again != m_animators.end()) {
        m_animators.erase(again);
    }
    if (ICuller* culler = getCuller()) {
        culler->onNodeChanged(nullptr, this);
    }
}

void ISceneNode::removeAnimators() {
    std::vector<Ptr<ISceneNodeAnimator>> detached;
    // The list is emptied before the first onDetach, so the loop runs over a private copy and an
    // animator added from a callback stays attached.
    detached.swap(m_animators);
    for (const Ptr<ISceneNodeAnimator>& animator : detached) {
        animator->onDetach(this);
    }
    if (ICuller* culler = getCuller()) {
        culler->onNodeChanged(nullptr, this);
    }
}

Ptr<video::CMaterial> ISceneNode::getMaterial(uint32_t /*index*/) {
    return nullptr;
}

void ISceneNode::setComponentIdentity(uint32_t identityBit, bool isIdentity) {
    if (isIdentity) {
        m_flags |= identityBit;
    } else {
        // Losing one identity component ends the combined identity at once. Gaining the last one
        // does not set the combined bit: the matrix still holds old values until
        // rebuildRelativeTransformation resets it.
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

void ISceneNode::setAutomaticCulling(const void* /*cullingData*/, E_CULLING_TYPE type) {
    // The type is ORed in unmasked, so its value must fit ESNF_CULLING_MASK or it would set
    // unrelated flags.
    m_flags = (m_flags & ~ESNF_CULLING_MASK) | static_cast<uint32_t>(type);
}

E_CULLING_TYPE ISceneNode::getAutomaticCulling(const void* /*cullingData*/) const {
    return static_cast<E_CULLING_TYPE>(m_flags & ESNF_CULLING_MASK);
}

bool ISceneNode::hasRelativeTransform() const {
    // Asks the component bits, which the setters keep current; ESNF_RELATIVE_IDENTITY can lag
    // behind until the next rebuild.
    return (m_flags & kComponentIdentityBits) != kComponentIdentityBits;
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
            // The rotation is rewritten even when only the scale changed, because the scaling
            // below multiplies in place: going from 2 to 3 must give 3, not 6. A change of
            // position alone keeps this part of the matrix.
            m_relativeTransformation.setRotationFromQuaternion(m_rotation);
            if ((m_flags & ESNF_SCALE_IDENTITY) == 0) {
                float* m = m_relativeTransformation.M;
                for (int i = 0; i < 3; ++i) {
                    // Each factor stretches one whole axis vector, so the scale acts before the
                    // rotation; (2, 1, 1) doubles elements 0 to 2.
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

// Looks only at the changed bits of this node and its direct parent, so a move higher up arrives
// only through a walk from parent to child. True when the world matrix was worked out again.
// ESNF_TRANSFORM_CHANGED is left set; the tree walks clear it.
bool ISceneNode::updateAbsolutePosition() {
    static const core::matrix4 identity;
    const uint32_t parentFlags = m_parent != nullptr ? m_parent->getFlags() : 0;
    const core::matrix4& parentAbsolute = m_parent != nullptr ? m_parent->getAbsoluteTransformation() : identity;

    if (((m_flags | parentFlags) & ESNF_TRANSFORM_CHANGED) == 0) {
        return false;
    }
    rebuildRelativeTransformation();

    // The identity bits pick the cheapest way: identity, a copy of the relative matrix, a copy of
    // the parent's, or a full product. A parent moved by (10, 0, 0) and a child by (1, 0, 0),
    // neither turned nor scaled, take the product and give (11, 0, 0).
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
    // Cleared without looking at the result: two transformations that cancel out leave the bit
    // off, so a clear bit does not prove that the matrix differs from identity.
    m_flags = (m_flags & ~ESNF_ABSOLUTE_IDENTITY) | ESNF_BOX_STALE;
    return true;
}

// Works backwards from a world matrix: first the relative matrix, then position, scale and
// rotation taken from it. The changed bit is not raised on this node, whose world matrix is
// already in place, but on its children.
void ISceneNode::setAbsoluteTransformation(const core::matrix4& matrix) {
    m_absoluteTransformation = matrix;
    const bool identityParent = m_parent == nullptr || (m_parent->getFlags() & ESNF_ABSOLUTE_IDENTITY) != 0;
    if (identityParent) {
        m_relativeTransformation = matrix;
    } else {
        core::matrix4 parentInverse;
        // A parent flattened by a zero scale has no inverse; the given matrix then becomes the
        // relative one unchanged.
        if (!m_parent->getAbsoluteTransformation().getInverse(parentInverse)) {
            parentInverse.makeIdentity();
        }
        m_relativeTransformation = parentInverse * matrix;
    }
    m_position = m_relativeTransformation.getTranslation();
    m_scale = basisLengths(m_relativeTransformation);
    m_rotation = rotationOf(m_relativeTransformation, m_scale);

    // All identity claims are withdrawn first, then each component states its own. The absolute
    // bit needs both an identity relative transformation and an identity parent.
    m_flags &= ~(kComponentIdentityBits | ESNF_RELATIVE_IDENTITY | ESNF_ABSOLUTE_IDENTITY);
    setComponentIdentity(ESNF_POSITION_IDENTITY, m_position == kZero);
    setComponentIdentity(ESNF_ROTATION_IDENTITY, m_rotation.isIdentity());
    setComponentIdentity(ESNF_SCALE_IDENTITY, m_scale == kUnitScale);
    if ((m_flags & kComponentIdentityBits) == kComponentIdentityBits) {
        m_flags |= ESNF_RELATIVE_IDENTITY;
        if (identityParent) {
            m_flags |= ESNF_ABSOLUTE_IDENTITY;
        }
    }
    m_flags |= ESNF_BOX_STALE;
    markChildrenTransformChanged();
}

void ISceneNode::setTransformFromMatrix(const core::matrix4& matrix) {
    const core::vector3df scale = basisLengths(matrix);
    setPosition(matrix.getTranslation());
    setRotation(rotationOf(matrix, scale));
    setScale(scale);
    // The setters must run before this, as they raise the component bits cleared below. Keeping
    // the given matrix spares it from being composed again out of position, rotation and scale,
    // which would lose any shear. ESNF_TRANSFORM_CHANGED stays set, so the next update still
    // derives the world matrix.
    m_relativeTransformation = matrix;
    m_flags &= ~kComponentChangedBits;
}

void ISceneNode::markChildrenTransformChanged() {
    for (ISceneNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling) {
        child->m_flags |= ESNF_TRANSFORM_CHANGED;
    }
}

uint32_t ISceneNode::animateSubtree(float elapsedMs) {
    // A node keeps 0x100 exactly while its subtree is walked, so that each child's update sees that its parent
    // moved; a node whose children were skipped keeps its pending change until it is reached again.
    return walkSubtree(
        [elapsedMs](ISceneNode& node) {
            const uint32_t flags = node.m_flags;
            if ((flags & ESNF_SKIP_WHILE_HIDDEN) != 0 && !isEffectivelyVisible(flags)) {
                return EWalk::SkipChildren;
            }
            node.onAnimate(elapsedMs);
            if (node.updateAbsolutePosition()) {
                // The update may have come from the parent's bit alone, so the node raises its own
                // to pass it on: when A moves, B under A updates and is marked, and so C under B
                // updates too.
                node.m_flags |= ESNF_TRANSFORM_CHANGED;
            }
            return EWalk::Continue;
        },
        [](ISceneNode& node) { node.m_flags &= ~ESNF_TRANSFORM_CHANGED; });
}

uint32_t ISceneNode::updateAbsolutePositionTree(bool recursive) {
    if (!recursive) {
        // The children are only marked here; their matrices follow when they are updated
        // themselves.
        if (updateAbsolutePosition()) {
            markChildrenTransformChanged();
        }
        return 1;
    }
    return walkSubtree(
        [](ISceneNode& node) {
            const uint32_t flags = node.m_flags;
            // Unlike in animateSubtree, a node without ESNF_ANIMATED ends the walk on its branch,
            // so its subtree keeps its old world matrices.
            if ((flags & ESNF_ANIMATED) == 0 ||
                ((flags & ESNF_SKIP_WHILE_HIDDEN) != 0 && !isEffectivelyVisible(flags))) {
                return EWalk::SkipChildren;
            }
            if (node.updateAbsolutePosition()) {
                node.m_flags |= ESNF_TRANSFORM_CHANGED;
            }
            return EWalk::Continue;
        },
        [](ISceneNode& node) { node.m_flags &= ~ESNF_TRANSFORM_CHANGED; });
}

uint32_t ISceneNode::tickVisibleSubtree(float timeMs) {
    return walkSubtree([timeMs](ISceneNode& node) {
        // Hidden nodes are passed over here whatever ESNF_SKIP_WHILE_HIDDEN says.
        if (!isEffectivelyVisible(node.m_flags)) {
            return EWalk::SkipChildren;
        }
        node.onAnimateAbsolute(timeMs);
        return EWalk::Continue;
    });
}

// The walk starts with this node, so it can be its own answer, and parents come before their
// children. Null when nothing matches.
template <class Matches> Ptr<ISceneNode> ISceneNode::findFirst(Matches&& matches) {
    ISceneNode* found = nullptr;
    walkSubtree([&](ISceneNode& node) {
        if (matches(node)) {
            found = &node;
            return EWalk::Stop;
        }
        return EWalk::Continue;
    });
    return Ptr<ISceneNode>(found);
}

Ptr<ISceneNode> ISceneNode::getSceneNodeFromName(const char* name) {
    return findFirst([name](const ISceneNode& node) { return namesMatch(node.getName(), name); });
}

Ptr<ISceneNode> ISceneNode::getSceneNodeFromUID(const char* uid) {
    return findFirst([uid](const ISceneNode& node) { return namesMatch(node.getUID(), uid); });
}

Ptr<ISceneNode> ISceneNode::getSceneNodeFromScopeID(const char* scopeId) {
    return findFirst([scopeId](const ISceneNode& node) { return namesMatch(node.getScopeID(), scopeId); });
}

Ptr<ISceneNode> ISceneNode::getSceneNodeFromType(uint32_t typeCode) {
    return findFirst([typeCode](const ISceneNode& node) { return typeCode == ESNT_ANY || node.getType() == typeCode; });
}

// Appends to out without clearing it first. The answer is the walk's result, not the number of
// nodes added.
uint32_t ISceneNode::collectSceneNodes(uint32_t typeCode, std::vector<Ptr<ISceneNode>>& out) {
    return walkSubtree([&](ISceneNode& node) {
        if (typeCode == ESNT_ANY || node.getType() == typeCode) {
            out.emplace_back(&node);
        }
        return EWalk::Continue;
    });
}

// Each node's hook runs before its descendants have the new pointer. The culler is told once, with
// the top of the subtree, after the whole subtree has it.
void ISceneNode::setSceneManager(CSceneManager* manager) {
    walkSubtree([manager](ISceneNode& node) {
        node.m_sceneManager = manager;
        node.onSceneManagerChanged();
        return EWalk::Continue;
    });
    if (manager != nullptr) {
        if (ICuller* culler = manager->getCuller()) {
            culler->onSceneManagerJoined(manager, this);
        }
    }
}

void ISceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    if (out == nullptr) {
        return;
    }
    const uint32_t type = getType();
    char typeName[5] = {};
    // The four bytes of the type code become characters in memory order; the fifth stays zero and
    // ends the string.
    std::memcpy(typeName, &type, 4);
    out->addString("Type", typeName, true);
    out->addString("Name", getName());
    out->addString("UID", getUID());
    out->addString("ScopeID", getScopeID());
    out->addInt("Id", m_id);
    // The getters are asked instead of the members, so a node that overrides them, as the terrain
    // node does, writes its own transformation.
    out->addVector3D("Position", getPosition());
    out->addQuaternion("Rotation", getRotation());
    out->addVector3D("Scale", getScale());
    out->addBool("Visible", isEffectivelyVisible(m_flags));
    out->addEnumByIndex("AutomaticCulling", static_cast<int32_t>(m_flags & ESNF_CULLING_MASK), getCullingTypeNames());
    out->addBool("IsDebugObject", isDebugObject());
    if (options != nullptr && options->Flags == kWriteDrawOrder) {
        out->addFloat("Camera Offset", getCameraOffset());
        out->addInt("Rendering Layer", getRenderingLayer());
    }
}

void ISceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    if (in == nullptr) {
        return;
    }
    // Only attributes the set holds are read: a missing one leaves its value alone.
    if (in->contains("Name")) {
        const core::stringc name = in->getString("Name");
        if (name != m_name) {
            setName(name);
        }
    }
    if (in->contains("Id")) {
        m_id = in->getInt("Id");
    }
    if (in->contains("Position")) {
        setPosition(in->getVector3D("Position"));
    }
    if (in->contains("Rotation")) {
        // The stored type decides how the value is read: a vector holds Euler angles in degrees,
        // so 90 becomes about 1.5708 radians; anything else is read as a quaternion.
        if (std::wcscmp(in->getTypeNameOf("Rotation"), L"vector3d") == 0) {
            const core::vector3df degrees = in->getVector3D("Rotation");
            setRotation(core::quaternion::fromEulerRadians(degrees.X * kDegreesToRadians, degrees.Y * kDegreesToRadians,
                                                           degrees.Z * kDegreesToRadians));
        } else {
            setRotation(in->getQuaternion("Rotation"));
        }
    }
    if (in->contains("Scale")) {
        setScale(in->getVector3D("Scale"));
    }
    if (in->contains("Visible")) {
        setVisible(in->getBool("Visible"));
    }
    if (in->contains("AutomaticCulling")) {
        // A name outside the list clears the culling bits instead of ORing -1 over the flag word.
        const int32_t culling = in->getEnumIndex("AutomaticCulling", getCullingTypeNames());
        m_flags = (m_flags & ~ESNF_CULLING_MASK) | (culling > 0 ? static_cast<uint32_t>(culling) : 0u);
    }
    if (in->contains("IsDebugObject")) {
        setIsDebugObject(in->getBool("IsDebugObject"));
    }
    if (options != nullptr && options->Flags == kWriteDrawOrder) {
        if (in->contains("Camera Offset")) {
            setCameraOffset(in->getFloat("Camera Offset"));
        }
        if (in->contains("Rendering Layer")) {
            setRenderingLayer(in->getInt("Rendering Layer"));
        }
    }
    // The setters only raised bits; this brings the node's own matrices up to date at once and
    // leaves the children to a later update.
    if (updateAbsolutePosition()) {
        markChildrenTransformChanged();
    }
}

// The creation serial is not copied, so a clone keeps the number its own constructor drew, while
// the id is shared with the source.
void ISceneNode::cloneMembers(const ISceneNode& source) {
    m_name = source.m_name;
    m_absoluteTransformation = source.m_absoluteTransformation;
    m_relativeTransformation = source.m_relativeTransformation;
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    m_scale = source.m_scale;
    m_transformedBox = source.m_transformedBox;
    m_id = source.m_id;
    setAttachedObject(source.m_attachedObject);
    // The flags must be in place before children are added, because addChild hands this node's
    // visibility down to them.
    m_flags = source.m_flags;
    // With no manager, the additions below reach no culler; the clone gets its manager when it
    // joins a tree.
    m_sceneManager = nullptr;
    m_auxiliaryObject = source.m_auxiliaryObject;
    for (ISceneNode* child = source.m_firstChild; child != nullptr; child = child->m_nextSibling) {
        // addChild ignores null, so a child that cannot be cloned, such as a text node, is left
        // out of the copy.
        addChild(child->clone());
    }
    for (const Ptr<ISceneNodeAnimator>& animator : source.m_animators) {
        addAnimator(animator->createClone());
    }
}

} // namespace vantor::scene
