#pragma once

#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <string>

namespace tools {

// The sample gun level "sample_gun.lvc": the sample level with a mounted machine gun just ahead of the start,
// facing +y (down the corridor, towards the dummy), that the player takes as play begins ("SwitchToMachineGun").
// The gun carries the pistol's weapon, clips and states on its own scene: the pistol's, with the pivot the gun
// turns ("pivot"), its camera and its sight ("FX") under it.
constexpr int kSampleGunTemplate = 5143;
constexpr int kSampleGunId = 462;
constexpr float kSampleGunAhead = 1.5f;
constexpr float kSampleGunPivotHeight = 1.6f;
constexpr const char* kSampleGunSceneFile = "sample_gun.bdae";

// The player's mounted gun behaviour record, on the player template: the spread's ceiling, rise and fall per s.
CComponentPlayerMachineGunComponent SampleGunSeat();
CObjectLibraryWriter::STemplate SampleGunTemplate();
CComponentBase SampleGunPlacement();
// The gun's scene.
SMeshDatabaseSource SampleGunScene();
// The whole level.
std::string WriteSampleGunLevel();

} // namespace tools
