#pragma once

#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentPatrolPoint.h"
#include "tools/navigation/CNavMeshWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SoldierTemplates.h"

#include <string>
#include <utility>
#include <vector>

namespace tools {

// The sample level's soldier and what it needs: tools/objects' soldier on the sample humanoid's figure, its rows
// playing the humanoid's clips (it walks, runs, crouches into cover and stands to fire over it; the rifle at its
// chest) with eyes, a capsule, the humanoid's hit bodies and the first patrol
// point to start from; the rifle's shots; the courtyard's navigation mesh; the patrol points the soldier walks round
// in its yard (SampleLevelLayout) and the cover points of the yard's crate and high wall.

constexpr int kSampleSoldierTemplate = 5110;
constexpr int kSampleRifleTemplate = 5111;
constexpr int kSampleRifleShotTemplate = 5112;
constexpr int kSampleCoverTemplate = 5113;
constexpr int kSampleSoldierId = 410;
constexpr int kSampleCrateCoverId = 420;
constexpr int kSampleWallCoverId = 421;
// The patrol points' ids: 1, 2, 3 in the layout's order, each linked to the next and the last to the first.
constexpr int kSampleFirstPatrolPoint = 1;
// Three of the pistol's shots down the soldier; each of the rifle's shots takes kSampleRifleShotDamage of the
// player's 100.
constexpr float kSampleSoldierHealth = 30.0f;
constexpr float kSampleRifleShotDamage = 2.0f;
// A trigger on the player's way out from behind the yard's wall: its hook waits for the soldier's death and prints
// kSampleSoldierDownLine.
constexpr int kSampleSoldierTriggerId = 302;
constexpr const char* kSampleSoldierDownLine = "sample: soldier down";

SSoldierTemplates SampleSoldierTemplates();
CObjectLibraryWriter::STemplate SampleSoldierTemplate();
// An object that only holds cover points (its own per placement).
CObjectLibraryWriter::STemplate SampleCoverTemplate();
// The soldier's, its rifle's and its shot's templates, and the cover holder's.
void AddSampleSoldierTemplates(CObjectLibraryWriter& library);
// The soldier's animator tree and state tree (its clips are the humanoid's, written with the dummy's figure).
std::vector<std::pair<std::string, std::string>> SampleSoldierFiles();

// The courtyard's navigation mesh: squares of kSampleNavigationSquare over its walkable floor, none under a box.
SNavMeshRecord SampleCourtyardNavMesh();
std::vector<CComponentPatrolPoint> SamplePatrolPoints();
// The cover points, in world coordinates (their holders stand at the origin): behind the crate against the north,
// where the player comes out from behind the wall (low), and at the high wall's end on the yard's side against the
// east, leaning out round the end (high).
CComponentBuiltinCover SampleCrateCover();
CComponentBuiltinCover SampleWallCover();

} // namespace tools
