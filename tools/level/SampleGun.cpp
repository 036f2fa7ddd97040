/*
 * Makes a mounted gun out of the pistol: the template is the pistol's with a fresh base record and
 * a turning behaviour added, and the scene is the pistol's with a camera and three more nodes. The
 * behaviour finds its node by name, so "pivot" must be the same in both.
 */
#include "tools/level/SampleGun.h"

#include "Objects/Records/CComponentMachineGunAI.h"
#include "tools/level/SampleFirstPerson.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"

#include <memory>

namespace tools {

CComponentPlayerMachineGunComponent SampleGunSeat() {
    CComponentPlayerMachineGunComponent seat;
    seat.values = {1.0f, 4.0f, 2.0f};
    return seat;
}

CObjectLibraryWriter::STemplate SampleGunTemplate() {
    CObjectLibraryWriter::STemplate gun = SamplePistolTemplate(kSampleGunTemplate, "mounted_gun", kSampleGunSceneFile);
    // The pistol's records on the gun's scene; its place and id come with each placed gun.
    gun.components.front().record = std::make_unique<CComponentBase>();
    // This takes the pistol template's first component to be its base record; that order must
    // hold, or another record is overwritten.
    gun.components.front().shared = false;
    CComponentMachineGunAI ai;
    ai.PivotNode = "pivot";
    ai.YawLimit = 60.0f;
    ai.PitchMin = -20.0f;
    ai.PitchMax = 30.0f;
    gun.Add(ai, true);
    return gun;
}

CComponentBase SampleGunPlacement() {
    CComponentBase base;
    base.id = kSampleGunId;
    base.position = {kSampleStartX, kSampleGunAhead, kSampleFloorZ};
    return base;
}

SMeshDatabaseSource SampleGunScene() {
    SMeshDatabaseSource scene = SamplePistolScene("sample_arms.tga", "sample_flash.tga");
    // The view camera of the player's arms scene: along its node's +y, +z up.
    scene.cameras = {{"view", 1.0f, 320.0f / 480.0f, 0.1f, 100.0f, {0, 0, 1}, {0, 1, 0}}};
    // Taken before the push, the count is the index the pivot will get: 2, after the pistol and
    // the muzzle.
    const auto pivot = static_cast<int32_t>(scene.nodes.size());
    SNodeSource turning;
    turning.id = "pivot";
    turning.position = {0.0f, 0.0f, kSampleGunPivotHeight};
    scene.nodes.push_back(turning);
    SNodeSource camera;
    camera.id = "camera";
    // Measured from the pivot, so at rest the camera is 1.8 above the gun's origin and half a unit
    // behind it.
    camera.position = {0.0f, -0.5f, 0.2f};
    camera.camera = 0;
    camera.parent = pivot;
    scene.nodes.push_back(camera);
    SNodeSource sight;
    sight.id = "FX";
    sight.position = {0.0f, 0.5f, 0.1f};
    sight.parent = pivot;
    scene.nodes.push_back(sight);
    return scene;
}

std::string WriteSampleGunLevel() {
    // The script names the gun by the id that SampleGunPlacement gives it.
    const std::string take = "  SwitchToMachineGun(" + std::to_string(kSampleGunId) + ")\n";
    return WriteSampleLevel(SampleLevelScript(false), nullptr, false, "sample_music", "sample_music", false, take,
                            false, true);
}

} // namespace tools
