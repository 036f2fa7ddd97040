#pragma once

#include "Navigation/CNavPoints.h"
#include "Objects/CHandleTable.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

class CGameObject;
class CStatesSetComponent;
class CWayPointObject;
class CZone;
class GroundNavigationComponent;

// The animation set-up the walking creatures (the spider drone, the cybertooth) share: two action layers cross-faded
// under "ActionRoot", the locomotion blender beside them under "AnimRoot", and the ragdoll pose under
// "PhysicsRoot". An action plays on the layer not in use and "ActionRoot" cross-fades to it, so that one clip blends
// into the next; "AnimRoot" then fades from locomotion to the actions.
struct SCreatureActionLayers {
    // Transitional records of the state set ("AnimRoot": input 0 the actions, input 1 locomotion).
    int32_t animRoot = -1;
    int32_t actionRoot = -1;
    int32_t physicsRoot = -1;
    // The 2D blender "Move" of locomotion.
    int32_t moveBlend = -1;
    // Layers.
    int32_t action1 = -1;
    int32_t action2 = -1;
    int32_t physics = -1;
    // The action layer in use.
    int32_t current = -1;

    // Looks the records and layers up by their names; the layer in use starts as "Action1".
    void LookUp(const CStatesSetComponent& states);
    // Plays the row on an action layer with the cross-fade (ms); transitions are replicated.
    void PlayActionState(CStatesSetComponent& states, int32_t row, int32_t fadeMs);
    // The row the action layer in use plays (-1 without one).
    int32_t CurrentActionRow(const CStatesSetComponent& states) const;
};

// The turns a creature plays towards a direction, in this order.
enum ECreatureTurn : int32_t {
    TURN_LEFT_45,
    TURN_RIGHT_45,
    TURN_LEFT_90,
    TURN_RIGHT_90,
    TURN_LEFT_135,
    TURN_RIGHT_135,
    TURN_LEFT_180,
    TURN_RIGHT_180,
    kCreatureTurnCount
};
inline constexpr std::array<const char*, kCreatureTurnCount> kCreatureTurnNames = {
    "TurnLeft45", "TurnRight45", "TurnLeft90", "TurnRight90", "TurnLeft135", "TurnRight135", "TurnLeft180",
    "TurnRight180"};

// Half the forward cone (degrees) inside which a creature needs no turn.
inline constexpr float kCreatureTurnConeDegrees = 35.0f;

// The angle (degrees, positive to the right) of a world direction in the frame of the rotation.
float HeadingInFrame(const vantor::core::quaternion& rotation, const vantor::core::vector3df& direction);
// The turn towards the direction, or -1 inside the forward cone (and for an angle the table does not cover).
int32_t FindCreatureTurn(const vantor::core::quaternion& rotation, const vantor::core::vector3df& direction);

// Where a hit staggers a creature: the body, or a front leg by the hit part.
enum ECreatureHurt : int32_t { HURT_BODY, HURT_FRONT_LEFT_LEG, HURT_FRONT_RIGHT_LEG };
ECreatureHurt CreatureHurtForPart(int32_t part);

// Gives back the melee sector held around the target (when both still exist) and forgets it.
void ReleaseMeleeSector(const ObjectHandle& target, int32_t& sector);

// The flagged nav point of the owner's zone nearest to it (of equal distances, the one listed first); null without
// one.
const CNavPoints::SNavPoint* NearestExitNavPoint(const CGameObject& owner);

// The time t > 0 at which a body leaving now at the speed meets a target at the offset moving at the velocity
// (|offset + velocity t| = speed t); false when it cannot catch it.
bool SolveInterceptTime(const vantor::core::vector3df& offset, const vantor::core::vector3df& velocity, float speed,
                        float& t);

// Holds a free melee sector around the target, keeping the one held while it is still usable (the old one is given
// back when the choice changes); whether one is held.
bool TakeMeleeSector(CGameObject& owner, const ObjectHandle& target, int32_t& sector);

// The waypoint of that id in the owner's zone, else in any zone of the level; null when none has it.
CWayPointObject* FindOrderWaypoint(const CGameObject& owner, int32_t id);

// A run moves on to the next waypoint of its chain: the waypoint, the goal and its zone advance, the path continues
// there (the reached waypoint kept as a stop) and the navigation starts moving. False, with the chain dropped, when
// the chain has ended or no path leads on.
bool ContinueWaypointChain(GroundNavigationComponent& navigation, const CGameObject& owner, WaypointHandle& waypoint,
                           vantor::core::vector3df& goal, CZone*& goalZone);
