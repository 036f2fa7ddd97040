#pragma once

#include "Events/EventIds.h"
#include "Events/EventRecord.h"

#include <cstdint>

// The game's event records. Each starts with the event head (size, id) and carries named fields;
// records are built on the stack by whoever raises them. Payloads that the table of ids leaves
// open belong to the code that raises and reads them and grow there.

class CGameObject;
class IComponent;
struct SPhysicsUserData;

// An event with no payload (ids 16 to 23, 46, 53, 55, 66, 69 and ids from data).
struct EvGeneric : EventRecord {
    explicit EvGeneric(int32_t eventId) : EventRecord(sizeof(EvGeneric), eventId) {}
};

// 5: a touch pressed, released or cancelled. The touch is the platform's touch object as an identity: the same
// finger carries the same value from its press to its end.
struct EvTouchScreenPress : EventRecord {
    int16_t x = 0;
    int16_t y = 0;
    uintptr_t touch = 0;
    uint8_t pressed = 0;   // 1 press, 0 end or cancel
    uint8_t cancelled = 0; // 1 only for a cancel
    EvTouchScreenPress() : EventRecord(sizeof(EvTouchScreenPress), EVENT_TOUCH_SCREEN_PRESS) {}
};

// 6: a touch moved.
struct EvTouchScreenMove : EventRecord {
    int16_t x = 0;
    int16_t y = 0;
    uintptr_t touch = 0;
    EvTouchScreenMove() : EventRecord(sizeof(EvTouchScreenMove), EVENT_TOUCH_SCREEN_MOVE) {}
};

// 7, 8, 57, 58: the filtered acceleration (dead zone 0.1) and three further values of the tilt control.
struct EvAcceleration : EventRecord {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float further[3] = {};
    explicit EvAcceleration(int32_t eventId) : EventRecord(sizeof(EvAcceleration), eventId) {}
};

// 9, 11, 12, 13: a stick's deflection, -1 to 1 (pixel offset / 40).
struct EvStickMove : EventRecord {
    float x = 0.0f;
    float y = 0.0f;
    explicit EvStickMove(int32_t eventId) : EventRecord(sizeof(EvStickMove), eventId) {}
};

// 10, 14: a stick let go; its fields are not read.
struct EvStickReleased : EventRecord {
    float x = 0.0f;
    float y = 0.0f;
    explicit EvStickReleased(int32_t eventId) : EventRecord(sizeof(EvStickReleased), eventId) {}
};

// 15: a stick's double tap.
struct EvDoubleTap : EventRecord {
    EvDoubleTap() : EventRecord(sizeof(EvDoubleTap), EVENT_DOUBLE_TAP) {}
};

// 33, 34: a tap on the shooting area, in screen coordinates.
struct EvTapShoot : EventRecord {
    int32_t x = 0;
    int32_t y = 0;
    explicit EvTapShoot(int32_t eventId) : EventRecord(sizeof(EvTapShoot), eventId) {}
};

// 35: the detonating player's session index, -1 outside a multiplayer session.
struct EvDetonate : EventRecord {
    int32_t playerIndex = -1;
    EvDetonate() : EventRecord(sizeof(EvDetonate), EVENT_DETONATE) {}
};

// 36: a shot's segment of one update (the launch, then each step of its flight): its damage, damage
// kind and radius, who fired it with which weapon, the projectile object and the match time it was fired
// at (-1 outside multiplayer). Objects are handle numbers (ObjectHandle::ToNumber): a posted travel may arrive after its
// shot ended.
struct EvBulletTravel : EventRecord {
    float start[3] = {};
    float end[3] = {};
    float damage = 0.0f;
    int32_t damageKind = 0;
    float radius = 0.0f;
    uint64_t shooter = 0;
    int32_t weaponId = -1;
    uint64_t projectile = 0;
    int32_t fireTime = -1;
    EvBulletTravel() : EventRecord(sizeof(EvBulletTravel), EVENT_BULLET_TRAVEL) {}
};

// 37: a shot hit an object. A segment hit carries the shot's segment (A to B) and leaves the exact point
// to the receiver's hit shapes; a contact hit carries the hit point (A), the normal (B) and radius 0.001.
// Objects are handle numbers (ObjectHandle::ToNumber): the hit may be delivered a frame later.
struct EvBulletHitObject : EventRecord {
    float pointA[3] = {};
    float pointB[3] = {};
    uint64_t shooter = 0;
    uint64_t projectile = 0;
    float damage = 0.0f;
    float radius = 0.0f;
    int32_t weaponId = -1;
    // Handed to the damage record's hitEffectType; -1 none.
    int32_t targetHitEffect = -1;
    int32_t fireTime = -1;
    int16_t damageKind = 0;
    uint8_t projectileFlag = 0;
    // None of the shooter's weapons held rounds in their clips (the damage record's shotFlag).
    uint8_t noRoundsLeft = 0;
    EvBulletHitObject() : EventRecord(sizeof(EvBulletHitObject), EVENT_BULLET_HIT_OBJECT) {}
};

// 38: a bullet hit was handled by the targetable component.
struct EvBulletHit : EventRecord {
    CGameObject* projectile = nullptr;
    CGameObject* target = nullptr;
    EvBulletHit() : EventRecord(sizeof(EvBulletHit), EVENT_BULLET_HIT) {}
};

// 39: a grenade moved from its previous to its current position.
struct EvGrenadeTravel : EventRecord {
    float previous[3] = {};
    float current[3] = {};
    CGameObject* grenade = nullptr;
    CGameObject* thrower = nullptr;
    EvGrenadeTravel() : EventRecord(sizeof(EvGrenadeTravel), EVENT_GRENADE_TRAVEL) {}
};

// 40: a flying grenade touched the object; stuck is 1 when it was attached to it.
struct EvGrenadeHit : EventRecord {
    CGameObject* grenade = nullptr;
    uint8_t stuck = 0;
    EvGrenadeHit() : EventRecord(sizeof(EvGrenadeHit), EVENT_GRENADE_HIT) {}
};

// 41: an explosion at a point with its damage and reach. kind: 0 normal, 1 screen fade, 2 player values
// (receivers ignore the fades of kind 1 where they have no screen); playerIndex: the shooter's participant
// or networked-NPC id in a session, 255 otherwise; shortValue: the fade or player-values time;
// reportId: the weapon id; value: the damage kind (10 for a shot's explosion); direction: the shot's
// flight direction outside multiplayer; floatValue: the player-values percent. Objects are handle
// numbers (ObjectHandle::ToNumber).
struct EvGrenadeExplode : EventRecord {
    float centre[3] = {};
    float damage = 0.0f;
    float radius = 0.0f;
    uint8_t flag = 0;
    uint8_t playerIndex = 0;
    int16_t shortValue = 0;
    uint64_t exploding = 0;
    uint64_t source = 0;
    int32_t reportId = 0;
    int32_t value = 0;
    float direction[3] = {};
    float floatValue = 0.0f;
    EvGrenadeExplode() : EventRecord(sizeof(EvGrenadeExplode), EVENT_GRENADE_EXPLODE) {}
};

// 42: an explosion of the local player damaged the object.
struct EvExplosionHitTarget : EventRecord {
    CGameObject* exploding = nullptr;
    CGameObject* target = nullptr;
    EvExplosionHitTarget() : EventRecord(sizeof(EvExplosionHitTarget), EVENT_EXPLOSION_HIT_TARGET) {}
};

// 43: an area hit along a segment (weapon 15186's bullets become one): the segment, its radius, the
// source object (a handle number) and the damage.
struct EvAreaHit : EventRecord {
    float start[3] = {};
    float end[3] = {};
    float radius = 0.0f;
    uint64_t source = 0;
    float damage = 0.0f;
    EvAreaHit() : EventRecord(sizeof(EvAreaHit), EVENT_AREA_HIT) {}
};

// Events that carry one game object's id: 47, 48, 49, 50, 51, 52, 60, 68.
struct EvObjectId : EventRecord {
    int32_t objectId = -1;
    EvObjectId(uint32_t recordSize, int32_t eventId, int32_t id) : EventRecord(recordSize, eventId), objectId(id) {}
};

struct EvTargetDead : EvObjectId {
    explicit EvTargetDead(int32_t id) : EvObjectId(sizeof(EvTargetDead), EVENT_TARGET_DEAD, id) {}
};
struct EvSpawnEnd : EvObjectId {
    explicit EvSpawnEnd(int32_t id) : EvObjectId(sizeof(EvSpawnEnd), EVENT_SPAWN_END, id) {}
};
struct EvParalyze : EvObjectId {
    explicit EvParalyze(int32_t id) : EvObjectId(sizeof(EvParalyze), EVENT_PARALYZE, id) {}
};
struct EvUnParalyze : EvObjectId {
    explicit EvUnParalyze(int32_t id) : EvObjectId(sizeof(EvUnParalyze), EVENT_UNPARALYZE, id) {}
};
struct EvTargetHit : EvObjectId {
    explicit EvTargetHit(int32_t id) : EvObjectId(sizeof(EvTargetHit), EVENT_TARGET_HIT, id) {}
};
struct EvActionListEmpty : EvObjectId {
    explicit EvActionListEmpty(int32_t id) : EvObjectId(sizeof(EvActionListEmpty), EVENT_ACTION_LIST_EMPTY, id) {}
};
struct EvThrowableDied : EvObjectId {
    explicit EvThrowableDied(int32_t id) : EvObjectId(sizeof(EvThrowableDied), EVENT_THROWABLE_DIED, id) {}
};
struct EvCinematicEnd : EvObjectId {
    explicit EvCinematicEnd(int32_t id) : EvObjectId(sizeof(EvCinematicEnd), EVENT_CINEMATIC_END, id) {}
};

// 54: the hacking minigame ended.
struct EvMinigame : EventRecord {
    uint8_t won = 0;
    int32_t objectId = -1;
    EvMinigame() : EventRecord(sizeof(EvMinigame), EVENT_MINIGAME) {}
};

// 55: a tutorial step ended.
struct EvTutorialStepEnded : EventRecord {
    EvTutorialStepEnded() : EventRecord(sizeof(EvTutorialStepEnded), EVENT_TUTORIAL_STEP_ENDED) {}
};

// 59: remove a multiplayer player's mines.
struct EvRemoveMinesMp : EventRecord {
    int32_t playerIndex = 0;
    EvRemoveMinesMp() : EventRecord(sizeof(EvRemoveMinesMp), EVENT_REMOVE_MINES_MP) {}
};

// 61: the repel power; 0, or the repelling participant's index from the multiplayer message.
struct EvRepel : EventRecord {
    int32_t playerIndex = 0;
    EvRepel() : EventRecord(sizeof(EvRepel), EVENT_REPEL) {}
};

// 62: raised by a damage component to its own zone's dispatch only.
struct EvDamageZone : EventRecord {
    IComponent* damageComponent = nullptr;
    EvDamageZone() : EventRecord(sizeof(EvDamageZone), EVENT_DAMAGE_ZONE) {}
};

// 63: the server resumed; a value from its message.
struct EvServerResume : EventRecord {
    int32_t value = 0;
    EvServerResume() : EventRecord(sizeof(EvServerResume), EVENT_SERVER_RESUME) {}
};

// 64: a dynamic object moved. The user record lives only while the event is delivered.
struct EvDynamicObjectMoved : EventRecord {
    float movement[3] = {};
    const SPhysicsUserData* userData = nullptr;
    EvDynamicObjectMoved() : EventRecord(sizeof(EvDynamicObjectMoved), EVENT_DYNAMIC_OBJECT_MOVED) {}
};

// 65: an NPC finished an order. The command is the script's id (0 to 65535) or -1 for an order the AI gave
// itself; a 16-bit signed field would turn the script ids above 32767 negative and no wait would match them.
struct EvNpcCmdFinished : EventRecord {
    int32_t actorId = -1;
    int32_t command = -1;
    uint8_t flag = 0;
    EvNpcCmdFinished() : EventRecord(sizeof(EvNpcCmdFinished), EVENT_NPC_CMD_FINISHED) {}
};

// 67: the lift power of the local player. The player is a handle number (ObjectHandle::ToNumber): the
// event is delivered a frame later.
struct EvPowerLift : EventRecord {
    uint64_t player = 0;
    EvPowerLift() : EventRecord(sizeof(EvPowerLift), EVENT_POWER_LIFT) {}
};

// 70: a bark of the given kind, with its source object or null.
struct EvBark : EventRecord {
    int32_t kind = 0;
    CGameObject* source = nullptr;
    EvBark() : EventRecord(sizeof(EvBark), EVENT_BARK) {}
};

// A trigger of the state-set component, with an id from data.
struct EvStateTrigger : EventRecord {
    int32_t word = 0;
    explicit EvStateTrigger(int32_t eventId) : EventRecord(sizeof(EvStateTrigger), eventId) {}
};

static_assert(IsPostableEvent<EvGeneric>);
static_assert(IsPostableEvent<EvTouchScreenPress>);
static_assert(IsPostableEvent<EvTouchScreenMove>);
static_assert(IsPostableEvent<EvAcceleration>);
static_assert(IsPostableEvent<EvStickMove>);
static_assert(IsPostableEvent<EvStickReleased>);
static_assert(IsPostableEvent<EvDoubleTap>);
static_assert(IsPostableEvent<EvTapShoot>);
static_assert(IsPostableEvent<EvDetonate>);
static_assert(IsPostableEvent<EvBulletTravel>);
static_assert(IsPostableEvent<EvBulletHitObject>);
static_assert(IsPostableEvent<EvBulletHit>);
static_assert(IsPostableEvent<EvGrenadeTravel>);
static_assert(IsPostableEvent<EvGrenadeHit>);
static_assert(IsPostableEvent<EvGrenadeExplode>);
static_assert(IsPostableEvent<EvExplosionHitTarget>);
static_assert(IsPostableEvent<EvAreaHit>);
static_assert(IsPostableEvent<EvTargetDead>);
static_assert(IsPostableEvent<EvSpawnEnd>);
static_assert(IsPostableEvent<EvParalyze>);
static_assert(IsPostableEvent<EvUnParalyze>);
static_assert(IsPostableEvent<EvTargetHit>);
static_assert(IsPostableEvent<EvActionListEmpty>);
static_assert(IsPostableEvent<EvThrowableDied>);
static_assert(IsPostableEvent<EvCinematicEnd>);
static_assert(IsPostableEvent<EvMinigame>);
static_assert(IsPostableEvent<EvTutorialStepEnded>);
static_assert(IsPostableEvent<EvRemoveMinesMp>);
static_assert(IsPostableEvent<EvRepel>);
static_assert(IsPostableEvent<EvDamageZone>);
static_assert(IsPostableEvent<EvServerResume>);
static_assert(IsPostableEvent<EvDynamicObjectMoved>);
static_assert(IsPostableEvent<EvNpcCmdFinished>);
static_assert(IsPostableEvent<EvPowerLift>);
static_assert(IsPostableEvent<EvBark>);
static_assert(IsPostableEvent<EvStateTrigger>);
