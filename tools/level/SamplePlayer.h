#pragma once

#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <string>
#include <vector>

namespace tools {

// The sample level's player and what it shoots: the player template (15) with its base, capsule, walking,
// health, targetable, control and footstep-sound records, the arsenal's data (template 1012) holding one pistol, the pistol (its
// clips, states and weapon data), its muzzle flash (kSampleFlashTemplate), its hitscan shot, a dummy to shoot at and the static floor they stand on.
// The files the templates name are written by the sample bundle (SampleBundle.cpp). The slow-motion power's HUD
// model (template 1071) borrows the pistol's scene and clips for its four states.

constexpr int kSamplePistolTemplate = 5101;
constexpr int kSampleShotTemplate = 5102;
constexpr int kSampleDummyTemplate = 5103;
constexpr int kSampleFloorTemplate = 5104;
constexpr int kSampleFlashTemplate = 5105;
constexpr int kSampleDummyId = 400;
// The player's capsule is this high: its eye and the arms hang at its top.
constexpr float kSamplePlayerEyeHeight = 1.5f;
// The player's walk at a full stick, in units a second.
constexpr float kSampleWalkSpeed = 5.0f;
// Each of the pistol's shots takes 10; the dummy has 25, so the third shot downs it.
constexpr float kSampleShotDamage = 10.0f;
constexpr float kSampleDummyHealth = 25.0f;
// The pistol's clip holds 10 rounds.
constexpr int kSamplePistolClipSize = 10;

constexpr const char* kSamplePistolClipsFile = "sample_pistol.bdae";
constexpr const char* kSampleArmsFile = "sample_arms.bdae";
constexpr const char* kSamplePistolSceneFile = "sample_pistol_scene.bdae";
constexpr const char* kSampleFloorModel = "sample_floor.bdae";
constexpr const char* kSampleFloorCollision = "sample_floor.col";
// The dummy's figure and clips: the sample biped, rigged for its ragdoll.
constexpr const char* kSampleDummyModel = "sample_dummy.bdae";
constexpr const char* kSampleDummyClipsFile = "sample_dummy_clips.bdae";
// The soldier's figure and clips: the sample humanoid.
constexpr const char* kSampleHumanoidModel = "sample_humanoid.bdae";
constexpr const char* kSampleHumanoidClipsFile = "sample_humanoid_clips.bdae";
// The pistol's crosshair sheet: frame 0 the pistol's picture (the weapon selector's), 4 the crosshair's centre and 5
// to 8 its corners (the sample bundle draws it).
constexpr const char* kSamplePistolCrosshairSheet = "crosshair_pistol.bsprite";
// The sounds the player makes: the pistol's shot and a footstep, walking or running, on any ground.
constexpr const char* kSamplePistolFireSound = "sfx_pistol_fire";
constexpr const char* kSampleFootstepSound = "sfx_player_step";
// How long the muzzle flash shows after a shot: two frames at 60 a second.
constexpr int kSampleFlashMs = 33;
// The shot's tracer: its texture, half width, how long it shows whole and how fast it then fades (alpha steps a
// millisecond: gone four frames later).
constexpr const char* kSampleTracerTexture = "bullet_trail.tga";
constexpr float kSampleTracerHalfWidth = 0.008f;
constexpr int kSampleTracerHoldMs = 33;
constexpr float kSampleTracerFadeRate = 4.0f;
// The surface kinds a shot meets: the level's faces (SampleLevelFiles.cpp's surface type) and an actor's hit
// bodies.
constexpr int kSampleLevelSurface = 3;
constexpr int kSampleBodySurface = 22;
// The effects of the sample bundle's "effects.bin" a shot's impact plays: sparks off the level's surfaces, blood
// off a body.
constexpr const char* kSampleSparksEffect = "sample_sparks";
constexpr const char* kSampleBloodEffect = "sample_blood";
// The bullet hole a shot leaves on the level's surfaces: its cell of the decal atlas and its size.
constexpr int kSampleBulletHoleKind = 0;
constexpr float kSampleBulletHoleSize = 1.2f;

// The line the level script prints once the dummy is down.
constexpr const char* kSampleTargetDownLine = "sample: target down";
// The lines the dummy's awareness hook prints: once when it first sees the player close by, then once the
// player's shots have alerted it.
constexpr const char* kSampleDummySeesLine = "sample: the dummy sees the player";
constexpr const char* kSampleDummyHearsLine = "sample: the dummy hears the shots";

// The pistol's clips, one state each: name (the state's and the clip's), state id, length in milliseconds
// (each clip stored from 0) and the state that follows when it ends (null: it loops).
struct SSampleClip {
    const char* name;
    int id;
    int lengthMs;
    const char* next;
};
const std::vector<SSampleClip>& SamplePistolClips();

// The sample shot: it travels its whole path at once, damage factor 1 at every distance.
CComponentProjectile SampleShotData();
// The dummy's hit bodies: a capsule from 0.5 to 1.5 above the feet and a head at 3.0 (three times the damage). Its
// figure is kSampleDummyModel.
CComponentTargetable SampleDummyTargetable();
// The sample humanoid's hit bodies (the soldier's), one per part of its trunk, head and legs, each following its
// bone; the head's takes three times the damage.
CComponentTargetable SampleHumanoidTargetable();
// The sample humanoid's capsule (0.4 wide, 1.8 high).
CComponentActorsCollision SampleHumanoidCapsule();
// An enemy of the player's team (it targets kind 1) that sees 20 units, takes the player at once within 10 and
// has its eyes at 90% of its height; the rest is each enemy's own.
CComponentAwareness SampleEnemyAwareness();
// The player's hit body: a capsule round it that follows it.
CComponentTargetable SamplePlayerTargetable();

// The arsenal: the arms scene and the pistol, owned and drawn at start, in one slot; a session's weapon manager too.
CComponentWeaponManager SampleArsenal();
// The player's components (placement, capsule, health, walking, controls, body, footsteps and seats) added to the
// template: the campaign's player (template 15) and a session's own participant (the loadout template) share them.
CObjectLibraryWriter::STemplate& AddSamplePlayerComponents(CObjectLibraryWriter::STemplate& player);
void AddSamplePlayerTemplates(CObjectLibraryWriter& library);
// The dummy: the sample biped (kSampleDummyModel) breathing in its "Idle" clip (kSampleDummyClipsFile) under a
// state set of its clips and flinching ("Hit") when shot; downed, it falls as a ragdoll (skeleton 0 of the sample
// biped's ragdoll settings), whose bodies the shots hit, and the body stays. It has a capsule and the awareness of
// an enemy of the player (it looks all round) whose hook prints kSampleDummySeesLine and then
// kSampleDummyHearsLine.
CObjectLibraryWriter::STemplate SampleDummyTemplate();
// A state table of one clip a state: the state's name, its clip, whether it loops and the row that follows its end
// (-1 none).
struct SSampleStateRow {
    const char* name;
    const char* clip;
    bool loop;
    int32_t next;
};
CComponentStateSet SampleClipStates(const std::vector<SSampleStateRow>& rows);
// The pistol's records (placement, clips, states, weapon data) on the scene of the file, as template id.
CObjectLibraryWriter::STemplate SamplePistolTemplate(int32_t id, const char* name, const char* sceneFile);
CObjectLibraryWriter::STemplate SampleFloorTemplate();
// States "Enter", "Hold", "Leave" (clips "Aim", 250 ms; "Reload", 1500 ms; "UnAim", 250 ms), each going on to the
// next, then "Done", which loops.
CObjectLibraryWriter::STemplate SampleSlowMotionHudTemplate();

} // namespace tools
