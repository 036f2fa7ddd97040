#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

namespace vantor::video {
class CMaterial;
}

namespace vantor::scene {

// A node type is a 32-bit code whose four bytes in memory order spell four characters.
constexpr uint32_t makeTypeCode(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t ESNT_UNKNOWN = makeTypeCode('u', 'n', 'k', 'n');
// The wildcard of the type searches.
constexpr uint32_t ESNT_ANY = makeTypeCode('a', 'n', 'y', '_');

// Bits of a node's flag word.
enum E_SCENE_NODE_FLAG : uint32_t {
    ESNF_CULLING_MASK = 0x3,
    ESNF_VISIBLE = 0x8,
    ESNF_PARENT_VISIBLE = 0x10,
    ESNF_SCALE_CHANGED = 0x20,
    ESNF_ROTATION_CHANGED = 0x40,
    ESNF_POSITION_CHANGED = 0x80,
    ESNF_TRANSFORM_CHANGED = 0x100,
    ESNF_DEBUG_OBJECT = 0x200,
    ESNF_BOX_STALE = 0x400,
    ESNF_ANIMATED = 0x1000,
    ESNF_SKIP_WHILE_HIDDEN = 0x2000,
    ESNF_TARGET_PASS = 0x4000,
    ESNF_RELATIVE_IDENTITY = 0x8000,
    ESNF_POSITION_IDENTITY = 0x10000,
    ESNF_ROTATION_IDENTITY = 0x20000,
    ESNF_SCALE_IDENTITY = 0x40000,
    ESNF_ABSOLUTE_IDENTITY = 0x80000,
    // A mark that game code puts on nodes it looks for again later; the engine never reads it.
    ESNF_MARKER = 0x100000,
};

enum E_CULLING_TYPE : uint32_t {
    EAC_OFF = 0,
    EAC_BOX = 1,
    EAC_FRUSTUM_BOX = 2,
    EAC_FRUSTUM_SPHERE = 3,
    EAC_FRUSTUM_BOX_3 = 4,
};

// What a subtree walk does after visiting a node.
enum class EWalk { Continue, SkipChildren, Stop };

// Base of every object of a scene: its place in the tree (parent, ordered children), its
// transformation (position, rotation, scale, the relative matrix built lazily from them and the
// absolute matrix in world space) and its flag word. A parent holds one reference on each child.
class ISceneNode : public virtual IReferenceCounted {
public:
    ISceneNode(int32_t id, const core::vector3df& position, const core::quaternion& rotation,
               const core::vector3df& scale);
    ~ISceneNode() override;

    virtual const char* getName() const { return m_name.c_str(); }
    virtual void setName(const char* name) { m_name = name ? name : ""; }
    virtual void setName(const core::stringc& name) { m_name = name; }

    virtual const core::matrix4& getAbsoluteTransformation() const { return m_absoluteTransformation; }

    // Switches the node's own visibility bit. Telling the descendants and the culler needs the
    // node's scene manager, which comes with the scene manager itself.
    virtual void setVisible(bool visible);
    // True when the node and every ancestor are visible.
    virtual bool isVisible(const void* context = nullptr) const;

    virtual uint32_t getFlags() const { return m_flags; }
    virtual void setFlags(uint32_t flags) { m_flags = flags; }

    virtual const char* getUID() const { return ""; }
    virtual const char* getScopeID() const { return ""; }

    // Appends the child at the end of the child list, taking it from any previous parent.
    // Nothing for null, the node itself or one of its ancestors (which would close a cycle).
    virtual void addChild(const Ptr<ISceneNode>& child);
    // False when the node is not a child of this one.
    virtual bool removeChild(const Ptr<ISceneNode>& child);
    virtual void removeAll();
    // Leaves the parent, if any.
    virtual void remove();

    virtual Ptr<video::CMaterial> getMaterial(uint32_t index);
    virtual uint32_t getMaterialCount() const { return 0; }

    virtual const core::vector3df& getScale() const { return m_scale; }
    virtual void setScale(const core::vector3df& scale);
    virtual const core::quaternion& getRotation() const { return m_rotation; }
    virtual void setRotation(const core::quaternion& rotation);
    virtual const core::vector3df& getPosition() const { return m_position; }
    virtual void setPosition(const core::vector3df& position);

    // Stores the culling type into the two low flag bits; a value above 3 lands unmasked.
    virtual void setAutomaticCulling(const void* context, E_CULLING_TYPE type);
    virtual E_CULLING_TYPE getAutomaticCulling(const void* context = nullptr) const;

    // The user-property text of nodes loaded from scene files; null for the base.
    virtual const char* getUserProperties() const { return nullptr; }

    // Recomputes the absolute matrix when this node or its parent has a pending transformation
    // change; true when the absolute matrix was rewritten.
    virtual bool updateAbsolutePosition();

    virtual uint32_t getType() const { return ESNT_UNKNOWN; }

    // The node's own box in its local space. A node that draws nothing has the zero box at its origin.
    virtual const core::aabbox3df& getBoundingBox() const;
    // The local box taken through the absolute matrix: each world axis spans the smaller and larger
    // products of matrix element and box bound, summed over the three local axes, plus the translation.
    core::aabbox3df getTransformedBoundingBox() const;

    // The first node of this node's subtree (the node itself first, then pre-order) whose name
    // matches without regard to case; null when none does or the name is null.
    Ptr<ISceneNode> getSceneNodeFromName(const char* name);

    virtual void onVisibilityChanged(bool /*visible*/) {}

    int32_t getID() const { return m_id; }
    void setID(int32_t id) { m_id = id; }
    ISceneNode* getParent() const { return m_parent; }
    ISceneNode* getFirstChild() const { return m_firstChild; }
    ISceneNode* getNextSibling() const { return m_nextSibling; }

    core::vector3df getAbsolutePosition() const { return m_absoluteTransformation.getTranslation(); }
    // Rebuilds the relative matrix when a component changed and returns it.
    const core::matrix4& getRelativeTransformation();

    // With recursive false the node alone; with true its whole subtree, skipping nodes without
    // animation and hidden nodes that skip while hidden. A node whose absolute matrix changed
    // passes the change on to its children.
    void updateAbsolutePositionTree(bool recursive);

    // Pre-order walk of this node's subtree (the node first, children in list order) without
    // recursion; never leaves the subtree. visit(node) answers an EWalk; leave(node) runs once a
    // node's subtree is done (not for nodes after a Stop).
    template <class Visit, class Leave> void walkSubtree(Visit&& visit, Leave&& leave);
    template <class Visit> void walkSubtree(Visit&& visit) {
        walkSubtree(visit, [](ISceneNode&) {});
    }

private:
    void rebuildRelativeTransformation();
    void setComponentIdentity(uint32_t identityBit, bool isIdentity);
    bool isAncestorOf(const ISceneNode& node) const;
    void markChildrenTransformChanged();
    void propagateParentVisibility(bool parentVisible);

    // Links inside the parent's child list; null while the node has no parent.
    ISceneNode* m_nextSibling = nullptr;
    ISceneNode* m_previousSibling = nullptr;
    core::stringc m_name;
    core::matrix4 m_absoluteTransformation;
    core::matrix4 m_relativeTransformation;
    core::vector3df m_position;
    core::quaternion m_rotation;
    core::vector3df m_scale;
    ISceneNode* m_parent = nullptr;
    ISceneNode* m_firstChild = nullptr;
    ISceneNode* m_lastChild = nullptr;
    int32_t m_id = 0;
    uint32_t m_flags = 0;
};

template <class Visit, class Leave> void ISceneNode::walkSubtree(Visit&& visit, Leave&& leave) {
    ISceneNode* node = this;
    while (node != nullptr) {
        const EWalk next = visit(*node);
        if (next == EWalk::Stop) {
            return;
        }
        if (next == EWalk::Continue && node->m_firstChild != nullptr) {
            node = node->m_firstChild;
            continue;
        }
        // Leave the node and every ancestor whose last child it was, up to the start node.
        for (;;) {
            leave(*node);
            if (node == this) {
                return;
            }
            if (node->m_nextSibling != nullptr) {
                node = node->m_nextSibling;
                break;
            }
            node = node->m_parent;
        }
    }
}

} // namespace vantor::scene
