#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"
#include "vantor/io/IAttributeExchangingObject.h"
#include "vantor/scene/IRenderable.h"
#include "vantor/scene/ISceneNodeAnimator.h"

#include <cstdint>
#include <vector>

namespace vantor::video {
class CMaterial;
}

namespace vantor::scene {

class CSceneManager;
class ICuller;
class ICullingDataConsumer;
struct SRenderTree;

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

// Automatic culling kinds; the names are those of the "AutomaticCulling" attribute. Kinds 5 and 6 exist only
// for node parts whose getAutomaticCulling keeps a full integer.
enum E_CULLING_TYPE : uint32_t {
    EAC_OFF = 0,
    EAC_BOX = 1,
    EAC_FRUSTUM_BOX = 2,
    EAC_FRUSTUM_SPHERE = 3,
    EAC_FRUSTUM_BOX_3 = 4,
    EAC_FRUSTUM_FAR_SIDES = 5,
    EAC_ALWAYS_CULLED = 6,
};

// The names of E_CULLING_TYPE 0 to 4, ended by a null entry.
const char* const* getCullingTypeNames();

// What a subtree walk does after visiting a node.
enum class EWalk { Continue, SkipChildren, Stop };

// Base of every object of a scene: its place in the tree (parent, ordered children), its transformation
// (position, rotation, scale, the relative matrix built lazily from them and the absolute matrix in world
// space), its visibility, its animators and its flag word. A parent holds one reference on each child, a node
// one on each animator and on its attached and auxiliary objects; parent and scene manager are not counted.
//
// Transformation changes are lazy: the setters mark dirty bits, the relative matrix is rebuilt on demand, and
// absolute matrices are brought up to date by the walks (animateSubtree, updateAbsolutePositionTree). All walks
// are iterative and pre-order, bounded to the start node's subtree (walkSubtree).
class ISceneNode : public IRenderable, public virtual io::IAttributeExchangingObject {
public:
    ISceneNode(int32_t id, const core::vector3df& position, const core::quaternion& rotation,
               const core::vector3df& scale);
    ~ISceneNode() override;

    // Draws the node; render data is the value the node registered with.
    void renderInternal(void* /*renderData*/) override {}
    // Draws through the render delegate.
    void render(void* renderData) override { m_renderDelegate->renderInternal(renderData); }
    // Registers the node's draws; false keeps a registration walk out of its children.
    bool onRegisterSceneNodeInternal(const void* /*context*/) override { return true; }
    bool onRegisterSceneNode(const void* context) override {
        return m_renderDelegate->onRegisterSceneNodeInternal(context);
    }
    // Runs every animator's animateNode while animation is enabled.
    virtual void onAnimate(float elapsedMs);
    // Runs every animator's animateAbsolute while animation is enabled.
    virtual void onAnimateAbsolute(float timeMs);
    // Fills a group entry of a render tree: this node's leaf, then one group entry per child.
    virtual void buildRenderTree(SRenderTree* entry);
    // The last sort criterion of the node's render entries.
    virtual int32_t getRenderDataSortKey(void* /*renderData*/) const { return -1; }

    virtual const char* getName() const { return m_name.c_str(); }
    virtual void setName(const char* name) { m_name = name ? name : ""; }
    virtual void setName(const core::stringc& name) { m_name = name; }

    // The local box.
    virtual const core::aabbox3df& getBoundingBox() const = 0;
    // The cached world box, recomputed (exactly) after the absolute matrix changed.
    virtual const core::aabbox3df& getTransformedBoundingBox();
    // The world box of one culling part of the node; the base gives its whole world box.
    virtual void getTransformedBoundingBox(const void* cullingData, core::aabbox3df& out);
    virtual const core::matrix4& getAbsoluteTransformation() const { return m_absoluteTransformation; }

    // Switches the node's own visibility; with a scene manager the descendants and the culler are told when the
    // node's effective visibility changed.
    virtual void setVisible(bool visible);
    // True when the node and every ancestor are visible.
    virtual bool isVisible(const void* cullingData = nullptr) const;
    // Hands the consumer the node's culling parts; the base hands none.
    virtual void getCullingData(ICullingDataConsumer& /*consumer*/) {}

    virtual uint32_t getFlags() const { return m_flags; }
    virtual void setFlags(uint32_t flags) { m_flags = flags; }

    virtual const char* getUID() const { return ""; }
    virtual const char* getScopeID() const { return ""; }

    // Appends the child at the end of the child list, taking it from any previous parent. Nothing for null,
    // the node itself or one of its ancestors (which would close a cycle).
    virtual void addChild(const Ptr<ISceneNode>& child);
    // False when the node is not a child of this one. The child's subtree leaves the scene manager, and its
    // absolute matrix is recomputed at its next update, from its relative matrix alone while it has no parent.
    virtual bool removeChild(const Ptr<ISceneNode>& child);
    virtual void removeAll();
    // Leaves the parent, if any.
    virtual void remove();

    virtual void addAnimator(const Ptr<ISceneNodeAnimator>& animator);
    virtual void removeAnimator(const Ptr<ISceneNodeAnimator>& animator);
    virtual void removeAnimators();

    virtual Ptr<video::CMaterial> getMaterial(uint32_t index);
    virtual uint32_t getMaterialCount() const { return 0; }

    virtual const core::vector3df& getScale() const { return m_scale; }
    virtual void setScale(const core::vector3df& scale);
    virtual const core::quaternion& getRotation() const { return m_rotation; }
    virtual void setRotation(const core::quaternion& rotation);
    virtual const core::vector3df& getPosition() const { return m_position; }
    virtual void setPosition(const core::vector3df& position);

    // Stores the culling type into the two low flag bits; a value above 3 lands unmasked (4 sets bit 0x4).
    virtual void setAutomaticCulling(const void* cullingData, E_CULLING_TYPE type);
    virtual E_CULLING_TYPE getAutomaticCulling(const void* cullingData = nullptr) const;

    // Database extra data and user-property text of nodes loaded from scene databases; null for the base.
    virtual const void* getExtraData() const { return nullptr; }
    virtual const char* getUserProperties() const { return nullptr; }

    // One object the node keeps alive.
    virtual void setAttachedObject(const Ptr<IReferenceCounted>& object) { m_attachedObject = object; }
    const Ptr<IReferenceCounted>& getAttachedObject() const { return m_attachedObject; }

    // Recomputes the absolute matrix when this node or its parent has a pending transformation change; true
    // when the absolute matrix was rewritten.
    virtual bool updateAbsolutePosition();

    virtual uint32_t getType() const { return ESNT_UNKNOWN; }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // A new node of the same class; implementations fill it with cloneMembers.
    virtual Ptr<ISceneNode> clone() = 0;

    // Added to the squared camera distance of the node's transparent render entries.
    virtual void setCameraOffset(float offset) { m_cameraOffset = offset; }
    virtual float getCameraOffset() const { return m_cameraOffset; }
    // Sort key of the node's render entries when a registration asks for the node's own layer.
    virtual void setRenderingLayer(int32_t layer) { m_renderingLayer = layer; }
    virtual int32_t getRenderingLayer() const { return m_renderingLayer; }

    // Restores a stored transformation (nodes built from scene databases); nothing in the base.
    virtual void resetTransformation(bool /*recursive*/) {}
    // Also register for the render-target pass (mesh nodes).
    virtual void setTargetPassEnabled(bool /*enabled*/) {}

    // Drops the animators, which breaks the cycles of animators that hold their node.
    void onLastReference() override { removeAnimators(); }

    // Gives the node and its subtree the manager and tells the manager's culler.
    virtual void setSceneManager(CSceneManager* manager);
    CSceneManager* getSceneManager() const { return m_sceneManager; }
    // One pointer the engine leaves to the game (null when new, also in clones); the node does not own what
    // it points at.
    void* getGameData() const { return m_gameData; }
    void setGameData(void* data) { m_gameData = data; }

    virtual void onVisibilityChanged(bool /*visible*/) {}
    virtual void onSceneManagerChanged() {}

    int32_t getID() const { return m_id; }
    void setID(int32_t id) { m_id = id; }
    // The node's place in the order of creation (process-wide, clones included): a tie-break that does not
    // depend on where the node lies in memory.
    uint64_t getCreationSerial() const { return m_creationSerial; }
    ISceneNode* getParent() const { return m_parent; }
    ISceneNode* getFirstChild() const { return m_firstChild; }
    ISceneNode* getLastChild() const { return m_lastChild; }
    ISceneNode* getNextSibling() const { return m_nextSibling; }
    ISceneNode* getPreviousSibling() const { return m_previousSibling; }
    const std::vector<Ptr<ISceneNodeAnimator>>& getAnimators() const { return m_animators; }

    // The node whose renderInternal and onRegisterSceneNodeInternal run for this one (the node itself).
    void setRenderDelegate(ISceneNode* delegate) { m_renderDelegate = delegate != nullptr ? delegate : this; }
    ISceneNode* getRenderDelegate() const { return m_renderDelegate; }

    // An object the node keeps one reference on; clones share it.
    void setAuxiliaryObject(const Ptr<IReferenceCounted>& object) { m_auxiliaryObject = object; }
    const Ptr<IReferenceCounted>& getAuxiliaryObject() const { return m_auxiliaryObject; }

    core::vector3df getAbsolutePosition() const { return m_absoluteTransformation.getTranslation(); }
    // Rebuilds the relative matrix when a component changed and returns it.
    const core::matrix4& getRelativeTransformation();
    // Makes the matrix the world matrix; position, rotation and scale are taken back from the relative matrix
    // it implies, and the children are marked to follow.
    void setAbsoluteTransformation(const core::matrix4& matrix);
    // Position, rotation and scale from the matrix, which also becomes the stored relative matrix exactly.
    void setTransformFromMatrix(const core::matrix4& matrix);
    void setPositionXYZ(float x, float y, float z) { setPosition(core::vector3df(x, y, z)); }
    void setAutomaticCullingType(E_CULLING_TYPE type) { setAutomaticCulling(nullptr, type); }
    void setIsDebugObject(bool debug) { m_flags = debug ? m_flags | ESNF_DEBUG_OBJECT : m_flags & ~ESNF_DEBUG_OBJECT; }
    bool isDebugObject() const { return (m_flags & ESNF_DEBUG_OBJECT) != 0; }
    // False exactly when position, rotation and scale are all the identity.
    bool hasRelativeTransform() const;

    // Walks the subtree: onAnimate, then updateAbsolutePosition on each node; a hidden node that skips while
    // hidden is passed over with its subtree. Answers the nodes reached.
    uint32_t animateSubtree(float elapsedMs);
    // Walks the effectively visible part of the subtree with onAnimateAbsolute; an invisible node is passed
    // over with its subtree. Answers the nodes reached.
    uint32_t tickVisibleSubtree(float timeMs);
    // With recursive false the node alone (its children are marked when it changed); with true its whole
    // subtree, skipping nodes without animation and hidden nodes that skip while hidden. A node whose absolute
    // matrix changed passes the change on to its children. Answers the nodes reached.
    uint32_t updateAbsolutePositionTree(bool recursive);

    // The first node of the subtree (case-insensitive name, UID or scope id; type code or ESNT_ANY), with a
    // reference, or null.
    Ptr<ISceneNode> getSceneNodeFromName(const char* name);
    Ptr<ISceneNode> getSceneNodeFromUID(const char* uid);
    Ptr<ISceneNode> getSceneNodeFromScopeID(const char* scopeId);
    Ptr<ISceneNode> getSceneNodeFromType(uint32_t typeCode);
    // Appends every node of the subtree of that type (every node for ESNT_ANY); answers the nodes visited.
    uint32_t collectSceneNodes(uint32_t typeCode, std::vector<Ptr<ISceneNode>>& out);

    // Copies the source's state into this new node (the clone operations call it): name, matrices, components,
    // world box, id, attached and auxiliary objects, flags; then clones of the source's children and animators.
    // The clone has no scene manager.
    void cloneMembers(const ISceneNode& source);

    // Pre-order walk of this node's subtree (the node first, children in list order) without recursion or
    // memory; never leaves the subtree, and ends when a visited node leaves the tree. visit(node) answers an
    // EWalk; leave(node) runs once the subtree of a node that the walk went into is done (not for a node whose
    // children were skipped, nor for nodes after a Stop). Answers the number of nodes visited.
    template <class Visit, class Leave> uint32_t walkSubtree(Visit&& visit, Leave&& leave);
    template <class Visit> uint32_t walkSubtree(Visit&& visit) {
        return walkSubtree(visit, [](ISceneNode&) {});
    }

protected:
    // For nodes that compute their own absolute transformation or world box (billboards): stored as given.
    void storeAbsoluteTransformation(const core::matrix4& matrix) { m_absoluteTransformation = matrix; }
    void storeTransformedBoundingBox(const core::aabbox3df& box) { m_transformedBox = box; }

private:
    void rebuildRelativeTransformation();
    void setComponentIdentity(uint32_t identityBit, bool isIdentity);
    bool isAncestorOf(const ISceneNode& node) const;
    void markChildrenTransformChanged();
    void propagateParentVisibility(bool parentVisible);
    ICuller* getCuller() const;
    template <class Matches> Ptr<ISceneNode> findFirst(Matches&& matches);
    template <class Call> void forEachAnimator(Call&& call);

    // Links inside the parent's child list; null while the node has no parent.
    ISceneNode* m_nextSibling = nullptr;
    ISceneNode* m_previousSibling = nullptr;
    core::stringc m_name;
    core::matrix4 m_absoluteTransformation;
    core::matrix4 m_relativeTransformation;
    core::vector3df m_position;
    core::quaternion m_rotation;
    core::vector3df m_scale;
    core::aabbox3df m_transformedBox = core::aabbox3df::empty();
    ISceneNode* m_parent = nullptr;
    ISceneNode* m_firstChild = nullptr;
    ISceneNode* m_lastChild = nullptr;
    std::vector<Ptr<ISceneNodeAnimator>> m_animators;
    int32_t m_id = 0;
    CSceneManager* m_sceneManager = nullptr;
    ISceneNode* m_renderDelegate = this;
    Ptr<IReferenceCounted> m_attachedObject;
    uint32_t m_flags = 0;
    Ptr<IReferenceCounted> m_auxiliaryObject;
    float m_cameraOffset = 0.0f;
    int32_t m_renderingLayer = 0;
    void* m_gameData = nullptr;
    uint64_t m_creationSerial;
};

template <class Visit, class Leave> uint32_t ISceneNode::walkSubtree(Visit&& visit, Leave&& leave) {
    uint32_t reached = 0;
    ISceneNode* node = this;
    for (;;) {
        ++reached;
        const EWalk next = visit(*node);
        if (next == EWalk::Stop) {
            return reached;
        }
        if (next == EWalk::Continue) {
            if (node->m_firstChild != nullptr) {
                node = node->m_firstChild;
                continue;
            }
            leave(*node);
        }
        // The node is done: go on with its next sibling, or leave every ancestor whose last child it was.
        for (;;) {
            if (node == this || node->m_parent == nullptr) {
                return reached; // the start node, or a node that left the tree during the walk
            }
            if (node->m_nextSibling != nullptr) {
                node = node->m_nextSibling;
                break;
            }
            node = node->m_parent;
            leave(*node);
        }
    }
}

// The walk of a subtree as a free function: visitor.visit(node) answers an EWalk, visitor.leave(node) runs when
// the subtree of a node the walk went into is done. Answers the number of nodes visited.
template <class Visitor> uint32_t traverseSubtree(ISceneNode& start, Visitor& visitor) {
    return start.walkSubtree([&visitor](ISceneNode& node) { return visitor.visit(node); },
                             [&visitor](ISceneNode& node) { visitor.leave(node); });
}

} // namespace vantor::scene
