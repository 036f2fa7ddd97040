#pragma once

#include "Events/EventManager.h"
#include "Events/IEventRecv.h"
#include "Objects/CListenerSet.h"
#include "Objects/Records/CComponentBuiltinCover.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAnimationComponent;
class CCollisionComponent;
class CComponentBase;
class CComponentMesh;
class CDataStream;
class CHealthComponent;
class CObjectPool;
class CTargetableComponent;
struct SHitRecord;
struct SHitSegment;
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

    // One object that touched this one, allocated on its own.
    struct CollidingObject {
        bool isNew;
        bool touched;
        CGameObject* other;
    };

    // Object ids of the objects that a zone re-creates from the pool of template 2013 when a save
    // names them; they always save their transform.
    static constexpr int32_t kRuntimeCreatedObjectId = 37373737;
    static constexpr int32_t kFirstUniqueId = 1000000;

    explicit CGameObject(int32_t templateId);
    ~CGameObject() override;

    // --- Identity --------------------------------------------------------------------------------

    // The next value of the program-wide object-id counter (the first is 1,000,000), never reset.
    static int32_t NewUniqueId();
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    int32_t GetTemplateId() const { return m_templateId; }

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
    void SetActivationLocked(bool locked) { m_activationLocked = locked; }
    bool IsActivationLocked() const { return m_activationLocked; }
    void SetNodeVisible(bool on);
    bool IsVisible() const { return m_visible; }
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
    void SetParentObject(CGameObject* parent) { m_parent = parent; }
    CGameObject* GetParentObject() const { return m_parent; }

    // --- Mesh and cover points -------------------------------------------------------------------

    // Sets the object up from its mesh record (not kept): takes the given node when there is one and
    // keeps the batching mode (1 or 2 from level records, 0 otherwise).
    void SetMesh(const CComponentMesh* record, const vantor::Ptr<vantor::scene::ISceneNode>& node,
                 int32_t batchingMode);
    int32_t GetBatchingMode() const { return m_batchingMode; }
    // Appends one cover point per entry of the built-in cover record (may be null).
    void CreateCoverPoints(const CComponentBuiltinCover* record);
    const std::vector<CContainerCoverPoint>& GetCoverPoints() const { return m_coverPoints; }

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
    // The player's, an enabled ground or air navigation's, else the object's own velocity.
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
    // Sends MSG_ZONE_CHANGED, then SetZone.
    void ChangeZone(CZone* zone);
    // Moves and, when this device decides the object's zone, follows it through the zone's portals.
    void UpdatePositionZone(const vantor::core::vector3df& position);
    void SetKeepsZoneActive(bool on);
    bool KeepsZoneActive() const { return m_keepsZoneActive; }
    int32_t GetUpdatePass() const { return m_updatePass; }
    void SetUpdatePass(int32_t pass) { m_updatePass = pass; }
    // Bit 0: the node is not put under the zone's node; bit 1: the zone does not save the object.
    uint32_t GetPlacementFlags() const { return m_placementFlags; }
    void SetPlacementFlags(uint32_t flags) { m_placementFlags = flags; }

    // --- Life cycle, pools, paralysis, save record -----------------------------------------------

    void Init(CZone* zone);
    void Reset();
    void SetOwningPool(CObjectPool* pool) { m_owningPool = pool; }
    CObjectPool* GetOwningPool() const { return m_owningPool; }
    bool IsTakenFromPool() const { return m_takenFromPool; }
    void TakeFromPool();
    void ResetForPool();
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
    bool IsTargetablePickable() const;
    void SetTargetablePickable(bool pickable);
    bool HasTargetableDataFlag() const;
    void SetCollisionFilters(uint16_t group, uint16_t mask, bool save);
    void RestoreCollisionFilters();
    bool HasActorsCollision() const { return m_actorsCollision != nullptr; }
    // The actors-collision capsule's radius; 0 without one.
    float GetCollisionRadius() const;
    // The capsule's height plus the record's extra height; 0 without one.
    float GetCollisionHeight() const;
    // The segment against the targetable behaviour's hit shapes; false without one.
    bool TargetableHitTest(const SHitSegment& segment, SHitRecord& hit, int mode) const;
    // Gives the enemy-group behaviour (type 39) its group value.
    void SetEnemyGroupValue(int32_t value);
    // The first spare integer; an enemy spawner stores its own object id there.
    int32_t GetSpareInt1() const { return m_spareInt1; }
    void SetSpareInt1(int32_t value) { m_spareInt1 = value; }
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
    bool IsSideFree(int side) const { return (m_occupiedSides & (1u << side)) == 0; }
    void OccupySide(int side) { m_occupiedSides = static_cast<uint8_t>(m_occupiedSides | (1u << side)); }
    void ReleaseSide(int side) { m_occupiedSides = static_cast<uint8_t>(m_occupiedSides & ~(1u << side)); }

    uint8_t GetTargetClass() const { return m_targetClass; }
    void SetTargetClass(uint8_t targetClass) { m_targetClass = targetClass; }
    IComponent* GetCarComponent() const { return m_car; }

private:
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

    CGameObject* m_parent = nullptr;
    CObjectPool* m_owningPool = nullptr;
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
    int32_t m_spareInt1 = -1;
    int32_t m_templateId;
    bool m_visible = true;
    bool m_savesTransform = false;
    uint8_t m_targetClass = 0;
    uint8_t m_occupiedSides = 0;
    int32_t m_spareWord = 0;
    uint8_t m_spareByte = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_sceneNode;
    vantor::core::vector3df m_right{1.0f, 0.0f, 0.0f};
    vantor::core::vector3df m_forward{0.0f, 1.0f, 0.0f};
    vantor::core::vector3df m_up{0.0f, 0.0f, 1.0f};
    vantor::core::vector3df m_previousPosition;
    vantor::core::vector3df m_frameStartPosition;
    CZone* m_zone = nullptr;
    CZone* m_homeZone = nullptr;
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
    IComponent* m_physicsObject = nullptr;

    CComponentBase* m_baseRecord = nullptr;
    bool m_ownsBaseRecord = false;
    IComponent* m_car = nullptr;
    int32_t m_totalTime = 0;
    bool m_active = false;
    bool m_activationLocked = false;
    CListenerSet m_listeners;
    bool m_keepsZoneActive = false;
    bool m_isPlayer = false;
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
    std::vector<CContainerCoverPoint> m_coverPoints;
};
