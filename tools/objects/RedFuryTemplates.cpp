/*
 * Builds the template, gun and files of a jetpack trooper for tests. The animation rows of
 * CRedFuryAiComponent tie them together: RedFuryStateSet makes one state per row, RedFuryFiles one
 * clip per row under the same name, and links between states are row numbers. RedFuryTemplate
 * gathers the records, and AddRedFuryTemplates stores them beside the gun that RedFuryData refers
 * to by id. The animator tree nests the nodes and the state tree sets them up, so a node renamed
 * in one must be renamed in the other. One SRedFuryTemplates value has to serve both records and
 * files.
 */
#include "tools/objects/RedFuryTemplates.h"

#include "AI/CRedFuryAiComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAirNavigation.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentEffects.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Objects/Records/CComponentTargetable.h"

#include "tools/bdae/AnimationDatabase.h"
#include "tools/objects/AlienCommanderTemplates.h"
#include "tools/objects/SoldierTemplates.h"

namespace tools {

namespace {

using Fury = CRedFuryAiComponent;

// The whole body ("NonInterruptible" pair) over the normal tree under "AnimRoot"; in the normal tree the upper
// body (the "Action" pair and the aim posture) mixed over the lower body by "BodyMixer", and the lower body
// choosing between the run blend and the "Move" pair; the ragdoll's pose over everything.
constexpr const char* kRedFuryAnimatorTree = R"(<root name="PhysicsRoot" type="blend">
  <node name="AnimRoot" type="blend">
    <node name="BodyMixer" type="mixer">
      <node name="LowerBody" type="blend">
        <node name="Run" type="directional"><animator name="RunDirection1"/><animator name="RunDirection2"/></node>
        <node name="MoveRoot" type="blend"><animator name="Move1"/><animator name="Move2"/></node>
      </node>
      <node name="UpperBody" type="mixer">
        <node name="ActionRoot" type="blend"><animator name="Action1"/><animator name="Action2"/></node>
        <node name="PostureAim" type="mesh"><animator name="Aim1"/><animator name="Aim2"/><animator name="Aim3"/></node>
      </node>
    </node>
    <node name="NonInterruptibleRoot" type="blend">
      <animator name="NonInterruptible1"/><animator name="NonInterruptible2"/>
    </node>
  </node>
  <animator name="Physics" isnull="1"/>
</root>
)";

// The transitions' default durations, the body mixer, the run blend's four directions (anticlockwise from ahead: front,
// left, back, right, as the trooper binds them), and the aim posture's plane: horizontal -360 to 0, vertical 0 to 360.
std::string RedFuryStateTree() {
    std::string text = "<statetree>\n";
    // The component's own list drives this part, so a transition added there gets a node here,
    // while the animator tree above is fixed text and needs its blender added by hand.
    for (const char* node : Fury::kTransitionNames) {
        text += "  <node name=\"" + std::string(node) + "\" time=\"" + std::to_string(kRedFuryBlendMs) + "\"/>\n";
    }
    // The two triangles share the diagonal from (-360, 0) to (0, 360) and together cover the whole
    // square. An aim of (-90, 100) lies below it, as the diagonal is at 270 there, so it falls in
    // the first triangle; (-270, 200) lies above it, as the diagonal is at 90 there, and falls in
    // the second. All corners name AttackIdle, so the pose is the same wherever the aim falls.
    text += R"(  <node name="BodyMixer"/>
  <node name="Run"><default_direction v="0,1,0"/>
    <direction state="RunFront" angle="0"/><direction state="RunLeft" angle="90"/>
    <direction state="RunBack" angle="180"/><direction state="RunRight" angle="270"/>
  </node>
  <node name="PostureAim">
    <triangle v1="-360,0" v2="0,0" v3="0,360" s1="AttackIdle" s2="AttackIdle" s3="AttackIdle"/>
    <triangle v1="-360,0" v2="0,360" v3="-360,360" s1="AttackIdle" s2="AttackIdle" s3="AttackIdle"/>
  </node>
</statetree>
)";
    return text;
}

// The rows that hold until the trooper plays another.
bool IsLoopingRedFuryAnim(int32_t anim) {
    // A row not listed plays as a one-shot. None of the listed rows gets a next state in
    // RedFuryStateSet, since a loop has no end from which to go on.
    switch (anim) {
    case Fury::ANIM_IDLE:
    case Fury::ANIM_ATTACK_IDLE:
    case Fury::ANIM_RUN:
    case Fury::ANIM_RUN_FRONT:
    case Fury::ANIM_RUN_BACK:
    case Fury::ANIM_RUN_LEFT:
    case Fury::ANIM_RUN_RIGHT:
    case Fury::ANIM_FLY_IDLE:
    case Fury::ANIM_FLY_FRONT:
    case Fury::ANIM_FLY_BACK:
    case Fury::ANIM_FLY_LEFT:
    case Fury::ANIM_FLY_RIGHT:
    case Fury::ANIM_FLY_FIRE_IDLE:
    case Fury::ANIM_FIRE:
    case Fury::ANIM_FLY_FIRE:
        return true;
    default:
        return false;
    }
}

// Both entries of RedFuryData come from here and differ in name, threshold and the two ranges
// alone. The lower bound of a range is half the upper: a ground range of 12 gives 6 to 12, an air
// range of 16 gives 8 to 16.
CContainerName_ RedFuryAggroEntry(const char* name, float threshold, float groundRange, float airRange) {
    CContainerName_ entry;
    entry.name = name;
    entry.threshold = threshold;
    entry.groundRangeMin = groundRange * 0.5f;
    entry.groundRangeMax = groundRange;
    entry.groundStepMin = 2.0f;
    entry.groundStepMax = 5.0f;
    entry.groundFractionOutsideA = 0.25f;
    entry.groundFractionOutsideB = 0.75f;
    entry.groundFractionInsideA = 0.25f;
    entry.groundFractionInsideB = 0.75f;
    entry.sideSwitchChance = 30;
    entry.airRangeMin = airRange * 0.5f;
    entry.airRangeMax = airRange;
    entry.airStepMin = 3.0f;
    entry.airStepMax = 6.0f;
    entry.airRepositionStepMin = 4.0f;
    entry.airRepositionStepMax = 8.0f;
    entry.airFractionOutsideA = 0.25f;
    entry.airFractionOutsideB = 0.75f;
    entry.airFractionInsideA = 0.25f;
    entry.airFractionInsideB = 0.75f;
    entry.airSideSwitchChance = 30;
    entry.groundPhaseMin = 6000;
    entry.groundPhaseMax = 9000;
    entry.airPhaseMin = 5000;
    entry.airPhaseMax = 8000;
    entry.attackTime = 4000;
    entry.restTimeMin = 1500;
    entry.restTimeMax = 3000;
    entry.burstTime = 800;
    entry.pauseTime = 400;
    entry.coverRadius = 15.0f;
    entry.coverChance = 40;
    entry.coverTime = 3000;
    entry.aimTime = 600;
    return entry;
}

} // namespace

CComponentRedFuryAi RedFuryData(const SRedFuryTemplates& fury) {
    CComponentRedFuryAi data;
    data.weaponTemplate = fury.gunTemplate;
    data.firstWeaponNode = kRedFuryLeftHand;
    data.secondWeaponNode = kRedFuryRightHand;
    data.airSpeed = 6.0f;
    data.repositionAirSpeed = 9.0f;
    data.lowestFlightHeight = 3.0f;
    data.highestFlightHeight = 8.0f;
    data.damageAggroFactor = 50.0f;
    data.aggroRate = 2.0f;
    data.closenessAggroRate = 6.0f;
    data.closenessDistance = 8.0f;
    data.watchedAggroRate = 1.0f;
    data.facedAggroRate = 2.0f;
    data.targetHurtAggro = 5.0f;
    data.coverAggroRate = 3.0f;
    data.exposedAggroLoss = 1.0f;
    data.markedAllyAggroRate = 1.0f;
    data.markedAllyLoss = 4.0f;
    data.allyAggroRate = 0.5f;
    data.allyLoss = 6.0f;
    data.aloneLoss = 10.0f;
    // The higher threshold comes first and the last entry starts at 0: an aggro of 60 fits
    // "fierce", one of 59 fits "calm", and no level from 0 up is without an entry.
    data.aggroEntries = {RedFuryAggroEntry("fierce", 60.0f, 12.0f, 16.0f),
                         RedFuryAggroEntry("calm", 0.0f, 20.0f, 24.0f)};
    return data;
}

CComponentStateSet RedFuryStateSet(const SRedFuryTemplates& fury) {
    CComponentStateSet states;
    // No row is skipped, so a state's place in the vector equals its enum value, and the code
    // below indexes by that. Leaving a row out or changing the order would put links and events on
    // other states.
    for (int32_t anim = 0; anim < Fury::kAnimCount; ++anim) {
        CContainerState state;
        state.name = Fury::kAnimNames[anim];
        state.index = anim;
        state.loop = IsLoopingRedFuryAnim(anim);
        state.nextState = -1;
        state.repeatMin = 1;
        state.animations.resize(1);
        state.animations[0].clip = Fury::kAnimNames[anim];
        state.animations[0].speed = 1.0f;
        states.states.push_back(state);
    }
    // "JumpStart" goes on into "Jump" and that into "JumpEnd", the take-off into the flight idle; the one-shot
    // rows on foot end in "AttackIdle", those in the air in "FlyFireIdle" (the rows the trooper waits for).
    states.states[Fury::ANIM_JUMP_START].nextState = Fury::ANIM_JUMP;
    // Together with the list below, a jump runs JumpStart, Jump, JumpEnd, AttackIdle: three
    // one-shot clips of 500 ms each before the looping idle.
    states.states[Fury::ANIM_JUMP].nextState = Fury::ANIM_JUMP_END;
    states.states[Fury::ANIM_FLY_PREP_TAKE_OFF].nextState = Fury::ANIM_FLY_IDLE;
    // The end of airborne fire returns to the plain flight idle, unlike the air rows further down,
    // which go back to the firing idle.
    states.states[Fury::ANIM_FLY_END_FIRE].nextState = Fury::ANIM_FLY_IDLE;
    // FLY_LAND belongs to this list despite its name: once down, the trooper goes on in the idle
    // for the ground.
    for (const int32_t anim :
         {Fury::ANIM_PREP_FIRE, Fury::ANIM_RELOAD, Fury::ANIM_MELEE_LEFT, Fury::ANIM_MELEE_RIGHT, Fury::ANIM_JUMP_END,
          Fury::ANIM_FLY_LAND, Fury::ANIM_GET_UP_AFTER_REPEL, Fury::ANIM_TURN_RIGHT_45, Fury::ANIM_TURN_LEFT_45,
          Fury::ANIM_TURN_RIGHT_90, Fury::ANIM_TURN_LEFT_90, Fury::ANIM_TURN_RIGHT_135, Fury::ANIM_TURN_LEFT_135,
          Fury::ANIM_TURN_180, Fury::ANIM_GND_HURT_LEFT_HAND, Fury::ANIM_GND_HURT_RIGHT_HAND,
          Fury::ANIM_GND_HURT_RIGHT_LEG, Fury::ANIM_GND_HURT_LEFT_LEG, Fury::ANIM_GND_HURT_BODY,
          Fury::ANIM_GND_HURT_HEAD}) {
        states.states[static_cast<size_t>(anim)].nextState = Fury::ANIM_ATTACK_IDLE;
    }
    for (const int32_t anim : {Fury::ANIM_FLY_PREP_FIRE, Fury::ANIM_FLY_RELOAD, Fury::ANIM_FLY_HURT_RIGHT_LEG,
                               Fury::ANIM_FLY_HURT_LEFT_LEG, Fury::ANIM_FLY_HURT_BODY, Fury::ANIM_FLY_HURT_HEAD}) {
        states.states[static_cast<size_t>(anim)].nextState = Fury::ANIM_FLY_FIRE_IDLE;
    }
    // The firing clips take the aim snapshot, then fire the first gun and the second; the melee clips strike once.
    for (const int32_t anim : {Fury::ANIM_FIRE, Fury::ANIM_FLY_FIRE}) {
        // This reference points into the vector of states, so no state may be added while it is in
        // use.
        std::vector<CContainerTracks_GameEvent>& tracks = states.states[static_cast<size_t>(anim)].animations[0].gameEventTracks;
        // In a clip of 500 ms the events fall at 50, 150 and 350. The product comes before the
        // integer division, as 3 / 10 by itself would be 0. Both rows loop, so the three events
        // come again in each pass.
        tracks.push_back(GameEventTrack(kRedFuryAimSnapshotEvent, kRedFuryClipMs / 10));
        tracks.push_back(GameEventTrack(kRedFuryFirstGunEvent, kRedFuryClipMs * 3 / 10));
        tracks.push_back(GameEventTrack(kRedFurySecondGunEvent, kRedFuryClipMs * 7 / 10));
    }
    for (const int32_t anim : {Fury::ANIM_MELEE_LEFT, Fury::ANIM_MELEE_RIGHT}) {
        // Half of 500 puts the blow at 250. The melee rows do not loop, so one play gives one
        // blow.
        states.states[static_cast<size_t>(anim)].animations[0].gameEventTracks.push_back(
            GameEventTrack(kRedFuryMeleeEvent, kRedFuryClipMs / 2));
    }
    states.stateTreeFile = fury.stateTreeFile.c_str();
    return states;
}

std::vector<std::pair<std::string, std::string>> RedFuryFiles(const SRedFuryTemplates& fury) {
    // One clip per state, one after the other; the hands hold still beside the body.
    const int32_t length = Fury::kAnimCount * kRedFuryClipMs;
    SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, length};
    for (int32_t anim = 0; anim < Fury::kAnimCount; ++anim) {
        // Clips lie end to end on one timeline: row 2 runs from 1000 to 1500, and row 3 starts at
        // 1500. The event times in the state set count from the start of a clip instead, so they
        // do not depend on the row's place here.
        animation.clips.push_back({Fury::kAnimNames[anim], anim * kRedFuryClipMs, (anim + 1) * kRedFuryClipMs});
    }
    for (const auto& [hand, side] : {std::pair{kRedFuryLeftHand, -0.3f}, std::pair{kRedFuryRightHand, 0.3f}}) {
        STrackDescription track;
        track.name = std::string(hand) + "-position";
        track.target = hand;
        SSamplerDescription keys;
        keys.channelType = 1;
        keys.components = 3;
        keys.times = {0, length};
        // Two keys of three components hold the same position at 0 and at the end, with side
        // putting the hand 0.3 to the left or right of the middle.
        keys.values = {side, 0.2f, 1.2f, side, 0.2f, 1.2f};
        track.samplers.push_back(keys);
        animation.tracks.push_back(track);
    }
    return {{fury.animationFile, WriteAnimationDatabase(animation)},
            {fury.animatorTreeFile, kRedFuryAnimatorTree},
            {fury.stateTreeFile, RedFuryStateTree()}};
}

// Awareness and ground navigation come from helpers shared with other templates (the mech uses
// SoldierNavigation too), so a change to those helpers reaches beyond this trooper.
CObjectLibraryWriter::STemplate RedFuryTemplate(const SRedFuryTemplates& fury) {
    CObjectLibraryWriter::STemplate entry;
    entry.id = fury.furyTemplate;
    entry.name = "RedFury";
    CComponentAnimated animated;
    animated.animationFile = fury.animationFile.c_str();
    animated.defaultClip = "Idle";
    animated.defaultSpeed = 1.0f;
    animated.treeFile = fury.animatorTreeFile.c_str();
    CComponentHealth health;
    health.maxHealth = kRedFuryHealth;
    CComponentActorsCollision capsule;
    capsule.radiusScale = 0.5f;
    capsule.heightScale = 2.0f;
    CComponentTargetable targetable;
    targetable.activeAtStart = true;
    targetable.playerCanDamage = true;
    CComponentAirNavigation air;
    air.turnRate = 180.0f;
    air.curveFactor = 0.5f;
    air.steeringAcceleration = 20.0f;
    air.avoidAccelFactor = 1.0f;
    entry.Add(animated, true)
        .Add(RedFuryStateSet(fury), true)
        .Add(health, true)
        .Add(capsule, true)
        .Add(targetable, true)
        .Add(AlienCommanderAwareness(), true)
        .Add(SoldierNavigation(), true)
        .Add(air, true);
    // Without a flame name the effects record is left out altogether rather than added empty.
    if (!fury.flameEffect.empty()) {
        CComponentEffects effects;
        effects.effects.resize(1);
        effects.effects[0].effect = fury.flameEffect.c_str();
        entry.Add(effects, true);
    }
    entry.Add(RedFuryData(fury), true);
    return entry;
}

void AddRedFuryTemplates(CObjectLibraryWriter& writer, const SRedFuryTemplates& fury) {
    // Replaces the whole entry just added, so RedFuryTemplate has to set the id and the name
    // itself; for the gun below, the call is given both.
    writer.AddTemplate(fury.furyTemplate) = RedFuryTemplate(fury);
    CComponentNPCWeapon gun;
    gun.clipSize = 20;
    gun.ammoPerShot = 1;
    gun.range = 40.0f;
    gun.muzzleNode = "muzzle";
    writer.AddTemplate(fury.gunTemplate, "RedFuryGun").Add(gun, true);
}

} // namespace tools
