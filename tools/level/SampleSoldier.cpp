#include "tools/level/SampleSoldier.h"

#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentAI_Config.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentProjectile.h"
#include "tools/level/SampleLevelLayout.h"
#include "tools/level/SamplePlayer.h"
#include "tools/navigation/NavMeshBuilder.h"

#include <cmath>

namespace tools {

namespace {

using vantor::core::vector3df;

// Cover facings, about +z from +y: from the cover out to the side where the soldier stands sheltered from what lies
// beyond the cover.
constexpr float kFacingSouth = 180.0f;
constexpr float kFacingWest = 90.0f;
// How far from a cover's face its points stand.
constexpr float kCoverStandOff = 0.5f;

CContainerCoverPoint CoverPoint(float x, float y, float angle, bool low, bool leansLeft) {
    CContainerCoverPoint point;
    point.position = {x, y, kSampleFloorZ};
    point.angle = angle;
    point.flags = {low, false, leansLeft, false};
    return point;
}

// The soldier's mind: it fires its rifle and takes cover, keeps 7 to 14 units from its target (outside the close
// radius, where it would turn to melee), fires bursts from low cover over the top, neither rolls nor jumps nor
// crouches in the open, and aims better the longer it sees its target.
void SampleMind(CComponentAI& mind) {
    mind.switchB = true;
    mind.switchE = true;
    mind.accuracyNear = 0.5f;
    mind.accuracyFar = 0.2f;
    mind.accuracyRampMs = 3000;
    mind.forgetRate = 0.5f;
    mind.attackTimerMs = 3000;
    mind.slotRequestMin = 200;
    mind.slotRequestMax = 400;
    mind.lowCoverPauseMin = 600;
    mind.lowCoverPauseMax = 900;
    mind.damageRollThreshold = -1.0f;
    CContainerName& profile = mind.profiles.front();
    profile.nearDistance = 7.0f;
    profile.farDistance = 14.0f;
    profile.stepTowards = 2.0f;
    profile.stepAway = 2.0f;
    profile.combatTimerMin = 2000.0f;
    profile.combatTimerMax = 3000.0f;
    profile.repositionTimerMin = 3000.0f;
    profile.repositionTimerMax = 5000.0f;
    profile.lowCoverFire = 100.0f;
}

// The clip of the sample humanoid (SampleHumanoidClips) a soldier's row plays: its walks, runs, crouch and aim loop
// on the humanoid's cycles; its shots, its moves into and out of cover, its flinches and its other rows take clips of
// the soldier rows' 200 ms, so every row lasts as long as the soldier's logic expects.
std::string SampleSoldierClip(const std::string& row) {
    const auto startsWith = [&row](const char* prefix) { return row.rfind(prefix, 0) == 0; };
    if (row == "Idle" || row == "HighCoverIdle" || row == "ThrowAttackIdle" || row == "RagdollIdle") {
        return "Idle";
    }
    if (row == "Walk" || row == "Patrol") {
        return "Walk";
    }
    if (row == "Run" || row == "RunCover" || row == "RunCoverFast" || row == "RunBack") {
        return "Run";
    }
    if (row == "CrouchIdle" || row == "IdleCoverLeft" || row == "IdleCoverRight") {
        return "CrouchIdle";
    }
    if (row == "AttackIdle" || row == "AttackLoop") {
        return "Aim";
    }
    // Over low cover the soldier fires standing: its rifle, at its chest, must clear the cover.
    if (row == "CrouchAttack") {
        return "CrouchFire";
    }
    if (startsWith("Attack")) {
        return "Fire";
    }
    if (row == "EnterCoverLeft" || row == "EnterCoverRight" || row == "RollForwardEnterCoverLeft" ||
        startsWith("ExitLowCoverFire") || row == "CrouchEnter") {
        return "EnterCover";
    }
    if (startsWith("ExitStandCover") || startsWith("EnterLowCoverFire") || row == "CrouchExit") {
        return "LeaveCover";
    }
    if (startsWith("Hurt") || row == "CrouchHurt") {
        return "Flinch";
    }
    return "Stand";
}

} // namespace

SSoldierTemplates SampleSoldierTemplates() {
    SSoldierTemplates soldier;
    soldier.soldierTemplate = kSampleSoldierTemplate;
    soldier.rifleTemplate = kSampleRifleTemplate;
    soldier.projectileTemplate = kSampleRifleShotTemplate;
    soldier.withMind = true;
    soldier.rootTravels = false;
    // The rifle hangs at the chest, where the shots clear the low cover the soldier fires over standing.
    soldier.weaponBone = "chest";
    soldier.levelRows = true;
    // The rows play the sample humanoid's clips.
    soldier.animationFile = kSampleHumanoidClipsFile;
    soldier.figureClips = true;
    soldier.clipOf = SampleSoldierClip;
    soldier.restsInPosture = true;
    return soldier;
}

CObjectLibraryWriter::STemplate SampleSoldierTemplate() {
    CObjectLibraryWriter::STemplate soldier = SoldierTemplate(SampleSoldierTemplates());
    for (CObjectLibraryWriter::SComponent& component : soldier.components) {
        if (component.typeId == CComponentHealth::kTypeId) {
            auto& health = static_cast<CComponentHealth&>(*component.record);
            health.maxHealth = kSampleSoldierHealth;
            health.keepCorpse = true;
        } else if (component.typeId == CComponentAI::kTypeId) {
            SampleMind(static_cast<CComponentAI&>(*component.record));
        } else if (component.typeId == CComponentNPC::kTypeId) {
            // Every attack it chooses is a burst of the rifle.
            auto& npc = static_cast<CComponentNPC&>(*component.record);
            npc.attackChance = 100;
            npc.attacks = {{"Attack", 100.0f}};
        }
    }
    CComponentMesh figure;
    figure.fileName = kSampleHumanoidModel;
    // It sees ahead and to its sides, and hears only what passes right by it.
    CComponentAwareness awareness = SampleEnemyAwareness();
    awareness.viewAngle = 270.0f;
    awareness.alertedViewRange = 25.0f;
    awareness.alertedViewAngle = 360.0f;
    awareness.noticingTimeMs = 300;
    awareness.hearingRange = 1.0f;
    awareness.closeDistance = 3.0f;
    CComponentAI_Config start;
    start.value = kSampleFirstPatrolPoint;
    soldier.Add(CComponentBase{}, false)
        .Add(figure, true)
        .Add(SampleHumanoidCapsule(), true)
        .Add(awareness, true)
        .Add(start, true)
        .Add(SampleHumanoidTargetable(), true);
    return soldier;
}

CObjectLibraryWriter::STemplate SampleCoverTemplate() {
    CObjectLibraryWriter::STemplate cover;
    cover.id = kSampleCoverTemplate;
    cover.name = "cover";
    cover.Add(CComponentBase{}, false).Add(CComponentBuiltinCover{}, false);
    return cover;
}

void AddSampleSoldierTemplates(CObjectLibraryWriter& library) {
    library.AddTemplate(kSampleSoldierTemplate) = SampleSoldierTemplate();
    library.AddTemplate(kSampleRifleTemplate, "rifle").Add(RifleRecord(SampleSoldierTemplates()), true);
    CComponentProjectile shot = SampleShotData();
    shot.NearDamage = kSampleRifleShotDamage;
    shot.FarDamage = kSampleRifleShotDamage;
    library.AddTemplate(kSampleRifleShotTemplate, "rifle shot").Add(shot, true);
    library.AddTemplate(kSampleCoverTemplate) = SampleCoverTemplate();
}

std::vector<std::pair<std::string, std::string>> SampleSoldierFiles() {
    return SoldierFiles(SampleSoldierTemplates());
}

SNavMeshRecord SampleCourtyardNavMesh() {
    const SSampleLevelLayout& layout = SampleLevelLayout();
    // Boxes that stand on the floor block it; the floor slabs end at its height.
    std::vector<vantor::core::aabbox3df> blocked;
    for (const SLevelBox& box : layout.boxes) {
        if (box.zone == 0 && box.max.Z > kSampleFloorZ + 0.01f) {
            blocked.emplace_back(box.min, box.max);
        }
    }
    const vector3df size = layout.walkableMax - layout.walkableMin;
    NavMeshBuilder builder;
    builder.SetId(layout.zones[0].id);
    builder.AddGridAround(static_cast<int>(std::lround(size.X / kSampleNavigationSquare)),
                          static_cast<int>(std::lround(size.Y / kSampleNavigationSquare)), kSampleNavigationSquare,
                          layout.walkableMin, blocked);
    return builder.Build().record;
}

std::vector<CComponentPatrolPoint> SamplePatrolPoints() {
    const std::vector<vector3df>& places = SampleLevelLayout().patrolPoints;
    std::vector<CComponentPatrolPoint> points;
    for (size_t i = 0; i < places.size(); ++i) {
        CComponentPatrolPoint point;
        point.id = kSampleFirstPatrolPoint + static_cast<int32_t>(i);
        point.x = places[i].X;
        point.y = places[i].Y;
        point.z = places[i].Z;
        CContainerLink next;
        next.patrolPointId = kSampleFirstPatrolPoint + static_cast<int32_t>((i + 1) % places.size());
        point.links.push_back(next);
        points.push_back(point);
    }
    return points;
}

CComponentBuiltinCover SampleCrateCover() {
    const SLevelBox& crate = SampleLevelLayout().coverCrate;
    const float middleX = (crate.min.X + crate.max.X) * 0.5f;
    CComponentBuiltinCover cover;
    cover.coverPoints = {CoverPoint(middleX, crate.min.Y - kCoverStandOff, kFacingSouth, true, false)};
    return cover;
}

CComponentBuiltinCover SampleWallCover() {
    const SLevelBox& wall = SampleLevelLayout().coverWall;
    const float x = wall.min.X - kCoverStandOff;
    CComponentBuiltinCover cover;
    cover.coverPoints = {CoverPoint(x, wall.max.Y - 0.6f, kFacingWest, false, true)};
    return cover;
}

} // namespace tools
