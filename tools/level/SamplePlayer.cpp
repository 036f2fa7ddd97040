#include "tools/level/SamplePlayer.h"

#include "tools/level/SampleBike.h"
#include "tools/level/SampleGun.h"
#include "tools/level/SampleMech.h"

#include "Level/CLevel.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentActorSounds.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerMultiplayerComponent.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Objects/Records/CComponentPlayerSentinelComponent.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentRunScript.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Screens/CMissionCompleteState.h"
#include "tools/objects/SampleRagdollSettings.h"
#include "tools/objects/SampleScoreTable.h"

#include <string_view>

namespace tools {

namespace {

constexpr int32_t kPlayerTemplate = 15;
// The slow-motion power's HUD model, made by the level for the post-effect manager.
constexpr int32_t kSlowMotionHudTemplate = 1071;
// The pistol's attack clips (Attack, AimAttack: state id 12) shoot at 50 ms; its Reload clip refills at 1200 ms.
constexpr int32_t kShootAtMs = 50;
constexpr int32_t kReloadDoneAtMs = 1200;
constexpr int kReloadState = 10;
// Units a second a stick scale of 1 walks (the player's walk scale per millisecond).
constexpr float kStickWalkSpeed = PlayerComponent::kWalkScale * 1000.0f;

CContainerTrackEvent TrackEvent(int32_t start, int32_t id) {
    CContainerTrackEvent event;
    event.start = start;
    event.end = start + 1;
    event.id = id;
    return event;
}

// The row of the named clip's state; -1 for none.
int32_t PistolStateRow(const char* name) {
    const std::vector<SSampleClip>& clips = SamplePistolClips();
    for (size_t row = 0; row < clips.size(); ++row) {
        if (name != nullptr && std::string_view(clips[row].name) == name) {
            return static_cast<int32_t>(row);
        }
    }
    return -1;
}

// One state per clip; the clips that do not loop go on to their next state when they end.
CComponentStateSet PistolStates() {
    CComponentStateSet table;
    for (const SSampleClip& clip : SamplePistolClips()) {
        CContainerState state;
        state.name = clip.name;
        state.index = clip.id;
        state.loop = clip.next == nullptr;
        state.repeatMin = 1;
        state.nextState = PistolStateRow(clip.next);
        CContainerStateAnimation variant;
        variant.clip = clip.name;
        variant.speed = 1.0f;
        CContainerTracks_GameEvent track;
        if (clip.id == CWeaponComponent::kStateAttack) {
            track.events.push_back(TrackEvent(kShootAtMs, CWeaponComponent::kEventShoot));
        }
        if (clip.id == kReloadState) {
            track.events.push_back(TrackEvent(kReloadDoneAtMs, CWeaponComponent::kEventReloadDone));
        }
        if (!track.events.empty()) {
            variant.gameEventTracks.push_back(track);
        }
        state.animations.push_back(variant);
        table.states.push_back(state);
    }
    return table;
}

// A single-shot pistol: clip 10 (refilled by itself once empty), reserve 30, one hitscan shot per attack, a tenth of
// a second apart, its muzzle flashing for two frames, its crosshair from its own sheet and a hit marker for each hit.
CComponentWeapon PistolData() {
    CComponentWeapon data;
    data.Name = "pistol";
    data.StartEnabled = true;
    data.ClipSize = kSamplePistolClipSize;
    data.MaxReserve = 30;
    // An empty clip refills from the reserve by itself.
    data.AutoReload = true;
    data.PelletCount = 1;
    data.Damage = kSampleShotDamage;
    data.Range = 200.0f;
    // The iron sight narrows the view from the level's 70 degrees (a field of 0 would zoom it to nothing).
    data.AimFov = 45.0f;
    data.CrosshairSprite = kSamplePistolCrosshairSheet;
    data.CrosshairSize = 10;
    CContainerMultiFire mode;
    mode.ProjectileTemplate = kSampleShotTemplate;
    mode.FireInterval = 100;
    // What another player's pistol starts with as this device counts it: a full clip and the whole reserve.
    mode.Reserved1 = kSamplePistolClipSize + 30;
    mode.MuzzleNode = "muzzle";
    mode.FlashTemplate = kSampleFlashTemplate;
    mode.AimFlashTemplate = kSampleFlashTemplate;
    mode.FlashTime = kSampleFlashMs;
    mode.FireSounds = {{kSamplePistolFireSound}};
    // Its hits on targets show the HUD's hit marker.
    mode.ProjectileFlag = true;
    data.FireModes = {mode};
    return data;
}

CComponentHealth Health(float maxHealth) {
    CComponentHealth data;
    data.maxHealth = maxHealth;
    return data;
}

// The player's body stays when its death ends, so that a match brings it back at a spawn point.
CComponentHealth PlayerHealth() {
    CComponentHealth data = Health(100.0f);
    data.keepCorpse = true;
    return data;
}

// Under a gravity of 20, the look stick turning 2 degrees a unit (the walk's speed comes with the controls).
CComponentPlayerComponent Walking() {
    CComponentPlayerComponent data;
    data.MoverTuning1 = 1.0f;
    data.MoverTuning2 = 1.0f;
    data.MoverTuning3 = 1.0f;
    data.MoverTuning6 = 40.0f;
    data.MoverTuning7 = 60.0f;
    data.MoverVector = {0.0f, 0.0f, -20.0f};
    data.FallDamagePerUnit = 7.0f;
    data.FallDamageMinHeight = 4.0f;
    data.LandingMinHeight = 1.0f;
    data.LandingMediumHeight = 2.0f;
    data.LandingHardHeight = 3.0f;
    data.JumpSpeed = 10.0f;
    data.JumpTime = 0.5f;
    data.WeaponSetup = CWeaponManager::kDataTemplate;
    data.PowersSetup = -1;
    data.SprintTime = 1.0f;
    data.SprintReserve = 0.5f;
    data.SprintRecovery = 2.0f;
    data.StepIntervalMin = 200;
    data.StepIntervalMax = 600;
    data.RunPercent = 50;
    data.TargetViewAngle = 60.0f;
    data.TargetMaxDistance = 100.0f;
    return data;
}

// A full stick walks kSampleWalkSpeed units a second, a person's jog in the level's units (metres).
CComponentPlayerControl Controls() {
    CComponentPlayerControl data;
    data.maxPitch = 60;
    data.lookStickTurnScale = 2;
    // A finger dragged across the screen's look area turns the view a quarter degree a pixel.
    data.lookDragTurnScale = 0.25f;
    data.lookDragPitchScale = 0.25f;
    data.moveStickStrafeScale = kSampleWalkSpeed / kStickWalkSpeed;
    data.moveStickForwardScale = kSampleWalkSpeed / kStickWalkSpeed;
    return data;
}

// One footstep sound for walking and running on every ground: the entry of surface 1 serves the surfaces without
// one of their own.
CComponentActorSounds Footsteps() {
    CContainerStepsSounds steps;
    steps.key = 1;
    steps.walk = {{kSampleFootstepSound}};
    steps.run = {{kSampleFootstepSound}};
    CComponentActorSounds data;
    data.soundSets = {steps};
    return data;
}

} // namespace

// The arsenal: the arms scene and the pistol, owned and drawn at start, in one slot.
CComponentWeaponManager SampleArsenal() {
    CComponentWeaponManager data;
    data.sceneFile = kSampleArmsFile;
    data.slotCount = 1;
    CContainerWeapons_ pistol;
    pistol.weaponId = kSamplePistolTemplate;
    pistol.flag1 = true;
    pistol.flag2 = true;
    data.weapons = {pistol};
    return data;
}

namespace {

CComponentAnimated PistolAnimation() {
    CComponentAnimated data;
    data.animationFile = kSamplePistolClipsFile;
    data.defaultSpeed = 1.0f;
    return data;
}

} // namespace

// The shot travels its whole path at once; its damage factor 1 at every distance leaves the pistol's.
CComponentProjectile SampleShotData() {
    CComponentProjectile data;
    data.InstantTravel = true;
    data.Speed = 1000.0f;
    data.NearDamage = 1.0f;
    data.FarDamage = 1.0f;
    data.NearDistance = 1.0f;
    data.FarDistance = 2.0f;
    data.Lifetime = 1000;
    // A tracer from the muzzle to where the shot ends, shown whole for kSampleTracerHoldMs, then fading.
    data.Tracer = true;
    data.TrailTexture = kSampleTracerTexture;
    data.TrailWidth = kSampleTracerHalfWidth;
    data.BeamDuration = kSampleTracerHoldMs;
    data.BeamFadeRate = kSampleTracerFadeRate;
    // Sparks and a bullet hole on the level's surfaces; blood and no hole on a body. The body's rows come first:
    // they also serve hits that report no surface, as hits on the hit bodies of targets do.
    CContainerHitCollisionEffect blood;
    blood.Surface = kSampleBodySurface;
    blood.Effect = kSampleBloodEffect;
    CContainerHitCollisionEffect sparks;
    sparks.Surface = kSampleLevelSurface;
    sparks.Effect = kSampleSparksEffect;
    data.HitEffects = {blood, sparks};
    CContainerHitCollisionDecal_ none;
    none.Surface = kSampleBodySurface;
    none.DecalKind = 0;
    CContainerHitCollisionDecal_ hole;
    hole.Surface = kSampleLevelSurface;
    hole.DecalKind = kSampleBulletHoleKind + 1;
    hole.Size = kSampleBulletHoleSize;
    data.HitDecals = {none, hole};
    return data;
}

// A body capsule from 0.5 to 1.5 above the feet and a head at 3.0 (three times the damage).
CComponentTargetable SampleDummyTargetable() {
    CComponentTargetable data;
    data.activeAtStart = true;
    data.playerCanDamage = true;
    CContainerCapsule__ body;
    body.height = 1.0f;
    body.radius = 0.5f;
    body.offset = {0.0f, 0.0f, 1.0f};
    CContainerCapsule__ head;
    head.radius = 0.3f;
    head.offset = {0.0f, 0.0f, 3.0f};
    head.damageFactor = 3.0f;
    data.capsules = {body, head};
    return data;
}

const std::vector<SSampleClip>& SamplePistolClips() {
    // Idle first: the state set starts in row 0. Aiming holds once the Aim clip has led to AimIdle (id 3);
    // an aimed shot plays AimAttack and comes back to AimIdle. The player's death plays Death, which ends in
    // DeathEnd: the death menu waits for it.
    static const std::vector<SSampleClip> clips = {
        {"Idle", 3, 1000, nullptr},     {"AimIdle", 3, 1000, nullptr},     {"Walk", 4, 1000, nullptr},
        {"GetUp", 8, 300, "Idle"},      {"GetDown", 9, 300, "Idle"},       {"Reload", 10, 1500, "Idle"},
        {"Attack", 12, 200, "Idle"},    {"AimAttack", 12, 200, "AimIdle"}, {"Aim", 22, 250, "AimIdle"},
        {"UnAim", 23, 250, "Idle"},     {"PutAway", 31, 1000, nullptr},    {"Death", 61, 500, "DeathEnd"},
        {"DeathEnd", 62, 1000, nullptr}};
    return clips;
}

CComponentTargetable SampleHumanoidTargetable() {
    CComponentTargetable data;
    data.activeAtStart = true;
    data.playerCanDamage = true;
    // Upright capsules (along each bone's z) around the parts, from the bone's joint.
    const struct {
        const char* bone;
        float centre;
        float height;
        float radius;
        float damageFactor;
    } bodies[] = {{"pelvis", 0.0f, 0.05f, 0.17f, 1.0f},  {"spine", 0.12f, 0.05f, 0.17f, 1.0f},
                  {"chest", 0.1f, 0.05f, 0.2f, 1.0f},    {"head", 0.13f, 0.04f, 0.11f, 3.0f},
                  {"l_thigh", -0.2f, 0.3f, 0.08f, 1.0f}, {"r_thigh", -0.2f, 0.3f, 0.08f, 1.0f},
                  {"l_shin", -0.2f, 0.3f, 0.07f, 1.0f},  {"r_shin", -0.2f, 0.3f, 0.07f, 1.0f}};
    for (const auto& [bone, centre, height, radius, damageFactor] : bodies) {
        CContainerCapsule__ body;
        body.boneName = bone;
        body.offset = {0.0f, 0.0f, centre};
        body.height = height;
        body.radius = radius;
        body.damageFactor = damageFactor;
        data.capsules.push_back(body);
    }
    return data;
}

CComponentActorsCollision SampleHumanoidCapsule() {
    CComponentActorsCollision capsule;
    capsule.radiusScale = 0.4f;
    capsule.heightScale = 1.8f;
    return capsule;
}

CComponentAwareness SampleEnemyAwareness() {
    CComponentAwareness awareness;
    awareness.team = 3;
    awareness.enemyMask = 1 << 1;
    awareness.viewRange = 20.0f;
    awareness.instantNoticeDistance = 10.0f;
    awareness.eyeHeightPercent = 90.0f;
    return awareness;
}

CComponentTargetable SamplePlayerTargetable() {
    // One upright capsule round the player's body from its feet to just above its eye (1.5): what the soldier's
    // shots hit.
    CComponentTargetable data;
    data.activeAtStart = true;
    CContainerCapsule__ body;
    body.offset = {0.0f, 0.0f, 0.8f};
    body.height = 0.9f;
    body.radius = 0.35f;
    body.damageFactor = 1.0f;
    data.capsules.push_back(body);
    return data;
}

CObjectLibraryWriter::STemplate SampleDummyTemplate() {
    CObjectLibraryWriter::STemplate dummy;
    dummy.id = kSampleDummyTemplate;
    dummy.name = "dummy";
    CComponentMesh figure;
    figure.fileName = kSampleDummyModel;
    CComponentAnimated clips;
    clips.animationFile = kSampleDummyClipsFile;
    clips.defaultClip = "Idle";
    clips.defaultSpeed = 1.0f;
    clips.defaultLoop = true;
    // One state per clip: the ones that loop hold and the flinch goes back to Idle. The ragdoll falls in place of
    // a death clip.
    const CComponentStateSet states =
        SampleClipStates({{"Idle", "Idle", true, -1}, {"Walk", "Walk", true, -1}, {"Hit", "Hit", false, 0}});
    CComponentHealth health = Health(kSampleDummyHealth);
    health.keepCorpse = true;
    CContainerAnimation hit;
    hit.name = "Hit";
    hit.speed = 1.0f;
    health.hurtAnimations = {hit};
    // Downed, it lies 2 to 4 s before its death ends; a shot's push is 0.2 a unit of mass and of damage, at most
    // 40. Its limbs are the hit bodies.
    CComponentPhysicsRagdoll ragdoll;
    ragdoll.enabled = true;
    ragdoll.skeletonIndex = 0;
    ragdoll.lieTimeMin = 2.0f;
    ragdoll.lieTimeMax = 4.0f;
    ragdoll.lieTime = 3.0f;
    ragdoll.hitImpulsePerMass = 0.2f;
    ragdoll.hitImpulseFactor = 1.0f;
    ragdoll.hitImpulseMax = 40.0f;
    ragdoll.explosionImpulseScale = 5.0f;
    ragdoll.explosionRadius = 1.0f;
    ragdoll.endsDeath = true;
    CComponentTargetable targetable;
    targetable.activeAtStart = true;
    targetable.playerCanDamage = true;
    const CComponentActorsCollision capsule = SampleHumanoidCapsule();
    // It looks all round; the player is close within 12.
    CComponentAwareness awareness = SampleEnemyAwareness();
    awareness.viewAngle = 360.0f;
    awareness.alertedViewRange = 20.0f;
    awareness.noticingTimeMs = 500;
    awareness.alertedViewAngle = 360.0f;
    awareness.hearingRange = 4.0f;
    awareness.closeDistance = 12.0f;
    awareness.sendCloseMessage = true;
    // The hook runs at every perception while the player is close; it speaks once, then waits for the alert
    // that the player's shots raise.
    CComponentRunScript hook;
    hook.script =
        (std::string("function Templ") + std::to_string(kSampleDummyTemplate) +
         "_OnAware(id)\n  if dummy_aware then return end\n  dummy_aware = true\n  print(\"" + kSampleDummySeesLine +
         "\")\n  WaitForEvent(\"EnemyAware\")\n  print(\"" + kSampleDummyHearsLine + "\")\nend\n")
            .c_str();
    dummy.Add(CComponentBase{}, false)
        .Add(figure, true)
        .Add(clips, true)
        .Add(states, true)
        .Add(capsule, true)
        .Add(health, true)
        .Add(awareness, true)
        .Add(hook, true)
        .Add(ragdoll, true)
        .Add(targetable, true);
    return dummy;
}

CObjectLibraryWriter::STemplate SampleFloorTemplate() {
    CObjectLibraryWriter::STemplate floor;
    floor.id = kSampleFloorTemplate;
    floor.name = "floor";
    CComponentCollision collision;
    collision.modelFile = kSampleFloorModel;
    collision.isStatic = true;
    floor.Add(CComponentBase{}, false).Add(collision, true);
    return floor;
}

CObjectLibraryWriter::STemplate SampleSlowMotionHudTemplate() {
    CObjectLibraryWriter::STemplate hud;
    hud.id = kSlowMotionHudTemplate;
    hud.name = "hud_slowmotion";
    CComponentMesh scene;
    scene.fileName = kSamplePistolSceneFile;
    CComponentStateSet states;
    const struct {
        const char* name;
        const char* clip;
        int32_t next;
    } rows[] = {{"Enter", "Aim", 1}, {"Hold", "Reload", 2}, {"Leave", "UnAim", 3}, {"Done", "Idle", -1}};
    for (const auto& [name, clip, next] : rows) {
        CContainerState state;
        state.name = name;
        state.loop = next < 0;
        state.repeatMin = 1;
        state.nextState = next;
        CContainerStateAnimation variant;
        variant.clip = clip;
        variant.speed = 1.0f;
        state.animations.push_back(variant);
        states.states.push_back(state);
    }
    hud.Add(CComponentBase{}, true).Add(scene, true).Add(PistolAnimation(), true).Add(states, true);
    return hud;
}

namespace {

// The player's seat in a jeep: the move stick drives, the chase camera rides 6 behind and 2.5 above the jeep and
// comes back behind it while it drives.
CComponentPlayerJeepComponent JeepSeat() {
    CComponentPlayerJeepComponent seat;
    seat.controlMode = 2;
    // Driving, the camera turns back behind the jeep.
    seat.recentreMode = 1;
    seat.yawRecentreSpeed = 120.0f;
    seat.yawSensitivity = 1.0f;
    seat.pitchSensitivity = 1.0f;
    seat.aimWidth = 20.0f;
    seat.aimHeight = 20.0f;
    seat.gunnerDistance = 5.0f;
    seat.gunnerUpOffset = 1.5f;
    seat.gunnerTargetHeight = 1.0f;
    seat.driverDistance = 6.0f;
    seat.driverHeight = 2.5f;
    seat.driverTargetHeight = 1.0f;
    seat.driverYawLimit = 180.0f;
    return seat;
}

} // namespace

CComponentStateSet SampleClipStates(const std::vector<SSampleStateRow>& rows) {
    CComponentStateSet states;
    for (const SSampleStateRow& row : rows) {
        CContainerState state;
        state.name = row.name;
        state.loop = row.loop;
        state.repeatMin = 1;
        state.nextState = row.next;
        CContainerStateAnimation variant;
        variant.clip = row.clip;
        variant.speed = 1.0f;
        state.animations.push_back(variant);
        states.states.push_back(state);
    }
    return states;
}

CObjectLibraryWriter::STemplate SamplePistolTemplate(int32_t id, const char* name, const char* sceneFile) {
    CObjectLibraryWriter::STemplate pistol;
    pistol.id = id;
    pistol.name = name;
    CComponentBase base;
    base.id = id;
    CComponentMesh scene;
    scene.fileName = sceneFile;
    pistol.Add(base, true)
        .Add(scene, true)
        .Add(PistolAnimation(), true)
        .Add(PistolStates(), true)
        .Add(PistolData(), true);
    return pistol;
}

CObjectLibraryWriter::STemplate& AddSamplePlayerComponents(CObjectLibraryWriter::STemplate& player) {
    CComponentBase placement;
    placement.id = player.id;
    // The player's capsule is 1.5 high: its eye and the arms hang there.
    CComponentActorsCollision capsule;
    capsule.radiusScale = 0.5f;
    capsule.heightScale = kSamplePlayerEyeHeight;
    return player.Add(placement, true)
        .Add(capsule, true)
        .Add(PlayerHealth(), true)
        .Add(CComponentPlayerBaseComponent{}, true)
        .Add(Walking(), true)
        .Add(Controls(), true)
        .Add(SamplePlayerTargetable(), true)
        .Add(Footsteps(), true)
        .Add(JeepSeat(), true)
        .Add(SampleMechSeat(), true)
        .Add(SampleBikeSeat(), true)
        .Add(SampleGunSeat(), true)
        .Add(CComponentPlayerSentinelComponent{}, true);
}

void AddSamplePlayerTemplates(CObjectLibraryWriter& library) {
    AddSamplePlayerComponents(library.AddTemplate(kPlayerTemplate, "player"));
    // A co-op match's own player is the campaign's, recording where it stands for the positions the session sends.
    AddSamplePlayerComponents(library.AddTemplate(CLevel::kLocalCoopParticipantTemplate, "co-op player"))
        .Add(CComponentPlayerMultiplayerComponent{}, true);
    library.AddTemplate(CWeaponManager::kDataTemplate, "arsenal").Add(SampleArsenal(), true);
    // The pistol's scene (its muzzle) hangs under the arsenal's weapons node, which follows the eye.
    library.AddTemplate(kSamplePistolTemplate) =
        SamplePistolTemplate(kSamplePistolTemplate, "pistol", kSamplePistolSceneFile);
    library.AddTemplate(kSampleShotTemplate, "shot").Add(SampleShotData(), true);
    // The flash takes the muzzle node it is made on (its figure is that node's, in the arms scene): its mesh record
    // only says that it has one.
    CComponentMesh flash;
    flash.fileName = kSampleArmsFile;
    library.AddTemplate(kSampleFlashTemplate, "flash").Add(CComponentBase{}, true).Add(flash, true);
    library.AddTemplate(kSampleDummyTemplate) = SampleDummyTemplate();
    library.AddTemplate(CGameObjectManager::kRagdollsTemplateId).Add(SampleBipedRagdollSettings(), true);
    library.AddTemplate(CMissionCompleteState::kScoreTableTemplate, "score table").Add(SampleScoreTable(), true);
    library.AddTemplate(kSampleFloorTemplate) = SampleFloorTemplate();
    library.AddTemplate(kSlowMotionHudTemplate) = SampleSlowMotionHudTemplate();
}

} // namespace tools
