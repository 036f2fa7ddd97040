#pragma once

#include "Events/EventManager.h"
#include "Events/IEventRecv.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/CHandleTable.h"
#include "Objects/CListenerSet.h"
#include "Objects/Records/CComponentBuiltinCover.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/CShadowVolumeSceneNode.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SColorf.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAIGroup;
class CAnimationComponent;
class CCollisionComponent;
class CComponentBase;
class CComponentMesh;
class CDataStream;
class CGameObjectPool;
class CHealthComponent;
class CTargetableComponent;
struct THitRecord;
struct SCapsule;
struct SViewVolume;
class CZone;
class IComponent;
struct TDamageInfo;

// Every thing of a level. Its behaviour lives in an ordered list of components; the object keeps
// the transform, the zone, the scene node and a handful of flags, caches the components the game
// asks for most, carries numbered messages to its listening components and is the event manager
// of its components' subscriptions.
//
// Game thread only, except AddTouchingObject (see there).
class CGameObject : public EventManager, public IEventRecv {
public:
    // Numbered messages the object handles itself before its listeners hear them.
    enum EMessage : int {
        MSG_ZONE_CHANGED = 23,
        MSG_LOAD_SCENE_NODE = 24,
        MSG_UNLOAD_SCENE_NODE = 25,
        MSG_VISIBILITY = 27,
    };

    // Parameter block of MSG_ZONE_CHANGED.
    struct SZoneChange {
        CZone* oldZone;
        CZone* newZone;
    };

    // One object that touched this one, allocated on its own. Kept by handle until the contact ends: the
    // other object may go meanwhile, and its begin and end are then told with null.
    struct CollidingObject {
        bool isNew;
        bool touched;
        ObjectHandle other;
    };

    // Object ids of the objects that a zone re-creates from the pool of template 2013 when a save
    // names them; they always save their transform.
    static constexpr int32_t kRuntimeCreatedObjectId = 37373737;
    static constexpr int32_t kFirstUniqueId = 1000000;

    explicit CGameObject(int32_t templateId);
    ~CGameObject() override;

    // --- Identity --------------------------------------------------------------------------------

    // The next value of the program-wide object-id counter (the first is 1,000,000); the game never resets it.
    static int32_t NewUniqueId();
    // Starts the counter again at 1,000,000: for tests, which share one process.
    static void ResetUniqueIds();
    int32_t GetId() const { return m_id; }
    // The id, and with it the object's place in the handle table's index of objects by id.
    void SetId(int32_t id);
    int32_t GetTemplateId() const { return m_templateId; }
    // What anyone keeping the object past the call that found it holds: it finds the object until the
    // object goes back to its pool or is destroyed (none when the handle table was full).
    ObjectHandle GetHandle() const { return ObjectHandle::OfSlot(m_handleSlot); }

    // --- Components ------------------------------------------------------------------------------

    // Appends the component (the object owns it from now on) and fills the cache or flag of its type.
    void AddComponent(IComponent* component);
    // The first component in list order of the type, else null.
    IComponent* GetComponent(int32_t typeId) const;
    const std::vector<IComponent*>& GetComponents() const { return m_components; }

    // --- Messages --------------------------------------------------------------------------------

    void AddMessageListener(IComponent* component) { m_listeners.Add(component); }
    void RemoveMessageListener(IComponent* component) { m_listeners.Remove(component); }
    // Handles the object's own messages, then calls OnMessage of every enabled listener in order.
    void SendMessage(int message, void* parameter);

    // --- Events ----------------------------------------------------------------------------------

    // A component's first subscription of an id subscribes the object with its zone, or with the
    // global manager for a player object or one without a zone; the last removal undoes it.
    void OnReceiverAdded(int32_t eventId, bool isFirst) override;
    void OnReceiverRemoved(int32_t eventId, bool isLast) override;
    // Passes the event on to the components at once while the object is active.
    void OnEvent(const EventRecord* event, EventManager* sender) override;
    virtual void DispatchEvent(const EventRecord* event);

    // --- Per-frame passes ------------------------------------------------------------------------

    // Previous position = position, then PreUpdate of the enabled components; also when inactive.
    void PreUpdate();
    // An active object's core update: follow the node of a parent object, its own event update,
    // the components' updates and the touching objects. An inactive object is not updated.
    void Update(int elapsedMs);
    void PostUpdate();
    void OnNodesChanged();

    // --- Touching objects ------------------------------------------------------------------------

    // Switching on makes room for three entries; switching off forgets every entry without an end.
    void SetCollisionTracking(bool on);
    bool IsCollisionTracking() const { return m_collisionTracking; }
    // Called by the physics step for both objects of a contact; that step may run on the physics
    // worker, but only while no object updates, so the list is never shared between threads.
    void AddTouchingObject(CGameObject* other);
    // Begins for new contacts, ends for contacts not seen since the last call.
    void UpdateTouchingObjects();
    virtual void OnCollisionBegin(CGameObject* other);
    virtual void OnCollisionEnd(CGameObject* other);
    size_t GetTouchingObjectCount() const { return m_touchingObjects.size(); }

    // --- Activation and visibility ---------------------------------------------------------------

    void SetActive(bool on);
    bool IsActive() const { return m_active; }
    // The per-frame material step (fade, texture scrolling, height fog) of an active object; nothing while
    // inactive. Update runs it; objects that the HUD scene shows outside the level's update call it themselves.
    void UpdateMaterials(int elapsedMs);
    // The object whose scene shows this one (the HUD object for the objects attached to the HUD). Kept by
    // handle: null once the host went back to its pool or was destroyed.
    CGameObject* GetHostObject() const { return m_hostObject.Get(); }
    void SetHostObject(const CGameObject* host) { m_hostObject = host != nullptr ? host->GetHandle() : ObjectHandle(); }
    void SetActivationLocked(bool locked) { m_activationLocked = locked; }
    bool IsActivationLocked() const { return m_activationLocked; }
    void SetNodeVisible(bool on);
    bool IsVisible() const { return m_visible; }
    // Nodes attached to the object, such as carried items: a cloak hides them instead of changing their look.
    void AddAttachedNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_attachedNodes.push_back(node); }
    const std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& GetAttachedNodes() const { return m_attachedNodes; }
    void SetAttachedNodesVisible(bool visible);
    void SetInvisible(bool on) { m_invisible = on; }
    // For a player object: whether its player behaviour's invisibility counter is above 0.
    bool IsInvisible() const;

    // --- Scene node ------------------------------------------------------------------------------

    vantor::Ptr<vantor::scene::ISceneNode> GetSceneNode() const { return m_sceneNode; }
    void SetSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_sceneNode = node; }
    // Binds the node and gives it the object's id, position, scale and rotation.
    void AttachSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& node);
    void SwapSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& node);
    void LoadSceneNode();
    void UnloadSceneNode();
    bool IsSceneNodeLoaded() const { return m_sceneNodeLoaded; }
    // Index of the level's shared scene-node pool entry holding the node; -1: the object owns it.
    void SetNodePoolIndex(int32_t index) { m_nodePoolIndex = index; }
    int32_t GetNodePoolIndex() const { return m_nodePoolIndex; }
    // The link parent: the object whose node carries this one's (a seat, a mount, a grenade stuck to a
    // target). Kept by handle: null once the parent went back to its pool or was destroyed.
    CGameObject* GetParentObject() const { return m_parent.Get(); }
    // Whether a link was made and not cleared (its parent may be gone since; the node still hangs there).
    bool HasParentLink() const { return !m_parent.IsNone(); }
    // Hangs this object's node under the node (one of the parent's tree) and makes the parent its link
    // parent. Refused (false, nothing changes) for the object itself and when the scene graph refuses the
    // link (the node would hang under itself). With either node missing only the link is made.
    bool LinkToParent(CGameObject& parent, const vantor::Ptr<vantor::scene::ISceneNode>& node);
    // Ends the link; the node stays where it hangs, for the caller to move.
    void ClearParentLink() { m_parent.Reset(); }

    // The shadow volumes of the node taken from the level's node pool ("shdw" nodes of its tree). Every frame
    // each visible one is cast by the active light of the object's zone nearest to the object.
    const std::vector<vantor::Ptr<vantor::scene::CShadowVolumeSceneNode>>& GetShadowVolumeNodes() const {
        return m_shadowVolumeNodes;
    }
    void UpdateShadowVolumeLights();

    // --- Mesh and cover points -------------------------------------------------------------------

    // Sets the object up from its mesh record (not kept): takes the given node when there is one and
    // keeps the batching mode (1 or 2 from level records, 0 otherwise).
    void SetMesh(const CComponentMesh* record, const vantor::Ptr<vantor::scene::ISceneNode>& node,
                 int32_t batchingMode);
    int32_t GetBatchingMode() const { return m_batchingMode; }
    // Appends one cover point per entry of the built-in cover record (may be null), placed with the object's
    // transform.
    void CreateCoverPoints(const CComponentBuiltinCover* record);
    const std::vector<std::unique_ptr<CCoverPoint>>& GetCoverPoints() const { return m_coverPoints; }

    // The object's box in the world: the node's own box moved by the object's position (rotation and scale
    // are not applied); without a node, the position alone.
    vantor::core::aabbox3df GetWorldBoundingBox() const;
    // Appends the nodes of those names found below the object's node (missing names are skipped).
    void CollectNamedNodes(const std::vector<std::string>& names);
    const std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& GetNamedNodes() const { return m_namedNodes; }

    // --- Render flags and material packs ---------------------------------------------------------------

    // Which materials are animated and how; written by SetMesh from the mesh record.
    enum ERenderFlag : uint32_t {
        RF_SCREEN_COPY = 0x1,
        RF_TEXTURE_SCROLL = 0x2,
        RF_FADE_IN = 0x4,
        RF_FADE_OUT = 0x8,
        RF_LIGHT_LINK_KEY = 0x20,
        RF_HEIGHT_FOG = 0x80,
        RF_RENDER_SETUP_DONE = 0x100,
    };
    uint32_t GetRenderFlags() const { return m_renderFlags; }
    // A lifted throwable is drawn with the screen copy and a scrolling texture.
    void AddRenderFlags(uint32_t bits) { m_renderFlags |= bits; }
    bool UsesSkinningTechniques() const { return m_skinningTechniques; }
    bool IsBatchedIntoZone() const { return m_batchedIntoZone; }
    bool IsBatchableKind2() const { return m_batchableKind2; }

    // A material with its vertex-attribute map: what a mesh buffer's material slot takes.
    struct TMaterialPack {
        vantor::Ptr<vantor::video::CMaterial> material;
        vantor::Ptr<vantor::video::CMaterialVertexAttributeMap> attributeMap;
    };
    // A mesh node of the object with, per mesh buffer, its material of every pack.
    struct TMaterialNode {
        vantor::Ptr<vantor::scene::ISceneNode> node;
        vantor::Ptr<vantor::scene::IMesh> mesh;
        std::vector<std::vector<TMaterialPack>> packs;
    };

    // Collects the mesh nodes and their materials as pack 0, once; nodes of the excluded names (any case)
    // are skipped with their subtrees.
    void InitMaterials(const std::vector<std::string>& excludedNodes);
    // A new pack of the material for every buffer; its index, or -1 for a null material.
    int AddMaterialPack(const vantor::Ptr<vantor::video::CMaterial>& material,
                        const std::vector<std::string>& excludedNodes);
    // AddMaterialPack with the named material of the scene file; -1 when a name, the file or the material is
    // missing.
    int LoadMaterialPack(const char* fileName, const char* materialName, const std::vector<std::string>& excludedNodes);
    // Puts the pack into every buffer and sets or clears the nodes' screen-copy bit; nothing for the current
    // pack.
    void SelectMaterialPack(int index, bool screenCopy);
    void RestoreMaterialPack();
    void ClearMaterialPacks();
    // Loads the pack once per object, then selects it with the screen copy.
    void SwitchToMaterialPack(const char* fileName, const char* materialName);
    void MarkMaterialPackNodes(int index);
    void SetBlendFactorTarget(int slot, float target, float durationMs);
    void UpdateBlendFactor(int elapsedMs);
    void SetMaterialFloat(int index, const char* name, float value);
    void SetMaterialVector2(int index, const char* name, float x, float y);
    void SetMaterialVector(int index, const char* name, float x, float y, float z);
    void SetMaterialColor(int index, const char* name, const vantor::video::SColorf& color);
    void SetMaterialColorBySemantic(int index, uint8_t semantic, const vantor::video::SColorf& color);
    void SetMaterialTechnique(int index, const char* techniqueName);
    const std::vector<TMaterialNode>& GetMaterialNodes() const { return m_materialNodes; }
    int GetMaterialPackCount() const { return m_materialPackCount; }
    int GetCurrentMaterialPack() const { return m_currentMaterialPack; }
    int GetSwitchedMaterialPack() const { return m_switchedMaterialPack; }
    float GetBlendFactor() const { return m_blendFactor; }
    // Binds the level's screen copy to the pack's "ScreenTexture"; false when nothing was bound.
    bool BindScreenTexture(const TMaterialPack& pack);
    void MarkScreenTextureNodes(vantor::scene::ISceneNode* node);

    // --- Lightmaps, coronas, light links, detail levels --------------------------------------------------

    struct TLightmapMaterial {
        vantor::Ptr<vantor::video::CMaterial> material;
        vantor::Ptr<vantor::video::ITexture> lightmap;
        uint8_t technique = 0;
    };
    void CollectLightmapMaterials(vantor::scene::ISceneNode* node);
    void AddLightmapMaterial(const vantor::Ptr<vantor::video::CMaterial>& material);
    // Starts blending every lightmap material towards the texture of the file over the duration.
    void StartLightmapBlend(const char* fileName, float durationMs);
    void StepLightmapBlend(float fraction);
    const std::vector<TLightmapMaterial>& GetLightmapMaterials() const { return m_lightmapMaterials; }
    void ReadCoronaSettings(vantor::scene::ISceneNode* node);
    void AttachLightLinks(vantor::scene::ISceneNode* node);
    void RegisterLightNodes(vantor::scene::ISceneNode* node, bool flag);
    void MarkLightNodes(vantor::scene::ISceneNode* node);
    void ApplyDetailLevelVisibility(vantor::scene::ISceneNode* node);

    // --- Animated materials (fade, scroll, fog) -----------------------------------------------------------

    // Current FogZ and colour, then the values read at registration.
    struct SFogRecord {
        vantor::core::vector3df currentFogZ;
        std::array<float, 4> currentColor{0.0f, 0.0f, 0.0f, 1.0f};
        vantor::core::vector3df initialFogZ;
        std::array<float, 4> initialColor{0.0f, 0.0f, 0.0f, 1.0f};
    };
    struct TMaterial {
        vantor::Ptr<vantor::video::CMaterial> material;
        vantor::Ptr<vantor::scene::ISceneNode> node;
        vantor::Ptr<vantor::video::CMaterialVertexAttributeMap> attributeMap;
        int source = -1;
        std::optional<SFogRecord> fog;
    };
    void CollectAnimatedMaterials(vantor::scene::ISceneNode* node);
    void ReadFadeDistances(vantor::scene::ISceneNode* node);
    // colour: packed RGBA, red in the lowest byte.
    void ChangeFog(uint32_t color, const vantor::core::vector3df& fogZ, bool keepFogZ, int durationMs);
    void ResetFog();
    const std::vector<TMaterial>& GetAnimatedMaterials() const { return m_animatedMaterials; }
    float GetFadeNear() const { return m_fadeNear; }
    float GetFadeFar() const { return m_fadeFar; }

    // --- Transform (position, rotation in degrees, scale, axes) ------------------------------------

    void SetPosition(const vantor::core::vector3df& position);
    // Moves without looking at the zone.
    void SetPositionKeepZone(const vantor::core::vector3df& position);
    void StorePreviousPosition() { m_previousPosition = m_position; }
    void SetScale(const vantor::core::vector3df& scale);
    const vantor::core::vector3df& GetPosition() const { return m_position; }
    const vantor::core::vector3df& GetPreviousPosition() const { return m_previousPosition; }
    const vantor::core::vector3df& GetFrameStartPosition() const { return m_frameStartPosition; }
    const vantor::core::vector3df& GetRotation() const { return m_rotation; }
    const vantor::core::vector3df& GetScale() const { return m_scale; }
    const vantor::core::vector3df& GetRightAxis() const { return m_right; }
    const vantor::core::vector3df& GetForwardAxis() const { return m_forward; }
    const vantor::core::vector3df& GetUpAxis() const { return m_up; }
    // The node's world position; else that of the parent object's node; else the stored position.
    vantor::core::vector3df GetAbsolutePosition() const;
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }
    // The collision material of the ground under the object, -1 for none; the movement code writes it.
    int32_t GetGroundSurface() const { return m_groundSurface; }
    void SetGroundSurface(int32_t surface) { m_groundSurface = surface; }
    // The player's velocity, an enabled ground navigation's root-motion direction or an enabled air
    // navigation's velocity, else the object's own velocity.
    void GetVelocity(vantor::core::vector3df& out) const;

    void SetRotation(float x, float y, float z);
    void UpdateRotation();
    void RotateX(float degrees);
    void RotateY(float degrees);
    void RotateZ(float degrees);
    void SetRotationQuat(const vantor::core::quaternion& rotation);
    void SetAxesFromQuat(const vantor::core::quaternion& rotation);
    void GetRotationQuat(vantor::core::quaternion& out) const;
    void SetDirection(const vantor::core::vector3df& forward, const vantor::core::vector3df& up);
    void SetUpDirection(const vantor::core::vector3df& up, const vantor::core::vector3df& forward);

    // Applies the template's record of type id 0; the object deletes an owned record when done.
    void ApplyBaseRecord(CComponentBase* record, bool owned);
    const CComponentBase* GetBaseRecord() const { return m_baseRecord; }
    bool SavesTransform() const { return m_savesTransform; }

    // --- Zones -----------------------------------------------------------------------------------

    CZone* GetZone() const { return m_zone; }
    CZone* GetHomeZone() const { return m_homeZone; }
    void SetZone(CZone* zone);
    // The level's teardown: the object names no zone any more (neither its zone nor its home) and holds
    // no active reference, without telling the zones, which are going too.
    void ForgetZones();
    // Sends MSG_ZONE_CHANGED, then SetZone.
    void ChangeZone(CZone* zone);
    // Moves and, when this device decides the object's zone, follows it through the zone's portals.
    void UpdatePositionZone(const vantor::core::vector3df& position);
    void SetKeepsZoneActive(bool on);
    bool KeepsZoneActive() const { return m_keepsZoneActive; }
    // The four quadrants round the object (0 to 3) that followers take, so that two never stand in one.
    bool IsFollowQuadrantFree(int32_t quadrant) const {
        return quadrant < 0 || quadrant > 3 || (m_followQuadrants & (1u << quadrant)) == 0;
    }
    void TakeFollowQuadrant(int32_t quadrant) {
        if (quadrant >= 0 && quadrant <= 3) {
            m_followQuadrants |= 1u << quadrant;
        }
    }
    void ReleaseFollowQuadrant(int32_t quadrant) {
        if (quadrant >= 0 && quadrant <= 3) {
            m_followQuadrants &= ~(1u << quadrant);
        }
    }
    // The zone object lists that hold the object, kept by the zones as they take it in and let it go (an
    // object is in a list from its zone's pending arrival being applied until its departure is): how many,
    // and the one zone when exactly one does (null when that is not known). Lookups by id rely on them.
    void NoteListedIn(CZone* zone);
    void NoteUnlistedFrom(const CZone* zone);
    int32_t GetListingCount() const { return m_listingCount; }
    CZone* GetListingZone() const { return m_listingCount == 1 ? m_listingZone : nullptr; }
    int32_t GetUpdatePass() const { return m_updatePass; }
    // Tells the object's zone, which walks only the passes its objects have.
    void SetUpdatePass(int32_t pass);
    // Bit 0: the node is not put under the zone's node; bit 1: the zone does not save the object.
    static constexpr uint32_t kNotSavedPlacementFlag = 0x2;
    uint32_t GetPlacementFlags() const { return m_placementFlags; }
    void SetPlacementFlags(uint32_t flags) { m_placementFlags = flags; }

    // --- Life cycle, pools, paralysis, save record -----------------------------------------------

    void Init(CZone* zone);
    void Reset();
    // The pool that built the object (null for objects of no pool).
    void SetOwningPool(CGameObjectPool* pool) { m_owningPool = pool; }
    CGameObjectPool* GetOwningPool() const { return m_owningPool; }
    // The pool in-use flag: set while a pool has handed the object out.
    bool IsTakenFromPool() const { return m_takenFromPool; }
    // Sets the in-use flag and shows the node.
    void MarkPoolInUse();
    // Clears the in-use flag, resets the object, takes it out of its zone and hides the node; handles
    // taken before no longer find it.
    void MarkPoolFree();
    // Hands a pooled object in use back to its pool; nothing otherwise.
    void ReturnToPool();
    // false paralyses the object, true releases it.
    void SetParalyzed(bool enable);
    void SaveState(CDataStream& stream) const;
    // False when the record is malformed: a component block that does not fit the stream or does
    // not end in its end byte stops the load there; what was read before stays applied.
    bool LoadState(CDataStream& stream);
    int32_t GetTotalTime() const { return m_totalTime; }

    // --- Forwarding to components ----------------------------------------------------------------

    float GetHealth() const;
    float GetMaxHealth() const;
    void SetHealth(float health);
    void SetMaxHealth(float health);
    bool IsDead() const;
    void ApplyDamage(const TDamageInfo* damage, bool kill, bool skipDown);
    bool IsTargetableActive() const;
    // The targetable behaviour's active flag (an inactive target is not picked by aiming); nothing without one.
    void SetTargetableActive(bool active);
    bool IsTargetablePickable() const;
    // The targetable behaviour of the cache (null without one).
    const CTargetableComponent* GetTargetableComponent() const { return m_targetable; }
    // True once a ragdoll component was added (it stays true): the ragdoll's bodies may then stand in for the
    // targetable's hit bodies.
    bool MayHaveRagdoll() const { return m_hadRagdoll; }
    void SetTargetablePickable(bool pickable);
    bool HasTargetableDataFlag() const;
    void SetCollisionFilters(uint16_t group, uint16_t mask, bool save);
    void RestoreCollisionFilters();
    bool HasActorsCollision() const { return m_actorsCollision != nullptr; }
    // The damage an actor deals to whoever rams it; 0 = none.
    float GetContactDamage() const { return m_contactDamage; }
    void SetContactDamage(float damage) { m_contactDamage = damage; }
    // The actors-collision capsule's radius; 0 without one.
    float GetCollisionRadius() const;
    // The top of the capsule above the object's position (its height plus its vertical offset); 0 without one.
    float GetCollisionHeight() const;
    // The segment against the targetable behaviour's hit shapes; false without one.
    bool TargetableHitTest(const SCapsule& segment, THitRecord& hit, int mode) const;
    // The view volume against the targetable behaviour's hit shapes (seen from the volume's eye); false
    // without one or while it is inactive.
    bool TargetablePickTest(const SViewVolume& volume, THitRecord& hit) const;
    // Puts the object into the AI group of the id through its first enemy-group behaviour (type 39): the
    // behaviour keeps the id for its later joins and moves the object into that group now, so that an
    // enemy a spawner takes from its pool fights in its wave's group once it is activated.
    void SetEnemyGroupValue(int32_t value);
    // The first spare integer; an enemy spawner stores its own object id there.
    int32_t GetSpareInt1() const { return m_spareInt1; }
    void SetSpareInt1(int32_t value) { m_spareInt1 = value; }
    // The object state: 0 at first, 8 while the lift power holds the object, 4 once it is let go.
    int32_t GetObjectState() const { return m_objectState; }
    void SetObjectState(int32_t state) { m_objectState = state; }
    bool HasBreakable() const { return m_breakable != nullptr; }
    // The collision behaviour (type 25), or null.
    CCollisionComponent* GetCollisionComponent() const { return m_collision; }
    bool IsAnimationFinished() const;
    void SetAnimationLoop(bool loop);
    void PlayAnimation(const char* clipName);
    void PlayAnimationEx(const char* clipName, bool loop, bool reversed);
    bool IsPlayer() const { return m_isPlayer; }
    bool IsRemotePlayer() const { return m_isRemotePlayer; }
    bool HasNpc() const { return m_hasNpc; }
    void SetPlayerComponentValues(int a, int b);
    // Starts the level's screen fade for the time when the object is the player; nothing otherwise.
    void StartFadeIfPlayer(int ms);
    // The team byte: its low seven bits are the object's side (1 the player's, which the player component
    // gives its object; 0 until data or a behaviour sets one); the top bit is kept as set.
    uint8_t GetTeam() const { return m_team; }
    void SetTeam(uint8_t team) { m_team = team; }
    bool IsSameTeam(const CGameObject& other) const { return (m_team & 0x7F) == (other.m_team & 0x7F); }
    bool IsSideFree(int side) const { return (m_occupiedSides & (1u << side)) == 0; }
    void OccupySide(int side) { m_occupiedSides = static_cast<uint8_t>(m_occupiedSides | (1u << side)); }
    void ReleaseSide(int side) { m_occupiedSides = static_cast<uint8_t>(m_occupiedSides & ~(1u << side)); }

    uint8_t GetTargetClass() const { return m_targetClass; }
    void SetTargetClass(uint8_t targetClass) { m_targetClass = targetClass; }
    // Bit k set: the object targets objects of kind k (awareness data sets it for AI objects).
    uint32_t GetTargetKindMask() const { return m_targetKindMask; }
    void SetTargetKindMask(uint32_t mask) { m_targetKindMask = mask; }
    // The AI group that the enemy-group behaviour (type 39) joined, or null.
    CAIGroup* GetEnemyGroup() const;
    // The object's first drone behaviour (type 62) gives up its route; nothing without one.
    void MakeDroneGiveUp();
    IComponent* GetCarComponent() const { return m_car; }

protected:
    // Sets the zone alone: the object joins no list of the zone (spawn points, which their zone keeps apart).
    void AssignZoneUnlisted(CZone* zone) { m_zone = zone; }

private:
    // The handle table's index of objects by id looks for the object where its zone listing says.
    void ShowListingToIndex() const;
    void ClearComponentCache(int32_t typeId);
    // Euler angles in degrees -> rotation matrix whose elements 0-2, 4-6, 8-10 are the right,
    // forward and up axes.
    static vantor::core::matrix4 RotationMatrix(const vantor::core::vector3df& degrees);
    void SetAxesFromMatrix(const vantor::core::matrix4& m);
    void SetAnglesAndNodeFromAxes();
    // The manager that carries the object's own subscriptions: its zone's, or the global one.
    EventManager* GetUpperEventManager() const;
    void PlainZoneStep(const vantor::core::vector3df& oldPosition);
    void DropZoneActiveRef();
    void SetNodeVisibility(bool on);
    // Lists the "shdw" nodes of the tree, shown or hidden by the device's shadow setting.
    void CollectShadowVolumeNodes(vantor::scene::ISceneNode& root);
    // Init's render set-up, once per object (coronas, light links, animated materials, fade distances, screen
    // copy), and its render steps of every Init (fog reset, detail levels, lightmaps, ground layers).
    void InitRenderSetup();
    void InitRenderState();
    // Puts the node under the game scene manager's root (nothing without one).
    static void AddToSceneRoot(const vantor::Ptr<vantor::scene::ISceneNode>& node);
    vantor::Ptr<vantor::video::CMaterial> SkinningClone(const vantor::Ptr<vantor::video::CMaterial>& material) const;

    uint32_t m_handleSlot = 0;
    ObjectHandle m_parent;
    ObjectHandle m_hostObject;
    float m_contactDamage = 0.0f;
    CGameObjectPool* m_owningPool = nullptr;
    bool m_takenFromPool = false;
    bool m_sceneNodeLoaded = false;
    int32_t m_nodePoolIndex = -1;
    float m_fadeNear = 1.0f;
    float m_fadeFar = 10.0f;
    int32_t m_id = -1;
    vantor::core::vector3df m_position;
    vantor::core::vector3df m_rotation;
    vantor::core::vector3df m_scale{1.0f, 1.0f, 1.0f};
    vantor::core::vector3df m_velocity;
    int32_t m_groundSurface = -1;
    int32_t m_spareInt1 = -1;
    int32_t m_templateId;
    bool m_visible = true;
    bool m_savesTransform = false;
    uint8_t m_targetClass = 0;
    uint32_t m_targetKindMask = 0;
    uint8_t m_occupiedSides = 0;
    // What a game behaviour says the object goes through: 8 while the lift power holds it, 4 once let go.
    int32_t m_objectState = 0;
    uint8_t m_spareByte = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_sceneNode;
    vantor::core::vector3df m_right{1.0f, 0.0f, 0.0f};
    vantor::core::vector3df m_forward{0.0f, 1.0f, 0.0f};
    vantor::core::vector3df m_up{0.0f, 0.0f, 1.0f};
    vantor::core::vector3df m_previousPosition;
    vantor::core::vector3df m_frameStartPosition;
    CZone* m_zone = nullptr;
    CZone* m_homeZone = nullptr;
    CZone* m_listingZone = nullptr;
    int32_t m_listingCount = 0;
    int32_t m_updatePass = 4;
    std::vector<IComponent*> m_components;

    // Component cache, filled by AddComponent (non-owning).
    CAnimationComponent* m_animation = nullptr;
    IComponent* m_actorsCollision = nullptr;
    IComponent* m_stateSet = nullptr;
    CHealthComponent* m_health = nullptr;
    IComponent* m_breakable = nullptr;
    IComponent* m_motion = nullptr;
    CCollisionComponent* m_collision = nullptr;
    IComponent* m_airNavigation = nullptr;
    IComponent* m_groundNavigation = nullptr;
    IComponent* m_awareness = nullptr;
    IComponent* m_interactive = nullptr;
    IComponent* m_actor = nullptr;
    IComponent* m_hfsm = nullptr;
    CTargetableComponent* m_targetable = nullptr;
    // Beside the targetable: a pick's broad phase reads both.
    bool m_hadRagdoll = false;
    IComponent* m_physicsObject = nullptr;

    CComponentBase* m_baseRecord = nullptr;
    bool m_ownsBaseRecord = false;
    IComponent* m_car = nullptr;
    int32_t m_totalTime = 0;
    bool m_active = false;
    bool m_activationLocked = false;
    CListenerSet m_listeners;
    bool m_keepsZoneActive = false;
    uint8_t m_followQuadrants = 0;
    bool m_isPlayer = false;
    uint8_t m_team = 0;
    bool m_hasNpc = false;
    bool m_isRemotePlayer = false;
    bool m_invisible = false;
    std::vector<int32_t> m_paralysisList;
    bool m_collisionTracking = false;
    // Bumped whenever tracking is switched off, so a walk notices its entries were deleted.
    uint32_t m_trackingGeneration = 0;
    std::vector<std::unique_ptr<CollidingObject>> m_touchingObjects;
    int32_t m_spareInt2 = -1;
    uint32_t m_placementFlags = 0;
    int32_t m_batchingMode = 0;
    std::vector<std::unique_ptr<CCoverPoint>> m_coverPoints;

    // Render side.
    uint32_t m_renderFlags = 0;
    bool m_skinningTechniques = false;
    bool m_batchedIntoZone = false;
    bool m_batchableKind2 = false;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_namedNodes;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_attachedNodes;
    std::vector<vantor::Ptr<vantor::scene::CShadowVolumeSceneNode>> m_shadowVolumeNodes;

    std::vector<TMaterialNode> m_materialNodes;
    bool m_materialsCollected = false;
    int m_materialPackCount = 0;
    int m_currentMaterialPack = 0;
    int m_switchedMaterialPack = -1;
    int m_savedMaterialPack = 0;
    float m_blendFactor = 0.0f;
    float m_blendTarget = 0.0f;
    float m_blendTimeMs = 0.0f;

    std::vector<TLightmapMaterial> m_lightmapMaterials;
    vantor::Ptr<vantor::video::ITexture> m_secondLightmap;
    int m_lightmapBlendTimeMs = 0;
    float m_lightmapBlendInverseDuration = 0.0f;

    std::vector<TMaterial> m_animatedMaterials;
    int m_fogTimeLeftMs = -1;
    int m_fogDurationMs = 0;
    bool m_keepFogZ = false;
    vantor::core::vector3df m_targetFogZ;
    std::array<float, 4> m_targetFogColor{0.0f, 0.0f, 0.0f, 0.0f};
};
