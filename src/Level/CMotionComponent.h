#pragma once

#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

class CComponentMotion;
class CNavMesh;
class CNavMeshQuery;

// The behaviour of component type id 20: an animated object's motion on the navigation mesh. It binds the
// animation's root-motion node, resolves its four clips and owns a pooled navigation query. A movement starts
// through StartPath (modes 1, 2, 5 and 7: along the query's path, stepped by the speed or by the animation's
// root motion), StartDirection (mode 6: along a direction, stepped by the root motion) or StartClipSteps
// (modes 3 and 4: clip 3 or 4 plays and its root motion moves the owner over the navigation mesh); until then
// it stays idle (mode 0) and updates and step messages change nothing. Components added as movement listeners hear
// message 4 after each step and message 3 when the path's end is reached.
class CMotionComponent : public IComponent {
public:
    static constexpr int kClipCount = 4;
    // Messages that stop any movement: the owner died (14), and 11. Message 2 carries a root-motion step of the
    // animation (a vector3df).
    static constexpr int kMessageOwnerDied = 14;
    static constexpr int kMessageStop = 11;
    static constexpr int kMessageRootMotionStep = 2;
    // Told to the movement listeners: the movement ended (3), a step was taken (4); the parameter is this
    // component.
    static constexpr int kMessageMovementEnded = 3;
    static constexpr int kMessageMovementStep = 4;
    // Mode 0 is idle; modes 1, 2, 5 and 7 follow a path; modes 3 and 4 take the root-motion steps of clip 3 and
    // clip 4 over the navigation mesh; mode 6 moves along a direction.
    static constexpr int32_t kModeIdle = 0;
    static constexpr int32_t kModeClip3Steps = 3;
    static constexpr int32_t kModeClip4Steps = 4;
    static constexpr int32_t kModeDirection = 6;
    // Bits of the turn flags: which of the step's axes counts and how the owner faces the segment (see
    // TurnForFlags and the step rules in the .cpp), and, in mode 6, which direction it moves along.
    static constexpr int32_t kTurnLeft = 0x1;
    static constexpr int32_t kTurnRight = 0x2;
    static constexpr int32_t kTurnForward = 0x4;
    static constexpr int32_t kTurnBack = 0x8;
    static constexpr int32_t kTurnFixed = 0x10;
    // Corners closer than this to the current point are passed over; the end counts as reached within this.
    static constexpr float kCornerSkipDistance = 0.2f;
    static constexpr float kEndTolerance = 0.01f;

    explicit CMotionComponent(CGameObject* owner);
    ~CMotionComponent() override;
    CMotionComponent(const CMotionComponent&) = delete;
    CMotionComponent& operator=(const CMotionComponent&) = delete;

    void Init() override;
    // Resolves the four clip names of the record through the owner's animation (-1 when not found).
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    // Binds the record's root node as the animation's root-motion node.
    void OnSceneNodeLoaded() override;
    int32_t GetTypeId() const override { return COMPONENT_MOTION; }

    // Starts a path movement (mode 1, 2, 5 or 7) at the speed (units per second) along the path planned on
    // the navigation mesh of the owner's zone from the owner's position to the destination, corner by
    // corner; false, and nothing starts, for another mode, a speed below 0, or without a mesh or a way
    // there (a movement under way then stops).
    bool StartPath(const vantor::core::vector3df& destination, float speed, int32_t mode, int32_t turnFlags = 0);
    // Starts mode 6: root-motion steps move the owner along the fixed direction (with kTurnFixed) or along its
    // own axes (left, right, forward, back by the turn flags).
    void StartDirection(const vantor::core::vector3df& fixedDirection, int32_t turnFlags);
    // Starts mode 3 (clip 3) or mode 4 (clip 4): the clip plays on layer 0 and each root-motion step (message 2)
    // moves the owner by the step vector scaled by stepScale and turned by the owner's rotation, onto the
    // navigation mesh of its zone. The movement ends after stepCount steps, or, where it stands, when the mesh
    // would put the owner more than twice the step away from where the step leads. On a mesh the path's end is
    // where the clip's whole root motion leads. False, and nothing starts, for another mode, a missing clip or a count
    // below 1.
    bool StartClipSteps(int32_t mode, int32_t stepCount, const vantor::core::vector3df& stepScale,
                        int32_t turnFlags = 0);
    // A rise of the owner along the direction while it follows a path: up to liftMax at liftRate per second.
    void SetLift(float liftMax, float liftRate, const vantor::core::vector3df& direction);
    // Stops any movement where the owner stands.
    void Stop();
    void AddMovementListener(IComponent* listener) { m_movementListeners.Add(listener); }
    void RemoveMovementListener(IComponent* listener) { m_movementListeners.Remove(listener); }

    // The end point of the path being followed; false while idle.
    virtual bool GetPathEnd(vantor::core::vector3df& out) const;

    int32_t GetClip(int index) const { return m_clips[static_cast<size_t>(index)]; }
    int32_t GetMode() const { return m_mode; }
    float GetSpeed() const { return m_speed; }
    float GetLift() const { return m_lift; }
    int32_t GetStepCounter() const { return m_stepCounter; }
    const CNavMeshQuery* GetQuery() const { return m_query; }

private:
    const CComponentMotion* GetMotionData() const;
    // The navigation mesh of the owner's zone; null without a zone or mesh.
    CNavMesh* GetZoneNavMesh() const;
    static bool IsPathMode(int32_t mode);
    // The step a root-motion step vector gives in the current mode; false when the mode takes none.
    bool StepFromRootMotion(const vantor::core::vector3df& rootStep, float& step) const;
    // Moves along the path by the step; ends the movement at the path's end.
    void AdvanceOnPath(float step);
    // Takes the next segment of the path (corners near the current point passed over); false without one.
    bool NextSegment();
    void FaceSegment();
    void AdvanceInDirection(float step);
    // The step vector scaled by the step scale and turned by the owner's rotation.
    vantor::core::vector3df TurnedClipStep(const vantor::core::vector3df& rootStep) const;
    void AdvanceClipStep(const vantor::core::vector3df& rootStep, float step);
    // Stops and tells the listeners that the movement ended.
    void EndMovement();
    void TellListeners(int message);

    std::array<int32_t, kClipCount> m_clips{-1, -1, -1, -1};
    int32_t m_mode = 0;
    vantor::core::vector3df m_direction;
    float m_segmentLength = 0.0f;
    float m_distance = 0.0f;
    float m_speed = 0.0f;
    float m_lift = 0.0f;
    float m_liftMax = 0.0f;
    float m_liftRate = 0.0f;
    vantor::core::vector3df m_liftDirection{0.0f, 0.0f, 1.0f};
    vantor::core::vector3df m_fixedDirection;
    int32_t m_stepCounter = 0;
    vantor::core::vector3df m_stepScale{1.0f, 1.0f, 1.0f};
    vantor::core::vector3df m_stepOrigin;
    int32_t m_turnFlags = 0;
    vantor::core::vector3df m_segmentStart;
    // The path step from which the next corner is looked for; -1 past the last
    int32_t m_cornerStep = -1;
    CListenerSet m_movementListeners;
    CNavMeshQuery* m_query = nullptr;
};
